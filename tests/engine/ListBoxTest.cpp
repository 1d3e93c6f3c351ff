// List boxes and tables: the row under a point, selection and activation in time, the rows drawn,
// the model's change signal; the table's column anchors, bounds and placeholder cells.
#include "engine/ListBox.h"

#include "engine/MouseEvent.h"
#include "engine/Table.h"
#include "tests/support/FakeListModel.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using engine::Ref;

class ListBoxTest : public testing::Test {
protected:
    ListBoxTest() {
        m_box->setPosition(10.0f, 20.0f);
        m_box->width = 100.0f;
        m_box->height = 65.0f;
        m_box->setModel(m_model.get());
        m_box->updateBounds();
    }

    void click(float y) {
        engine::MouseEvent event;
        event.localPosition = engine::Vector2<float>(50.0f, y);
        m_box->onMouseDown(event);
    }

    testsupport::TestEngine m_engine;
    Ref<testsupport::FakeListModel> m_model{new testsupport::FakeListModel(4)};
    Ref<engine::ListBox> m_box{new engine::ListBox()};
    Ref<engine::Font> m_font{new engine::Font(&m_engine)};
};

TEST_F(ListBoxTest, RowFromYUsesTheFontHeightAndStopsAtTheBottomEdge) {
    struct Case {
        int fontHeight; // -1: no font
        float y;
        int row;
    };
    const Case cases[] = {
        {13, 20.0f, 0},  {13, 32.9f, 0},  {13, 33.0f, 1}, {13, 59.0f, 3}, {13, 72.0f, -1}, // past the model
        {13, 19.9f, -1}, {13, 85.0f, -1}, {0, 20.5f, 0},  {0, 23.5f, 3},  {0, 24.0f, -1},
        {-1, 22.0f, 2},  {13, 84.9f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "font " << c.fontHeight << " y " << c.y);
        m_font->height = c.fontHeight;
        m_box->setFont(c.fontHeight < 0 ? nullptr : m_font.get());
        engine::Vector2<float> point(50.0f, c.y);
        EXPECT_EQ(m_box->rowAt(point), c.row);
    }
    // Without a model no row is ever under the pointer.
    m_box->setModel(nullptr);
    EXPECT_EQ(m_box->rowAt(engine::Vector2<float>(50.0f, 21.0f)), -1);
}

TEST_F(ListBoxTest, SecondClickWithinOneAndAHalfSecondsActivatesTheSelectedRow) {
    m_font->height = 13;
    m_box->setFont(m_font.get());
    struct Listener : sigslot::HasSlots {
        void onSelected(int row) { log.push_back(row); }
        void onActivated(int row) { log.push_back(100 + row); }
        std::vector<int> log;
    } listener;
    m_box->selectedSignal.connect(&listener, &Listener::onSelected);
    m_box->activatedSignal.connect(&listener, &Listener::onActivated);
    struct Step {
        int64_t ticksBefore;
        float y;
    };
    const int64_t s = m_engine.getTicksPerSecond();
    // Row 2 is y 46 .. 59, row 3 y 59 .. 72; 80 lies below the last row.
    const Step steps[] = {
        {10 * s, 50.0f}, // selects 2
        {s, 50.0f},      // within 1.5 s: activates 2
        {2 * s, 50.0f},  // after 1.5 s: nothing
        {s, 60.0f},      // selects 3
        {s / 2, 80.0f},  // below the rows, not the selected one: nothing
    };
    for (const Step& step : steps) {
        m_engine.advanceTicks(step.ticksBefore);
        click(step.y);
    }
    EXPECT_EQ(listener.log, (std::vector<int>{2, 102, 3}));
    EXPECT_EQ(m_box->selectedRow, 3);
    // With no row selected, two quick clicks below the rows activate -1.
    m_box->selectedRow = -1;
    listener.log.clear();
    m_engine.advanceTicks(10 * s);
    click(80.0f);
    m_engine.advanceTicks(s);
    click(80.0f);
    EXPECT_EQ(listener.log, std::vector<int>{99});
}

TEST_F(ListBoxTest, DrawsOnlyTheRowsThatFitAndTheModelSignalMarksTheBoundsDirty) {
    m_font->height = 13;
    m_box->setFont(m_font.get());
    m_model->count = 9;
    m_box->selectedRow = 1;
    const Ref<testsupport::RecordingDrawContext> ctx(new testsupport::RecordingDrawContext());
    m_box->draw(ctx.get());
    // 65 / 13 = 5 rows fit.
    EXPECT_EQ(m_model->asked, (std::vector<int>{0, 1, 2, 3, 4}));
    int fills = 0;
    for (const auto& call : ctx->calls) {
        fills += call.op == "fillRect" ? 1 : 0;
    }
    EXPECT_EQ(fills, 2); // the box and the selected row's band
    m_box->updateBounds();
    ASSERT_EQ(m_box->getSubtreeFlags() & engine::kFlagBoundsDirty, 0u);
    m_model->setCount(2);
    EXPECT_NE(m_box->getSubtreeFlags() & engine::kFlagBoundsDirty, 0u);
}

TEST(TableTest, ColumnAnchorsBoundsAndRows) {
    testsupport::TestEngine engine;
    const Ref<engine::Table> table(new engine::Table());
    struct Column {
        int width;
        int alignment;
        float x;
    };
    const Column columns[] = {{100, 0, 0.0f}, {50, 1, 125.0f}, {80, 2, 230.0f}};
    for (const Column& c : columns) {
        const int index = table->addColumn();
        table->columns[static_cast<size_t>(index)].alignment = c.alignment;
        table->setColumnWidth(index, c.width);
    }
    table->setColumnWidth(3, 500); // past the last column: nothing
    table->setRows(4);
    table->updateBounds();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(table->columns[i].x, columns[i].x) << "column " << i;
    }
    EXPECT_FLOAT_EQ(table->getBounds().right, 230.0f);
    EXPECT_FLOAT_EQ(table->getBounds().bottom, 40.0f);
    // Rows are clamped to 0 .. 256.
    table->setRows(-3);
    EXPECT_EQ(table->getRows(), 0);
    table->setRows(100000);
    EXPECT_EQ(table->getRows(), engine::Table::kMaxRows);
}

} // namespace
