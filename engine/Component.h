// engine::Component: the node of the scene graph. It carries its place, its look, the flag words
// that let whole subtrees skip work, its hit-test bounds and the modifiers that animate it.
#pragma once

#include "engine/BltFx.h"
#include "engine/Color.h"
#include "engine/Font.h"
#include "engine/Modifier.h"
#include "engine/Object.h"
#include "engine/Rect.h"
#include "engine/Ref.h"
#include "engine/Surface.h"
#include "engine/Vector2.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Container;
class DrawContext;
struct ComponentStats;
class PixelFx;
struct MouseEvent;
struct UpdateContext;

// Flag bits, shared by the own, subtree and suppressed words.
inline constexpr uint32_t kFlagVisible = 0x0001;
inline constexpr uint32_t kFlagInteractive = 0x0002;
inline constexpr uint32_t kFlagNeedsUpdate = 0x0004;
inline constexpr uint32_t kFlagBoundsDirty = 0x0008; // subtree word only
inline constexpr uint32_t kFlagRemovePending = 0x0010;
inline constexpr uint32_t kFlagChildrenChanged = 0x0020; // subtree word only
inline constexpr uint32_t kFlagHasOpacity = 0x0040;
inline constexpr uint32_t kFlagRotated = 0x0080;
inline constexpr uint32_t kFlagCoordinateRoot = 0x0100;
inline constexpr uint32_t kFlagRestrictedDraw = 0x0200;
inline constexpr uint32_t kFlagUpdateTransparent = 0x0400;
inline constexpr uint32_t kFlagHitInvisible = 0x0800;
inline constexpr uint32_t kFlagRemoveWhenFinished = 0x1000;
// The bits that make an update visit a subtree.
inline constexpr uint32_t kUpdateFlags = kFlagNeedsUpdate | kFlagRemovePending | kFlagChildrenChanged;

class Component : public Object {
public:
    Component();
    ~Component() override;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    // Nodes live in the block pool. The destructor is virtual, so a delete passes the size of
    // the object's own class.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    virtual void play() {}
    virtual void reset() {}
    virtual void stop() {}
    virtual bool isStopped() { return true; }
    virtual bool isFinished() { return false; }
    virtual bool isPlaying() { return !(isStopped() || isFinished()); }
    virtual void advance(float) {}
    virtual Vector2<float> getAbsolutePosition();
    // The place setters mark the bounds dirty, upwards, when the value changes.
    virtual void setPosition(const Vector2<float>& position);
    virtual void setPosition(float x, float y);
    virtual void setScale(float x, float y);
    virtual void setScale(float s);
    virtual void setOpacity(float opacity);
    virtual void setFont(Font* font);
    virtual Font* getFont() { return m_rare ? m_rare->font.get() : nullptr; }
    virtual void setColor(float r, float g, float b);
    virtual void setColor(const Color& color);
    virtual const Color& getColor();
    virtual void setColorMode(int mode);
    virtual void setMaskSurface(Surface* mask, const Vector2<float>& offset);
    virtual int getColorMode() { return m_rare ? m_rare->colorMode : 0; }
    virtual void setSmoothType(int type);
    virtual void setBltFx(BltFx* fx);
    virtual void setName(const std::string& name);
    virtual const std::string& getName();
    virtual std::string getClassName() { return "Component"; }
    // Applies this component to the draw state its container pushed for it.
    virtual void prepareDraw(DrawContext* ctx);
    // The exclusion is in draw-target pixels; an area below 1 switches it off.
    virtual void setExcludeRect(const Rect<int>& rect);
    virtual void clearExcludeRect() { setExcludeRect(Rect<int>()); }
    // point is in the parent's coordinates; containers move it into the target's space.
    virtual Component* hitTest(uint32_t flags, Vector2<float>& point);
    virtual void setInteractive(bool interactive);
    virtual bool isInteractive() { return (m_subtreeFlags & ~suppressedFlags & kFlagInteractive) != 0; }
    virtual void activate() {}
    virtual void deactivate() {}
    virtual void draw(DrawContext* ctx) = 0;
    virtual void update(UpdateContext* ctx);
    // Recomputes the bounds and clears the bounds-dirty bit.
    virtual void updateBounds() = 0;
    virtual void dump(int indent);
    virtual void applyPixelFx(PixelFx*, const Rect<float>&) {}
    virtual void onMouseDown(const MouseEvent&) {}
    virtual void onMouseUp(const MouseEvent&) {}
    virtual void onRightMouseDown(const MouseEvent&) {}
    virtual void onRightMouseUp(const MouseEvent&) {}
    // Also receives wheel events, which carry their delta in the event.
    virtual void onMouseMove(const MouseEvent&) {}
    virtual void onMouseEnter(const MouseEvent&) {}
    virtual void onMouseLeave(const MouseEvent&) {}
    // The application lost activation while this component was captured or hovered.
    virtual void onMouseCancel(const MouseEvent&) {}
    // The parent's child list owns one reference, taken here and dropped by clearParent (which
    // may therefore destroy this component).
    virtual void setParent(Container* parent);
    virtual void clearParent(Container* parent);
    virtual bool isDescendantOf(Component* ancestor);
    virtual bool isInScene();
    // Removes subtree bits that neither the own flags nor (for containers) the children hold.
    virtual void refreshFlags(uint32_t bits);
    virtual void runModifiers(UpdateContext* ctx);
    // Adds this component to the record, as a leaf at depth; containers add their visible children below.
    virtual void gatherStats(ComponentStats& stats, int depth);

