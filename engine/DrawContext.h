// engine::DrawContext: the abstract drawing surface of the scene graph. The base keeps the stack of
// draw states, the clip region and text layout; an implementation supplies the pixel primitives.
#pragma once

#include "engine/BltFx.h"
#include "engine/Color.h"
#include "engine/Font.h"
#include "engine/Interface.h"
#include "engine/Rect.h"
#include "engine/RectList.h"
#include "engine/Ref.h"
#include "engine/Surface.h"
#include "engine/Vector2.h"

#include <cstdint>
#include <vector>

namespace engine {

// Colour modes of the draw state's mode word.
inline constexpr int kColorModeNone = 0;
inline constexpr int kColorModeAdd = 2;
inline constexpr int kColorModeMultiply = 3;
inline constexpr int kColorModeBlend = 4;
inline constexpr int kColorModeMask = 5;

// Text alignment values, horizontal (left, centre, right) and vertical (top, centre, bottom).
inline constexpr int kAlignNear = 0;
inline constexpr int kAlignCenter = 1;
inline constexpr int kAlignFar = 2;

// One entry of the state stack. Copies are cheap: three counted references and plain values.
struct DrawState {
    static constexpr uint32_t kHAlignMask = 0x03;
    static constexpr uint32_t kVAlignMask = 0x0C;
    static constexpr uint32_t kSmoothingMask = 0x10;
    static constexpr uint32_t kColorModeField = 0xE0;

    Vector2<float> translation{0.0f, 0.0f};
    Vector2<float> scale{1.0f, 1.0f};
    float rotation = 0.0f;
    float opacity = 1.0f;
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    Ref<Font> font;
    Ref<BltFx> bltFx;
    // Length of the clip queue that belongs to this state; popping back to it restores the clip.
    int clipCount = 0;
    uint32_t mode = 0;
    Ref<Surface> mask;
    Vector2<float> maskOffset{0.0f, 0.0f};

    int getHAlign() const { return static_cast<int>(mode & kHAlignMask); }
    void setHAlign(int align) { setBits(kHAlignMask, 0, align); }
    int getVAlign() const { return static_cast<int>((mode & kVAlignMask) >> 2); }
    void setVAlign(int align) { setBits(kVAlignMask, 2, align); }
    bool getSmoothing() const { return (mode & kSmoothingMask) != 0; }
    void setSmoothing(bool on) { setBits(kSmoothingMask, 4, on ? 1 : 0); }
    // The raw colour-mode bits; DrawContext::getColorMode gives the mode that applies.
    int getColorModeBits() const { return static_cast<int>((mode & kColorModeField) >> 5); }
    void setColorModeBits(int colorMode) { setBits(kColorModeField, 5, colorMode); }

private:
    void setBits(uint32_t fieldMask, int shift, int value) {
        mode = (mode & ~fieldMask) | ((static_cast<uint32_t>(value) << shift) & fieldMask);
    }
};

// One image of a batch draw: the translation, scale, rotation and opacity it is drawn with, in
// place of the state's own.
struct ImageDraw {
    Surface* surface = nullptr;
    Vector2<float> translation{0.0f, 0.0f};
    Vector2<float> scale{1.0f, 1.0f};
    float rotation = 0.0f;
    float opacity = 1.0f;
};

class DrawContext : public virtual Interface {
public:
    DrawContext();
    virtual ~DrawContext();
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    // Primitives. Image draws put the surface's origin at the translation plus (x, y), scaled,
    // rotated and faded by the current state, inside the clip region.
    virtual void drawImage(Surface* surface, const Rect<int>* source, float x, float y) = 0;
    virtual void drawImage(Surface* surface, float x, float y) = 0;
    virtual void drawImage(Surface* surface) = 0;
    // Each image as drawImage(surface) draws it under the state with the draw's four values, in
    // order; the state is left as it was. Many small images (particles) share everything else of
    // the state, so an implementation can decide that once for the whole batch.
    virtual void drawImages(const ImageDraw* draws, int count);
    // Text is laid out here and drawn glyph by glyph through the first drawImage.
    virtual void drawText(const char* text, float x, float y);
    virtual void drawText(const char* text);
    virtual void drawChar(char character);
    virtual void drawRect(const Rect<int>* rect) = 0;
    virtual void drawRect(float width, float height) = 0;
    virtual void fillRect(const Rect<int>* rect) = 0;
    virtual void fillRect(float width, float height) = 0;
    virtual void drawLine(const Vector2<float>* from, const Vector2<float>* to) = 0;
    virtual void drawCircle(const Vector2<float>* centre, float radius) = 0;
    // Clears the clip region's area, or the whole target when nothing clips.
    virtual void clear() = 0;
    // Fills the whole target with the state's colour, ignoring clip and translation.
    virtual void fillAll() = 0;

