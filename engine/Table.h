// engine::Table: a grid of rows and columns, each column with its width and alignment. Nothing supplies a
// table model yet, so a table shows its rows of placeholder cells.
#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/sigslot.h"

#include <string>
#include <vector>

namespace engine {

class Table : public Component, public sigslot::HasSlots {
public:
    // Rows a table shows at most.
    static constexpr int kMaxRows = 256;

    struct Column {
        std::string title;
        int width = 0;
        // 0 left, 1 centre, 2 right.
        int alignment = 0;
        // The text anchor, computed from the widths.
        float x = 0.0f;
    };

    Table();
    ~Table() override;

    void draw(DrawContext* ctx) override;
    // Nothing to follow without a model.
    void update(UpdateContext* ctx) override;
    // Computes the column anchors, then the bounds: the widths' sum by rows of the font's height (10
    // without a font).
    void updateBounds() override;

    // Returns the new column's index.
    int addColumn();
    // An index outside the columns changes nothing.
    void setColumnWidth(int index, int width);
    // Clamped to 0 .. kMaxRows; marks the bounds dirty.
    void setRows(int rows);
    int getRows() const { return m_rows; }

    std::vector<Column> columns;
    int firstRow = 0;
    int currentRow = 0;
    Color backgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color textColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color selectionBackgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color selectionTextColor{1.0f, 1.0f, 1.0f, 1.0f};

private:
    // Never set in this system; kept so that a model can be attached once one exists.
    Ref<Object> m_model;
    int m_rows = 0;
};

} // namespace engine
