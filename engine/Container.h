// engine::Container: a component with an ordered child list, which is the z-order of the scene
// graph (later children lie on top). It keeps the subtree flags consistent as children change.
#pragma once

#include "engine/Component.h"

#include <string>
#include <vector>

namespace engine {

class Container : public Component {
public:
    Container() = default;
    explicit Container(const std::string& name);
    ~Container() override;

    std::string getClassName() override { return "Container"; }
    Component* hitTest(uint32_t flags, Vector2<float>& point) override;
    void activate() override;
    void deactivate() override;
    void draw(DrawContext* ctx) override;
    void update(UpdateContext* ctx) override;
    void updateBounds() override;
    void dump(int indent) override;
    void applyPixelFx(PixelFx* fx, const Rect<float>& rect) override;
    void refreshFlags(uint32_t bits) override;
    // Counts as a container with all its children, and goes on into the visible ones one level deeper.
    void gatherStats(ComponentStats& stats, int depth) override;

    virtual void removeChild(Component* child);
    // Hooks for derived containers. The removed child is kept alive until its hook returns.
    virtual void onChildAdded(Component*) {}
    virtual void onChildRemoved(Component*) {}
    virtual void setLocalBounds(const Rect<float>& bounds);
    virtual void setLocalBounds(float left, float top, float right, float bottom);
    virtual const Rect<float>& getLocalBounds() { return m_localBounds; }
    // Appends the child (taking it from its old container); a child of this one keeps its place.
    virtual void addChild(Component* child);
    virtual bool hasChild(Component* child);
    virtual void removeAllChildren();
    virtual Component* getChild(int index);
    virtual int getChildCount() { return static_cast<int>(m_children.size()); }
    // Moves every child of other here, in order, after this container's own.
    virtual void takeChildrenOf(Container* other);

    void removeChildAt(int index);
    // How a child passes a flag refresh up. During this container's own update and bounds passes
    // the refresh waits for the end of the pass, which recomputes the word once with every child
    // done, instead of once per child.
    void refreshFromChild(uint32_t bits);

protected:
    // local scaled by this component's scale, its edges put back in order, then moved to origin.
    Rect<float> placeScaled(const Rect<float>& local, const Vector2<float>& origin) const;

    Rect<float> m_localBounds;

private:
    // While one is alive, children this container removes keep one reference until the last one
    // ends (draw passes and each child's update).
    struct HoldRemoved {
        explicit HoldRemoved(Container& c) : container(c) { ++container.m_drawDepth; }
        ~HoldRemoved() {
            // Tested here: the update loop ends one of these for every child it updates.
            if (--container.m_drawDepth == 0 && !container.m_heldWhileDrawing.empty()) {
                container.releaseHeld();
            }
        }
        HoldRemoved(const HoldRemoved&) = delete;
        HoldRemoved& operator=(const HoldRemoved&) = delete;
        Container& container;
    };

    int indexOf(const Component* child) const;
    // At the end of a plain container's update, while its children are still in the cache, its
    // bounds are brought up to date instead of in the bounds pass, which then finds it clean.
    // Anything that moves them later in the update marks them dirty again, as it would have.
    void updateBoundsEarly();
    // What updateBounds does; kFetchAhead fetches children ahead, which is wasted on children
    // that have just been walked.
    template <bool kFetchAhead>
    void uniteChildBounds();
    void beginPass() { ++m_passDepth; }
    void endPass();
    // Ends a pass whose loop read every child's subtree flags into gathered.
    void endPassGathered(uint32_t gathered, uint32_t edits, uint32_t bits);
    void flushDeferredRefresh();
    void holdWhileDrawing(Component* child);
    void releaseHeld();

    // Each listed child holds one reference to itself (taken by setParent).
    std::vector<Component*> m_children;
    int m_passDepth = 0;
    uint32_t m_deferredRefresh = 0;
    // Counts changes of the child list, so a pass can tell whether its loop saw every child.
    uint32_t m_edits = 0;
    // Children removed while this container draws, or while a child updates, keep one reference
    // until that ends, so that a child emptying the list cannot destroy what is being walked.
    int m_drawDepth = 0;
    std::vector<Component*> m_heldWhileDrawing;
};

} // namespace engine