    // The state stack: containers push one state per child and pop it afterwards.
    // Inline: containers push and pop once per drawn child.
    void pushState() {
        // push_back copes with an argument that lives in the vector itself.
        m_states.push_back(m_states.back());
    }
    // Also cuts the clip queue back to what the state now current had. The first state is
    // never popped, so the stack cannot run empty.
    void popState() {
        if (m_states.size() <= 1) {
            return;
        }
        m_states.pop_back();
        const int clipCount = m_states.back().clipCount;
        if (clipCount != m_clip.getQueueLength()) {
            m_clip.truncate(clipCount);
        }
    }
    DrawState& getState() { return m_states.back(); }
    const DrawState& getState() const { return m_states.back(); }
    int getStateDepth() const { return static_cast<int>(m_states.size()); }

    // With the rotate flag set, the offset is first turned by the current rotation.
    void setTranslation(float x, float y);
    void translate(float x, float y) {
        if (m_rotateFlag) {
            translateTurned(x, y);
            return;
        }
        Vector2<float>& t = getState().translation;
        t.x += x;
        t.y += y;
    }
    void setMask(Surface* mask, const Vector2<float>& offset);
    // The colour mode in effect: mask mode without a mask surface falls back to multiply. Inline:
    // every image draw asks.
    int getColorMode() const {
        const DrawState& state = getState();
        const int mode = state.getColorModeBits();
        return mode == kColorModeMask && !state.mask ? kColorModeMultiply : mode;
    }
    // Queues a clip operation (RectList::kUnion, kIntersect, kSubtract) owned by the current state.
    void addClipRect(int operation, const Rect<int>& rect);

    RectList& getClipRegion() { return m_clip; }
    const RectList& getClipRegion() const { return m_clip; }

    int getDetailLevel() const { return m_detailLevel; }
    void setDetailLevel(int level) { m_detailLevel = level; }
    bool getRotateFlag() const { return m_rotateFlag; }
    void setRotateFlag(bool on) { m_rotateFlag = on; }
    // Restricted mode: images draw only when their own flags carry the capture flag.
    bool isRestrictedMode() const { return m_restrictedMode; }
    void setRestrictedMode(bool on) { m_restrictedMode = on; }
    // Debug views of the implementation: draw counts per pixel, or images as filled boxes.
    bool getOverdrawFlag() const { return m_overdrawFlag; }
    void setOverdrawFlag(bool on) { m_overdrawFlag = on; }
    bool getImageBoxFlag() const { return m_imageBoxFlag; }
    void setImageBoxFlag(bool on) { m_imageBoxFlag = on; }

private:
    Vector2<float> turned(float x, float y) const;
    void translateTurned(float x, float y);

    int m_detailLevel = 0;
    bool m_rotateFlag = false;
    RectList m_clip;
    bool m_restrictedMode = false;
    bool m_overdrawFlag = false;
    bool m_imageBoxFlag = false;
    std::vector<DrawState> m_states;
};

} // namespace engine
