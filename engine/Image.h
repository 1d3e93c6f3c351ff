// engine::Image: the leaf component that draws one surface, whole or a source rectangle of it.
#pragma once

#include "engine/Component.h"

namespace engine {

struct Placement;

class Image : public Component {
public:
    Image();
    explicit Image(Surface* surface);
    ~Image() override;

    // Takes the surface's name and marks the bounds dirty.
    void setSurface(Surface* surface);
    Surface* getSurface() const { return m_surface.get(); }
    // Draws only this part of the surface, in surface pixels.
    void setSourceRect(const Rect<int>& rect);
    void clearSourceRect() { m_useSourceRect = false; }
    const Rect<int>& getSourceRect() const { return m_sourceRect; }
    bool usesSourceRect() const { return m_useSourceRect; }

    std::string getClassName() override { return "Image"; }
    // Draws as a pushed state, prepareDraw and draw would, when the preparation changes only the
    // placement: those fields are put back to around, which must be the placement of the current
    // state, instead of the whole state being copied. Defined in PlainDraw.h, for the container's
    // draw loop.
    inline void drawPlaced(DrawContext* ctx, const Placement& around);
    void draw(DrawContext* ctx) override;
    // The extent of the surface around the position; mirroring keeps the unmirrored extent.
    void updateBounds() override;
    // rect is in the parent's coordinates. A shared surface is copied first, so the effect
    // reaches no other user.
    void applyPixelFx(PixelFx* fx, const Rect<float>& rect) override;

private:
    // knownShown skips the test of the visible flag that the caller has just made.
    inline void drawSurface(DrawContext* ctx, bool knownShown);

    // The surface first: every draw reads it, beside the component's fields.
    Ref<Surface> m_surface;
    bool m_useSourceRect = false;
    Rect<int> m_sourceRect;
};

} // namespace engine
