// dxdriver::DXDrawContext: the software renderer behind engine::DrawContext. It draws into the
// 32-bit pixels of a surface with integer arithmetic: images through the blitter's pixel
// operations and span loops, and rectangles, lines, circles and clears directly.
#pragma once

#include "dxdriver/AbstractSurface.h"
#include "dxdriver/SpanSet.h"
#include "engine/DrawContext.h"
#include "engine/Object.h"
#include "engine/Ref.h"

namespace dxdriver {

struct ImageBlit;

class DXDrawContext final : public engine::Object, public engine::DrawContext {
public:
    // Holds a reference on the target for the context's lifetime.
    explicit DXDrawContext(AbstractSurface* target);
    ~DXDrawContext() override;

    // The origin of the image (its anchor point) lands at the translation plus (x, y); the
    // state's scale, rotation, opacity, colour mode, smoothing, blit effect and mask apply, inside
    // the clip region. Surfaces other than the engine's own draw nothing.
    void drawImage(engine::Surface* image, const engine::Rect<int>* source, float x, float y) override;
    // The whole image; these two also set the image-box debug switch from this context's flag.
    void drawImage(engine::Surface* image, float x, float y) override;
    void drawImage(engine::Surface* image) override;
    void drawImages(const engine::ImageDraw* draws, int count) override;
    // Rectangles are moved by the translation (truncated) and clipped to the target; neither the
    // scale, the rotation nor the clip region applies.
    void drawRect(const engine::Rect<int>* rect) override;
    void drawRect(float width, float height) override;
    void fillRect(const engine::Rect<int>* rect) override;
    void fillRect(float width, float height) override;
    // Drawn only when wholly inside the target; the end point is not drawn.
    void drawLine(const engine::Vector2<float>* from, const engine::Vector2<float>* to) override;
    // Drawn only when wholly inside the target.
    void drawCircle(const engine::Vector2<float>* centre, float radius) override;
    // Darkens the clip region's area (the whole target when nothing clips) by each pixel's alpha:
    // premultiplied pixels lose their colour, the alpha stays.
    void clear() override;
    // The target's fill with the state's colour; no clip, translation or opacity.
    void fillAll() override;

    // The span loops that draw images: the fast ones, or the scalar reference they are checked
    // against.
    void setBlitPath(BlitPath path) { m_path = path; }
    BlitPath getBlitPath() const { return m_path; }

private:
    void drawPart(engine::Surface* surface, engine::Rect<int> source, float x, float y);
    void drawPart(AbstractSurface* image, engine::Rect<int> source, float x, float y);
    // One image draw with operation Op: one placement per clip rectangle.
    template <typename Op>
    void draw(ImageBlit& blit, const typename Op::Record& record);
    template <typename Op>
    void fillWith(const engine::Rect<int>& rect, uint32_t colour, const typename Op::Record& record);
    // The rectangle moved by the truncated translation and clipped to the target.
    engine::Rect<int> placeRect(const engine::Rect<int>& rect) const;
    void outline(const engine::Rect<int>& rect);
    void darken(const engine::Rect<int>& rect);
    // One pixel of a line or circle, in the colour and opacity of the state.
    void plot(const LockedArea& area, int x, int y, uint32_t colour, bool opaque, int32_t factor);

    engine::Ref<AbstractSurface> m_target;
    BlitPath m_path = BlitPath::Fast;
};

} // namespace dxdriver
