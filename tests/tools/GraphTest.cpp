// Rectangles and graphs: where the lines, stacked bars and grid lines land.
#include "tools/Graph.h"

#include "engine/TimingRing.h"
#include "tests/support/RecordingDrawContext.h"
#include "tools/RectangleItem.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using engine::Ref;

// Resets the ring to exactly as many slots as there are samples, so every sample pushed stays in
// it, and sets the full scale only after all of them are in.
engine::TimingRing ringOf(const std::vector<int64_t>& samples, int64_t divisor) {
    engine::TimingRing ring;
    ring.reset(static_cast<int>(samples.size()));
    for (const int64_t s : samples) {
        ring.push(s);
    }
    ring.setFullScale(divisor);
    return ring;
}

// Returns pointers into ctx.calls in the order they were recorded, so they are only usable while
// ctx lives and its call list is left unchanged.
std::vector<const testsupport::RecordingDrawContext::Call*> callsOf(const testsupport::RecordingDrawContext& ctx,
                                                                    const char* op) {
    std::vector<const testsupport::RecordingDrawContext::Call*> found;
    for (const auto& call : ctx.calls) {
        if (call.op == op) {
            found.push_back(&call);
        }
    }
    return found;
}

TEST(GraphTest, LinePointsStepAcrossTheWidthFromTheOldestSample) {
    std::vector<int64_t> samples;
    for (int i = 0; i < 60; ++i) {
        samples.push_back(i);
    }
    // Worked numbers: 180 pixels over 60 samples gives a 3-pixel step; 150 pixels over 3 divisions
    // gives 50 pixels a division, and with a full scale of 10 that is 5 pixels a unit.
    engine::TimingRing ring = ringOf(samples, 10);
    const Ref<Graph> graph(new Graph(engine::Rect<float>(0.0f, 0.0f, 180.0f, 150.0f)));
    EXPECT_EQ(graph->getClassName(), "GraphItem");
    graph->setGrid(3, 0);
    graph->addSeries(engine::Color(1.0f, 0.0f, 0.0f, 1.0f), &ring, Graph::kLine);
    testsupport::RecordingDrawContext ctx;
    graph->draw(&ctx);
    const auto lines = callsOf(ctx, "drawLine");
    // 60 samples join into 59 segments, and the 3 grid lines are drawn after them.
    ASSERT_EQ(lines.size(), 59u + 3u);
    EXPECT_EQ(lines[0]->from, (engine::Vector2<float>(1.0f, 150.0f)));
    // The first segment runs from sample 0 at the bottom edge to sample 1, which is 3 pixels right
    // and 5 pixels up.
    EXPECT_EQ(lines[0]->to, (engine::Vector2<float>(4.0f, 145.0f)));
    // Sample 59 lands at y = 150 - 295 = -145, above the panel, so the points are not clamped to
    // the rectangle.
    EXPECT_EQ(lines[58]->to, (engine::Vector2<float>(1.0f + 59 * 3.0f, 150.0f - 59 * 5.0f)));
    // Grid lines on the bottom edge and 50 pixels apart, none on the top edge, white at half.
    for (int i = 0; i < 3; ++i) {
        // Grid lines follow the series segments, so they start at index 59.
        const auto* grid = lines[59 + static_cast<size_t>(i)];
        EXPECT_EQ(grid->from, (engine::Vector2<float>(0.0f, 150.0f - 50.0f * i)));
        EXPECT_EQ(grid->to, (engine::Vector2<float>(180.0f, 150.0f - 50.0f * i)));
        EXPECT_FLOAT_EQ(grid->state.color.a, 0.5f);
    }
}

