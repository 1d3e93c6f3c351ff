// engine::Table: column anchors, bounds and the placeholder cells.
#include "engine/Table.h"

#include "engine/DrawContext.h"

#include <algorithm>
#include <cstdio>

namespace engine {

// The constructor sets only the visible and needs-update flags; the table starts with no columns
// and 0 rows.
Table::Table() {
    setFlags(kFlagVisible | kFlagNeedsUpdate);
}

Table::~Table() = default;

// A new column starts at width 0 with left alignment. Marking the bounds dirty asks for its anchor
// and the new width sum to be worked out again.
int Table::addColumn() {
    columns.emplace_back();
    markBoundsDirty();
    return static_cast<int>(columns.size()) - 1;
}

void Table::setColumnWidth(int index, int width) {
    if (index < 0 || index >= static_cast<int>(columns.size())) {
        return;
    }
    columns[static_cast<size_t>(index)].width = width;
    markBoundsDirty();
}

void Table::setRows(int rows) {
    m_rows = std::clamp(rows, 0, kMaxRows);
    markBoundsDirty();
}

void Table::update(UpdateContext* ctx) {
    Component::update(ctx);
}

void Table::updateBounds() {
    float sum = 0.0f;
    for (Column& column : columns) {
        const auto width = static_cast<float>(column.width);
        // Anchors by alignment: columns of width 40 and 60, with the second centred, give x = 0
        // and 40 + 30 = 70. A right-aligned second column would give 100. Any other alignment
        // value counts as left.
        column.x = column.alignment == 1 ? sum + width * 0.5f : column.alignment == 2 ? sum + width : sum;
        sum += width;
    }
    Font* font = getFont();
    const float rowHeight = font ? static_cast<float>(font->height) : 10.0f;
    const Vector2<float>& at = getPosition();
    // Example: widths summing to 100, 3 rows and a 12-pixel font give a 100 x 36 rectangle at the
    // table's position.
    m_bounds = Rect<float>(at.x, at.y, at.x + sum, at.y + static_cast<float>(m_rows) * rowHeight);
    refreshFlags(kFlagBoundsDirty);
}

void Table::draw(DrawContext* ctx) {
    ctx->getState().color = backgroundColor;
    ctx->pushState();
    // The background rectangle has the bounds' size but starts at 0, 0, not at the table's
    // position.
    const Rect<int> whole(0, 0, static_cast<int>(m_bounds.right - m_bounds.left),
                          static_cast<int>(m_bounds.bottom - m_bounds.top));
    ctx->fillRect(&whole);
    ctx->popState();
    DrawState& state = ctx->getState();
    // Rows step by the draw state's font height, so without a font every row is drawn at y = 0.
    const float step = state.font ? static_cast<float>(state.font->height) : 0.0f;
    float y = 0.0f;
    char cell[32];
    for (int row = 0; row < m_rows; ++row) {
        for (size_t c = 0; c < columns.size(); ++c) {
            ctx->getState().setHAlign(columns[c].alignment);
            // snprintf cuts the placeholder text to the 32-byte buffer, so a large column count
            // cannot overrun it.
            std::snprintf(cell, sizeof cell, "Data(%d,%d)", row, static_cast<int>(c));
            ctx->drawText(cell, columns[c].x, y);
        }
        y += step;
    }
}

} // namespace engine
