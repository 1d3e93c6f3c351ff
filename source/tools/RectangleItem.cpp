// RectangleItem: the fill is drawn where the context stands, so a position other than 0, 0 moves
// the filled area while hit tests keep using the rectangle itself.
#include "tools/RectangleItem.h"

#include "engine/DrawContext.h"
#include "tools/Graph.h"

RectangleItem::RectangleItem(float left, float top, float right, float bottom) {
    m_bounds = engine::Rect<float>(left, top, right, bottom);
    setFlags(engine::kFlagVisible);
}

RectangleItem::~RectangleItem() = default;

void RectangleItem::setRect(float left, float top, float right, float bottom) {
    m_bounds = engine::Rect<float>(left, top, right, bottom);
}

void RectangleItem::updateBounds() {
    refreshFlags(engine::kFlagBoundsDirty);
}

void RectangleItem::draw(engine::DrawContext* ctx) {
    ctx->getState().color = getColor();
    const engine::Rect<int> area = Graph::toPixels(m_bounds);
    ctx->fillRect(&area);
}