TEST(GraphTest, BarSeriesStackOnThePreviousTops) {
    engine::TimingRing first = ringOf({1, 2, 3}, 1);
    engine::TimingRing second = ringOf({2, 2, 2}, 1);
    engine::TimingRing single = ringOf({4}, 1);
    engine::TimingRing empty = ringOf({}, 1);
    engine::TimingRing zeroDivisor = ringOf({1, 2}, 0);
    const Ref<Graph> graph(new Graph(engine::Rect<float>(0.0f, 0.0f, 30.0f, 50.0f)));
    // 50 pixels over 5 divisions with a full scale of 1 is 10 pixels a unit, and 3 samples over 30
    // pixels makes each bar 10 wide.
    graph->setGrid(5, 0);
    graph->addSeries(engine::Color(1.0f, 0.0f, 0.0f, 1.0f), &first, Graph::kBars);
    graph->addSeries(engine::Color(0.0f, 1.0f, 0.0f, 1.0f), &second, Graph::kBars);
    // A line series with one sample, an empty bar series and a line series with a zero full scale
    // all add no fills and no lines, which the counts below check.
    graph->addSeries(engine::Color(0.0f, 0.0f, 1.0f, 1.0f), &single, Graph::kLine);
    graph->addSeries(engine::Color(0.0f, 0.0f, 1.0f, 1.0f), &empty, Graph::kBars);
    graph->addSeries(engine::Color(0.0f, 0.0f, 1.0f, 1.0f), &zeroDivisor, Graph::kLine);
    testsupport::RecordingDrawContext ctx;
    graph->draw(&ctx);
    const auto fills = callsOf(ctx, "fillRect");
    const std::vector<engine::Rect<int>> expected = {
        {0, 0, 30, 50},                                      // the black panel
        {0, 40, 10, 50}, {10, 30, 20, 50}, {20, 20, 30, 50}, // first series
        {0, 20, 10, 40}, {10, 10, 20, 30}, {20, 0, 30, 20},  // stacked on it
    };
    ASSERT_EQ(fills.size(), expected.size());
    for (size_t i = 0; i < fills.size(); ++i) {
        EXPECT_EQ(fills[i]->rect, expected[i]) << "fill " << i;
    }
    // Five divisions give lines at y = 50, 40, 30, 20 and 10, with none at the top edge.
    EXPECT_EQ(callsOf(ctx, "drawLine").size(), 5u); // grid only

    // One sample as a bar spans the whole width; divisions 0 means 50 pixels a unit and no grid.
    const Ref<Graph> one(new Graph(engine::Rect<float>(0.0f, 0.0f, 30.0f, 200.0f)));
    // With no divisions set, a value of 4 at 50 pixels a unit is exactly the 200-pixel height.
    one->addSeries(engine::Color(1.0f, 1.0f, 1.0f, 1.0f), &single, Graph::kBars);
    testsupport::RecordingDrawContext oneCtx;
    one->draw(&oneCtx);
    const auto bars = callsOf(oneCtx, "fillRect");
    ASSERT_EQ(bars.size(), 2u);
    // Index 0 is the black panel, so the single bar is the second fill.
    EXPECT_EQ(bars[1]->rect, (engine::Rect<int>(0, 0, 30, 200)));
    EXPECT_TRUE(callsOf(oneCtx, "drawLine").empty());
}

TEST(GraphTest, RectangleFillsItsRectangleInItsColourAndKeepsItsBounds) {
    const Ref<RectangleItem> rect(new RectangleItem(1.0f, 2.0f, 30.5f, 40.0f));
    rect->setColor(engine::Color(1.0f, 0.0f, 0.0f, 0.5f));
    rect->setScale(3.0f, 3.0f);
    rect->updateBounds();
    // Scaling does not change the bounds that updateBounds reports.
    EXPECT_EQ(rect->getBounds(), (engine::Rect<float>(1.0f, 2.0f, 30.5f, 40.0f)));
    EXPECT_FALSE(rect->getSubtreeFlags() & engine::kFlagBoundsDirty);
    testsupport::RecordingDrawContext ctx;
    rect->draw(&ctx);
    ASSERT_EQ(ctx.calls.size(), 1u);
    // The fractional right edge 30.5 is drawn as 30.
    EXPECT_EQ(ctx.calls[0].rect, (engine::Rect<int>(1, 2, 30, 40)));
    EXPECT_FLOAT_EQ(ctx.calls[0].state.color.a, 0.5f);
}

} // namespace
