// engine::ClipPane: keeps its clip rectangle in scene coordinates and clips its children to it.
#include "engine/ClipPane.h"

#include "engine/DrawContext.h"
#include "engine/Scene.h"

#include <utility>

namespace engine {

namespace {

Rect<int> toTargetPixels(const Rect<float>& r) {
    return Rect<int>(truncToInt(r.left), truncToInt(r.top), truncToInt(r.right), truncToInt(r.bottom));
}

} // namespace

ClipPane::ClipPane() {
    setFlags(kFlagNeedsUpdate);
}

void ClipPane::setLocalBounds(const Rect<float>& bounds) {
    setLocalBounds(bounds.left, bounds.top, bounds.right, bounds.bottom);
}

void ClipPane::setLocalBounds(float left, float top, float right, float bottom) {
    m_localBounds = Rect<float>(left, top, right, bottom);
    const Vector2<float>& scale = getScale();
    Rect<float> s(left * scale.x, top * scale.y, right * scale.x, bottom * scale.y);
    if (s.left > s.right) {
        std::swap(s.left, s.right);
    }
    if (s.top > s.bottom) {
        std::swap(s.top, s.bottom);
    }
    m_bounds = s;
    m_bounds.offset(getPosition().x, getPosition().y);
    const Vector2<float> offset = getOffsetTo(Scene::getCurrentScene());
    m_clipRect = s;
    m_clipRect.offset(offset.x, offset.y);
}

void ClipPane::update(UpdateContext* ctx) {
    Container::update(ctx);
    setLocalBounds(m_localBounds.left, m_localBounds.top, m_localBounds.right, m_localBounds.bottom);
}

void ClipPane::prepareDraw(DrawContext* ctx) {
    Component::prepareDraw(ctx);
    ctx->addClipRect(RectList::kIntersect, toTargetPixels(m_clipRect));
}

void ClipPane::draw(DrawContext* ctx) {
    // The clip region ignores an empty rectangle, which would leave the children unclipped; a
    // pane with no area shows nothing instead.
    if (toTargetPixels(m_clipRect).isEmpty()) {
        return;
    }
    Container::draw(ctx);
}

} // namespace engine
