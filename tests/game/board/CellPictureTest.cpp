// The pictures of a cell built from a fixture class: its three layer stacks drawn through the software renderer
// in the view modes normal, sparkle waiting, prereward and postreward, and at three angles of a turn.
#include "data/classes/CellClass.h"
#include "dxdriver/EngineSurface.h"
#include "engine/Container.h"
#include "engine/Ref.h"
#include "game/board/CellImageLayerStack.h"
#include "tests/game/board/TesterCellFixture.h"
#include "tests/support/HeadlessRender.h"
#include "tests/support/game/FakeGameCell.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The pixel side of each cell's square in the strip; cell index i is centred at (i * 48 + 24, 24),
// so index 2 sits at x 120.
constexpr int kSide = 48;
constexpr float kTwoPi = 6.28318531f;
const engine::Color kCellBackground{0.1f, 0.1f, 0.15f, 1.0f};

class CellPictureTest : public gametest::TesterCellFixture {
protected:
    // One cell's stacks at column index of the strip.
    engine::Ref<CellImageLayerStack> addCell(int index) {
        // The stacks come back as a chain walked through getNext. Each stack's node goes to the
        // same point, so the stacks draw over one another in chain order.
        engine::Ref<CellImageLayerStack> first = buildCellLayerStacks(m_class->layers, &m_cell);
        for (CellImageLayerStack* stack = first.get(); stack; stack = stack->getNext()) {
            stack->getNode()->setPosition(static_cast<float>(index * kSide + kSide / 2), kSide / 2.0f);
            m_strip->addChild(stack->getNode());
        }
        return first;
    }

    testsupport::FakeGameCell m_cell;
    engine::Ref<engine::Container> m_strip{new engine::Container("strip")};
};

// Four view-mode cells and three turned cells make seven columns, so the picture is 336 by 48. It
// is compared with the stored golden strip.
TEST_F(CellPictureTest, ViewModesAndTurnAnglesMatchTheGoldenStrip) {
    ASSERT_NE(m_class, nullptr);
    const char* const modes[] = {"normal", "sparkle_waiting", "prereward", "postreward"};
    std::vector<engine::Ref<CellImageLayerStack>> cells;
    int index = 0;
    for (const char* mode : modes) {
        cells.push_back(addCell(index++));
        cells.back()->setViewMode(mode);
        cells.back()->update(0.0f);
    }
    for (const float angle : {0.5f, 1.2f, 2.6f}) {
        cells.push_back(addCell(index++));
        cells.back()->setViewMode("normal");
        // Rotation starts at 0, so each turned cell's angle is also its turn from the start.
        cells.back()->beginRotation(0.0f);
        cells.back()->setRotation(angle);
        cells.back()->update(0.0f);
    }
    const auto picture = testsupport::renderTree(m_strip.get(), kSide * index, kSide, kCellBackground);
    const testsupport::GoldenResult result =
        testsupport::compareWithGolden(*picture, QUILLAMOOR_FIXTURES "/game/cell_strip.png", ".", "cell_strip");
    EXPECT_TRUE(result.same) << result.message;
}

TEST_F(CellPictureTest, TheDialShowsTheFrameOfTheCellsAngle) {
    ASSERT_NE(m_class, nullptr);
    const engine::Ref<CellImageLayerStack> first = addCell(0);
    first->setViewMode("normal");
    // The dial layer lives in the third stack of the chain.
    auto* const dial = dynamic_cast<AnimatedCellImageLayer*>(first->getNext()->getNext()->findLayer("dial"));
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->getFrameCount(), 12);
    auto* const source =
        dynamic_cast<engine::AnimatedImage*>(dynamic_cast<engine::Container*>(dial->getNode())->getChild(0));
    ASSERT_NE(source, nullptr);
    const struct {
        float angle;
        int frame;
    } cases[] = {{0.0f, 0}, {-kTwoPi / 12, 1}, {kTwoPi / 12, 11}, {kTwoPi, 0}, {-kTwoPi, 0}, {NAN, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        // Resetting to 0 before each angle makes every row start from frame 0. That is why NaN
        // reads 0: it leaves the frame where the reset put it.
        dial->setRotation(0.0f);
        dial->setRotation(c.angle);
        EXPECT_EQ(source->getAnimationFrame(), c.frame);
    }
    // Minus five twelfths of a turn selects frame 5, which the infinite angle then leaves in
    // place.
    dial->setRotation(-kTwoPi / 12 * 5);
    dial->setRotation(INFINITY); // a non-finite angle keeps the frame shown
    EXPECT_EQ(source->getAnimationFrame(), 5);
}

} // namespace