    void setFlags(uint32_t bits);
    // Takes bits out of the own flags and refreshes the subtree words that held them only through this one.
    void clearOwnFlags(uint32_t bits);
    // True when this component's draw preparation changes nothing in the draw state but the place,
    // scale, turn and opacity: no font, colour mode, smoothing, effect, exclusion or turned subtree.
    bool preparesOnlyPlacement() const {
        return m_plainLook && !(m_subtreeFlags & ~suppressedFlags & kFlagRotated);
    }
    static void markSubtreeFlags(Component* from, uint32_t bits);
    void addModifier(Modifier* modifier);
    void removeModifier(Modifier* modifier);
    void removeAllModifiers();
    // This component's origin in the coordinates of ancestor, or of the nearest coordinate root
    // (this one included) when ancestor is null.
    Vector2<float> getOffsetTo(Component* ancestor);
    bool isVisibleInScene();

    Container* getParent() const { return m_parent; }
    const Vector2<float>& getPosition() const { return m_position; }
    const Vector2<float>& getScale() const { return m_scale; }
    float getOpacity() const { return m_opacity; }
    const Rect<float>& getBounds() const { return m_bounds; }
    const Rect<int>& getExcludeRect() const;
    uint32_t getOwnFlags() const { return m_ownFlags; }
    uint32_t getSubtreeFlags() const { return m_subtreeFlags; }
    int getModifierCount() const { return m_rare ? static_cast<int>(m_rare->modifiers.size()) : 0; }

protected:
    // Containers clear their children's remove-pending bit as they remove them.
    friend class Container;

    // The dump line shared with containers; closing is " />" or " >".
    void dumpLine(int indent, const char* closing);
    // The update's own steps: the blit effect, the modifiers, the refresh of held update bits
    // (when refresh is set) and the removal of a finished component.
    void updateOwnSteps(UpdateContext* ctx, bool refresh);
    // The place, scale, turn and opacity part of the draw preparation; defined in PlainDraw.h.
    inline void placeInDrawState(DrawContext* ctx) const;
    void markBoundsDirty();
    // refreshFlags (bits) when there is anything to take away: every override does nothing
    // otherwise, and the frame passes ask for it once per component.
    void refreshHeld(uint32_t bits) {
        if (m_subtreeFlags & ~m_ownFlags & bits) {
            refreshFlags(bits);
        }
    }

    // The fields are in the order the frame passes read them: what every pass tests and what
    // every draw applies come first, and what only some components use (name, colour, font, blit
    // effect, exclusion, modifiers) lives apart, made when first set, so that a plain leaf is small
    // and its own fields follow closely: an image's surface lies within the object's first
    // hundred bytes. As a node starts on a cache line, the update reads one line of a plain image
    // (flags and bounds) and the draw two.
public:
    // Bits masked out of the own and subtree words wherever they are tested; never propagated.
    uint32_t suppressedFlags = 0;

protected:
    uint32_t m_ownFlags = kFlagHasOpacity;
    uint32_t m_subtreeFlags = kFlagHasOpacity;
    Rect<float> m_bounds;

private:
    Vector2<float> m_position{0.0f, 0.0f};
    Vector2<float> m_scale{1.0f, 1.0f};

public:
    // Written directly by code that turns the component (rotate modifiers, cell layers).
    float rotation = 0.0f;

private:
    float m_opacity = 1.0f;
    Container* m_parent = nullptr;

    struct Rare {
        // What a draw preparation applies beyond the placement.
        Ref<Font> font;
        Ref<BltFx> bltFx;
        int colorMode = 0;
        int smoothType = 0;
        Rect<int> excludeRect;
        std::string name;
        Color color{1.0f, 1.0f, 1.0f, 1.0f};
        Ref<Surface> maskSurface;
        Vector2<float> maskOffset{0.0f, 0.0f};
        std::vector<Ref<Modifier>> modifiers;
        // Modifiers detached while the list runs, released when the outermost run ends.
        std::vector<Ref<Modifier>> retiredModifiers;
        int modifierRuns = 0;
    };
    Rare& rare();
    bool hasExcludeArea() const;
    // Recomputes m_plainLook after a change of the look.
    void refreshPlainLook();

    std::unique_ptr<Rare> m_rare;
    // No font, colour mode, smoothing, blit effect or exclusion: the draw preparation changes only
    // the placement. Kept by the look's setters, so that the draw loop tests one byte.
    bool m_plainLook = true;

protected:
    // Whether this is exactly an Image, which the container's draw loop draws inline; found on the
    // first draw, since a constructor cannot know the class it builds a base of.
    enum class DrawKind : uint8_t { kUnknown, kPlainImage, kOther };
    DrawKind m_drawKind = DrawKind::kUnknown;
};

// Shows or hides a component by its visible bit among the suppressed flags; nothing for none.
void setShown(Component* component, bool shown);

} // namespace engine
