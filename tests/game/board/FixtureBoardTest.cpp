// The fixture board read from its content root and played through the fake level with the scripted clicks of
// tests/fixtures/board/clicks.txt: cells turn, routes complete, and each energy cell announces its route once per
// search from its own end; what was announced and the board's path ids and energize colours match the expected dump.
#include "game/board/CEnergyCell.h"
#include "tests/game/board/BoardFixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class FixtureBoardTest : public gametest::BoardFixture {};

TEST_F(FixtureBoardTest, ScriptedClicksCompleteTheRoutesThatTheDumpExpects) {
    ASSERT_NE(m_driver.build("fixture"), nullptr);
    EXPECT_EQ(m_driver.pictureOrigin(), engine::Vector2<float>(28.0f, 169.0f));
    std::vector<testsupport::BoardClick> clicks;
    std::string error;
    ASSERT_TRUE(testsupport::readClickScript(std::string(kRoot) + "/clicks.txt", clicks, error)) << error;
    ASSERT_EQ(clicks.size(), 2u);
    m_driver.play(clicks, 1.2f, 1.0f / 60.0f);
    EXPECT_EQ(m_driver.unsettledFrames, 0);
    EXPECT_EQ(cellAt(0, 2)->getSegment()->getPathId().getDigits(), "03");
    EXPECT_EQ(cellAt(3, 0)->getSegment()->getPathId().getDigits(), "15");
    // Every search found each complete route from its own end, start first.
    for (const auto& route : m_driver.routes) {
        IGameCell* const first = route.front()->getHost()->asGameCell();
        IGameCell* const last = route.back()->getHost()->asGameCell();
        ASSERT_NE(first->asEnergyCell(), nullptr);
        EXPECT_TRUE(last->matchesColour(first->asEnergyCell()->getColourName()));
    }
    const std::string actual = m_driver.log + m_driver.dumpBoard();
    const std::string expectedPath = std::string(kRoot) + "/expected/clicks.txt";
    const std::string expected = testsupport::readFile(expectedPath);
    if (actual != expected) {
        std::ofstream("fixture_clicks_actual.txt") << actual;
    }
    EXPECT_EQ(actual, expected) << "the actual dump is in fixture_clicks_actual.txt next to the tests";
}

// The developer's Ctrl+Shift+click replaces a pot's cell; the cell it puts in joins the board like a turned cell
// does: once it has faded in, the board is searched again and a route through it is announced.
TEST_F(FixtureBoardTest, ADebugReplacementIsSearchedLikeATurn) {
    ASSERT_NE(m_driver.build("fixture"), nullptr);
    const engine::Vector2<float> origin = m_driver.pictureOrigin();
    // The red route's middle cell turned into place (the first click of the script): the route is announced.
    ASSERT_TRUE(m_driver.click(engine::Vector2<float>(28.0f, 77.0f) - origin, 0));
    run(0.5f);
    ASSERT_FALSE(m_driver.routes.empty());
    // The route's top gem replaced by another of its class, with nothing turned after.
    m_driver.routes.clear();
    m_services.debugMode = true;
    m_services.ctrl = true;
    m_services.shift = true;
    m_services.debugCellClasses = {"red3"};
    CPathedCell* const old = cellAt(0, 3);
    ASSERT_TRUE(m_driver.click(centreOf(0, 3), 0));
    ASSERT_NE(cellAt(0, 3), old) << "the cell was not replaced";
    run(0.5f);
    ASSERT_FALSE(m_driver.routes.empty()) << "the replacement was never searched";
    const ICellPathSegment::SegmentList& route = m_driver.routes.back();
    EXPECT_EQ(m_driver.describeRoute(route).substr(0, 4), "red:");
    EXPECT_TRUE(route.front()->getHost()->asGameCell() == cellAt(0, 3) ||
                route.back()->getHost()->asGameCell() == cellAt(0, 3));
}

TEST(ClickScriptTest, ScriptsThatCannotBeReadNameTheFileAndTheLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"0.5 middle 1 2\n", ":1: not a click: 0.5 middle 1 2"},
        {"0.5 left 1 2\n0.2 left 1 2\n", ":2: not a click: 0.2 left 1 2"},
        {"# fine\n\n1 left nan 2\n", ":3: not a click: 1 left nan 2"},
        {"1 right 4 5 6\n", ":1: not a click: 1 right 4 5 6"},
    };
    const testsupport::TempFolder folder;
    const std::string path = folder / "click_script_case.txt";
    for (const auto& c : cases) {
        folder.write("click_script_case.txt", c.text);
        std::vector<testsupport::BoardClick> clicks;
        std::string error;
        EXPECT_FALSE(testsupport::readClickScript(path, clicks, error)) << c.text;
        EXPECT_EQ(error, path + c.error);
    }
    std::vector<testsupport::BoardClick> clicks;
    std::string error;
    EXPECT_FALSE(testsupport::readClickScript("no/such/script.txt", clicks, error));
    EXPECT_EQ(error, "cannot read no/such/script.txt");
}

} // namespace
