// Selectors, detail selectors and composite containers: which child is drawn after each step,
// how switches fade, how the update context's offset reaches children, and what a composite
// container renders. Children are rectangles whose left edge names them in the recorded draws.
#include "engine/Selector.h"

#include "engine/UpdateContext.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/tools/LayoutFixture.h"
#include "tools/CompositeContainer.h"
#include "tools/DetailSelector.h"
#include "tools/RectangleItem.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace toolstest {
namespace {

using engine::Ref;

// Child i is a rectangle whose left edge is 100 * i.
void addChildren(engine::Container& parent, int count) {
    for (int i = 0; i < count; ++i) {
        // The rects are 10 units wide, so the recorded left edge divided by 100 gives back the
        // child's index.
        const Ref<RectangleItem> rect(new RectangleItem(100.0f * i, 0.0f, 100.0f * i + 10.0f, 10.0f));
        parent.addChild(rect.get());
    }
}

// The children drawn, by index, in order.
std::vector<int> drawn(engine::Container& parent, int detailLevel = 0) {
    testsupport::RecordingDrawContext ctx;
    // The level is set on the draw context, which is where a detail selector reads it from when
    // drawing.
    ctx.setDetailLevel(detailLevel);
    parent.draw(&ctx);
    std::vector<int> indices;
    for (const auto& call : ctx.calls) {
        if (call.op == "fillRect") {
            // The float left edge is divided by 100 and truncated to an int, so this maps back to
            // indices only while the drawn parent sits at the origin.
            indices.push_back(call.rect.left / 100);
        }
    }
    return indices;
}

void step(engine::Component& c, float dt) {
    // A fresh context carries only the time step, so its offset and detail level keep their
    // default values.
    engine::UpdateContext ctx;
    ctx.dt = dt;
    c.update(&ctx);
}

class SelectorTest : public LayoutFixture {};

TEST_F(SelectorTest, SelectSwitchesAtOnceOrFadesOverTime) {
    struct Case {
        const char* name;
        // Steps: "s<i>" select at once, "t<i>" timed 1 s, "c<i>" cross-fade 1 s, "u" update 0.25 s.
        std::vector<std::string> steps;
        std::vector<int> drawn;
        std::vector<float> opacities; // of the three children
    };
    // A timed switch fades the old child out linearly: after one 0.25 s step of 1 s its opacity is
    // 0.75, and both children are drawn. A cross-fade instead raises the new child from 0.25 while
    // the old one stays at 1. After four steps only the new child is drawn and opacities are back
    // to 1. Out-of-range indices end on the last child, and -1 ends on none.
    const Case cases[] = {
        {"at once", {"s0", "s2"}, {2}, {1.0f, 1.0f, 1.0f}},
        {"none", {"s0", "s-1"}, {}, {1.0f, 1.0f, 1.0f}},
        {"index 5 of 3", {"s5"}, {2}, {1.0f, 1.0f, 1.0f}},
        {"fade out", {"s0", "t1", "u"}, {0, 1}, {0.75f, 1.0f, 1.0f}},
        {"fade ends", {"s0", "t1", "u", "u", "u", "u"}, {1}, {1.0f, 1.0f, 1.0f}},
        {"cross-fade", {"s0", "c1", "u"}, {0, 1}, {1.0f, 0.25f, 1.0f}},
        {"select during a switch", {"s0", "t1", "u", "t2"}, {1, 2}, {1.0f, 1.0f, 1.0f}},
        {"-1 timed", {"s0", "t-1", "u", "u", "u", "u"}, {}, {1.0f, 1.0f, 1.0f}},
        {"-1 timed halfway", {"s0", "t-1", "u", "u"}, {0}, {0.5f, 1.0f, 1.0f}},
        {"timed to a missing child", {"s0", "t7", "u", "u", "u", "u"}, {2}, {1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ref<engine::Selector> selector(new engine::Selector());
        addChildren(*selector, 3);
        // A new selector starts with no current child.
        EXPECT_EQ(selector->getCurrent(), -1);
        for (const std::string& s : c.steps) {
            if (s == "u") {
                step(*selector, 0.25f);
                continue;
            }
            const int index = std::stoi(s.substr(1));
            // The second argument is the switch duration, 0 for at once, and the third chooses a
            // cross-fade.
            selector->select(index, s[0] == 's' ? 0.0f : 1.0f, s[0] == 'c');
        }
        EXPECT_EQ(drawn(*selector), c.drawn);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(selector->getChild(i)->getOpacity(), c.opacities[static_cast<size_t>(i)]) << "child " << i;
        }
    }
}

TEST_F(SelectorTest, SelectorBoundsHoldTheOriginWithAChildAndActAsAContainerWithout) {
    const Ref<engine::Selector> selector(new engine::Selector());
    selector->setPosition(5.0f, 5.0f);
    addChildren(*selector, 3);
    // With no child selected the bounds cover all children: 0 to 210 by 0 to 10, moved by (5, 5).
    selector->updateBounds();
    EXPECT_EQ(selector->getBounds(), (engine::Rect<float>(5.0f, 5.0f, 215.0f, 15.0f)));
    selector->select(2, 0.0f, false);
    selector->updateBounds();
    // Child 2 spans 200 to 210. Together with the selector's origin at 0 that gives 0 to 210, so
    // the bounds are unchanged.
    EXPECT_EQ(selector->getBounds(), (engine::Rect<float>(5.0f, 5.0f, 215.0f, 15.0f)));
    selector->select(1, 0.0f, false);
    selector->updateBounds();
    // Child 1 spans 100 to 110, so origin plus child is 0 to 110, moved to 5 to 115.
    EXPECT_EQ(selector->getBounds(), (engine::Rect<float>(5.0f, 5.0f, 115.0f, 15.0f)));
}

TEST_F(SelectorTest, DetailSelectorShowsTheChildOfTheLevel) {
    struct Case {
        std::vector<int> table;
        int level;
        std::vector<int> drawn;
    };
    // The table maps level to child index. A level past the end, and level -1, take the last
    // entry. An empty table shows the last child. An entry naming no existing child, such as 7 or
    // -1, draws nothing.
    const Case cases[] = {
        {{0, 2}, 0, {0}},    {{0, 2}, 1, {2}},    {{0, 2}, 7, {2}}, {{}, 0, {2}},     {{1}, 3, {1}},
        {{2, 1, 0}, 0, {2}}, {{2, 1, 0}, 2, {0}}, {{7}, 0, {}},     {{-1, 0}, 0, {}}, {{0, 2}, -1, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " table size " << c.table.size());
        const Ref<DetailSelector> selector(new DetailSelector());
        addChildren(*selector, 3);
        for (size_t i = 0; i < c.table.size(); ++i) {
            selector->setDetailChild(static_cast<int>(i), c.table[i]);
        }
        EXPECT_EQ(drawn(*selector, c.level), c.drawn);
    }
    // Only the chosen child is updated, and it sees the selector's place in the offset.
    struct Probe : RectangleItem {
        // The flag is set so the container calls this probe's update at all.
        Probe() : RectangleItem(0.0f, 0.0f, 1.0f, 1.0f) { setFlags(engine::kFlagNeedsUpdate); }
        void update(engine::UpdateContext* ctx) override {
            offsets.push_back(ctx->offset);
            RectangleItem::update(ctx);
        }
        std::vector<engine::Vector2<float>> offsets;
    };
    const Ref<engine::Container> outer(new engine::Container());
    outer->setPosition(10.0f, 20.0f);
    const Ref<DetailSelector> selector(new DetailSelector());
    selector->setPosition(1.0f, 2.0f);
    outer->addChild(selector.get());
    const Ref<Probe> low(new Probe());
    const Ref<Probe> high(new Probe());
    selector->addChild(low.get());
    selector->addChild(high.get());
    selector->setDetailChild(0, 0);
    selector->setDetailChild(1, 1);
    engine::UpdateContext ctx;
    ctx.detailLevel = 1;
    outer->update(&ctx);
    EXPECT_TRUE(low->offsets.empty());
    ASSERT_EQ(high->offsets.size(), 1u);
    // The offset seen by the chosen child is the outer position (10, 20) plus the selector's (1,
    // 2).
    EXPECT_EQ(high->offsets[0], (engine::Vector2<float>(11.0f, 22.0f)));
    // Once the update is over, the caller's context has its offset back at zero.
    EXPECT_EQ(ctx.offset, (engine::Vector2<float>(0.0f, 0.0f)));
}

TEST_F(SelectorTest, CompositeRendersTheChildrensExtentAndKeepsItOnceComposed) {
    const Ref<CompositeContainer> composite(new CompositeContainer());
    const Ref<RectangleItem> a(new RectangleItem(-10.0f, -10.0f, 0.0f, 0.0f));
    const Ref<RectangleItem> b(new RectangleItem(80.0f, 30.0f, 90.0f, 40.0f));
    composite->addChild(a.get());
    composite->addChild(b.get());
    EXPECT_TRUE(composite->isDirty());
    testsupport::RecordingDrawContext ctx;
    composite->draw(&ctx);
    ASSERT_NE(composite->getImage(), nullptr);
    // The children span x from -10 to 90 and y from -10 to 40, which gives a 100 by 50 image.
    EXPECT_EQ(composite->getImage()->getWidth(), 100);
    EXPECT_EQ(composite->getImage()->getHeight(), 50);
    ASSERT_EQ(ctx.images().size(), 1u);
    // The image is drawn at the extent's top-left corner, not at the container's origin.
    EXPECT_EQ(ctx.images()[0]->state.translation, (engine::Vector2<float>(-10.0f, -10.0f)));

    // A live container drops its picture when deactivated and rebuilds it when activated.
    composite->deactivate();
    EXPECT_EQ(composite->getImage(), nullptr);
    composite->activate();
    EXPECT_TRUE(composite->isDirty());

    composite->compose();
    // Composing removes the children and keeps the image for good. The activate and deactivate
    // calls below no longer drop it, and drawing still adds the image.
    EXPECT_EQ(composite->getChildCount(), 0);
    engine::Surface* image = composite->getImage();
    ASSERT_NE(image, nullptr);
    composite->activate();
    composite->deactivate();
    composite->draw(&ctx);
    EXPECT_EQ(composite->getImage(), image);
    EXPECT_EQ(ctx.images().size(), 2u);
    // Moving it moves the picture but not its bounds.
    const engine::Rect<float> bounds = composite->getBounds();
    composite->setPosition(50.0f, 50.0f);
    composite->updateBounds();
    // Once composed, the bounds stay where they were when position changes.
    EXPECT_EQ(composite->getBounds(), bounds);
}

TEST_F(SelectorTest, CompositeExtentsNoSurfaceHoldsGiveNoPictureAndOneLogLine) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1.0e9f;
    const engine::Rect<float> extents[] = {
        {0.0f, 0.0f, huge, 10.0f}, {0.0f, 0.0f, nan, 10.0f}, {0.0f, 0.0f, 20000.0f, 20000.0f}};
    for (const engine::Rect<float>& extent : extents) {
        m_engine.log.clear();
        const Ref<CompositeContainer> composite(new CompositeContainer());
        const Ref<RectangleItem> rect(new RectangleItem(extent.left, extent.top, extent.right, extent.bottom));
        composite->addChild(rect.get());
        testsupport::RecordingDrawContext ctx;
        // Drawing does not throw, produces no image and draws nothing, and leaves a log line
        // instead.
        EXPECT_NO_THROW(composite->draw(&ctx));
        EXPECT_EQ(composite->getImage(), nullptr);
        EXPECT_TRUE(ctx.images().empty());
        EXPECT_NE(m_engine.log.find("more than a surface holds"), std::string::npos);
    }
    // Without children there is nothing to draw.
    const Ref<CompositeContainer> empty(new CompositeContainer());
    // Composing with no children produces no image at all.
    empty->compose();
    EXPECT_EQ(empty->getImage(), nullptr);
}

} // namespace
} // namespace toolstest
