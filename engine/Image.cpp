// engine::Image: bounds from the surface's size and origin, drawing through the draw context,
// and pixel effects applied to a surface of its own.
#include "engine/Image.h"

#include "engine/DrawContext.h"
#include "engine/PlainDraw.h"

#include <cmath>

namespace engine {

Image::Image() {
    // An image starts visible, with empty bounds until a surface is set.
    setFlags(kFlagVisible);
}

Image::Image(Surface* surface) {
    setFlags(kFlagVisible);
    setSurface(surface);
}

Image::~Image() = default;

void Image::setSurface(Surface* surface) {
    // Setting the same surface again leaves the name and the bounds untouched.
    if (m_surface.get() == surface) {
        return;
    }
    m_surface = surface;
    // A null surface keeps the old name but still dirties the bounds, which then become empty.
    if (surface) {
        setName(surface->getName());
    }
    markBoundsDirty();
}

void Image::setSourceRect(const Rect<int>& rect) {
    m_sourceRect = rect;
    // clearSourceRect turns this off again but keeps the rectangle.
    m_useSourceRect = true;
}

void Image::draw(DrawContext* ctx) {
    drawSurface(ctx, false);
}

void Image::updateBounds() {
    if (!m_surface) {
        m_bounds = Rect<float>();
    } else {
        const float w = static_cast<float>(m_surface->getWidth());
        const float h = static_cast<float>(m_surface->getHeight());
        // The origin is the surface pixel that sits at the position. For example, with width 100,
        // origin x 20, position x 50 and scale 2, the result is left 10 and right 210.
        const float* origin = m_surface->getOrigin();
        const Vector2<float>& p = getPosition();
        const float sx = std::fabs(getScale().x);
        const float sy = std::fabs(getScale().y);
        m_bounds = Rect<float>(p.x - sx * origin[0], p.y - sy * origin[1], p.x + sx * (w - origin[0]),
                               p.y + sy * (h - origin[1]));
    }
    refreshHeld(kFlagBoundsDirty);
}

void Image::applyPixelFx(PixelFx* fx, const Rect<float>& rect) {
    if (!m_surface) {
        return;
    }
    // A count above one means other holders share the surface. If the copy fails, the effect is
    // skipped.
    if (m_surface->getRefCount() > 1) {
        const Ref<Surface> own = m_surface->copy();
        if (!own) {
            return;
        }
        m_surface = own;
    }
    const Vector2<float>& p = getPosition();
    const float* origin = m_surface->getOrigin();
    const int ox = truncToInt(origin[0]);
    const int oy = truncToInt(origin[1]);
    // Parent coordinates become surface pixels by subtracting the position and adding the origin.
    // For example, with position x 50 and origin x 20, a rect left of 60 becomes pixel 30.
    const Rect<int> pixels(truncToInt(rect.left - p.x) + ox, truncToInt(rect.top - p.y) + oy,
                           truncToInt(rect.right - p.x) + ox, truncToInt(rect.bottom - p.y) + oy);
    m_surface->applyFx(fx, pixels);
}

} // namespace engine
