// engine::ClipPane: keeps its clip rectangle in scene coordinates and clips its children to it.
#include "engine/ClipPane.h"

#include "engine/DrawContext.h"
#include "engine/Scene.h"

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
    const Rect<float> area(left, top, right, bottom);
    if (!(m_localBounds == area)) {
        m_localBounds = area;
        // The containers above take the pane's bounds into theirs.
        markBoundsDirty();
    }
    m_bounds = placeScaled(m_localBounds, getPosition());
    m_clipRect = placeScaled(m_localBounds, getOffsetTo(Scene::getCurrentScene()));
}

void ClipPane::updateBounds() {
    Container::updateBounds();
    // Only the pane's own area takes input: what lies outside it is clipped away.
    m_bounds = placeScaled(m_localBounds, getPosition());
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
