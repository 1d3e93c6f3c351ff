// What a board draws where its tracks meet, on a column of two gems joined by one track: a gem whose arms carry the
// class it spreads loses them to the energy passes, and the joint check names the arm; a gem with an arm class of
// its own that is compatible with the spread class keeps its arm, its colour and one connection at each joint.
#include "game/board/PathJointCheck.h"

#include "data/classes/BoardClasses.h"
#include "game/board/CellImageLayerStack.h"
#include "game/board/PathEndpointImage.h"
#include "tests/game/board/BoardFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A lit track class with connection pictures on sides 0 to 2, the gems' own arm class compatible with it, and
// gems of both kinds pointing up and down.
const char* const kJointClasses =
    "<pathimageclass name='lit' overlaypriority='10' energizecolour='red' energizerank='1'>"
    "<endpoint direction='0' image='end_red0'/><endpoint direction='1' image='end_red1'/>"
    "<endpoint direction='2' image='end_red2'/><endpoint direction='3' image='end_red3'/>"
    "<endpoint direction='4' image='end_red4'/><endpoint direction='5' image='end_red5'/>"
    "<connection direction='0' image='end_blue0'/><connection direction='1' image='end_blue1'/>"
    "<connection direction='2' image='end_blue2'/></pathimageclass>"
    "<pathimageclass name='gem_lit' baseclass='lit' compatiblewith='lit'/>"
    "<pathclass name='stripping' type='energizer' pathimageclass='lit' energizingpathimageclass='lit' "
    "constenergizerank='1'/>"
    "<pathclass name='keeping' type='energizer' pathimageclass='gem_lit' energizingpathimageclass='lit' "
    "constenergizerank='1'/>"
    "<cellclass name='stripping0' baseclass='red0' explicitpathclass='stripping'/>"
    "<cellclass name='stripping3' baseclass='red0' explicitpathclass='stripping' explicitpathid='3'/>"
    "<cellclass name='keeping0' baseclass='red0' explicitpathclass='keeping'/>"
    "<cellclass name='keeping3' baseclass='red0' explicitpathclass='keeping' explicitpathid='3'/>";

class PathJointCheckTest : public gametest::BoardFixture {
protected:
    PathJointCheckTest() : BoardFixture(kJointClasses) {}

    // Two gems of the kind at rows 0 and 2 joined by a straight track, after several energy passes.
    void buildColumn(const std::string& kind) {
        m_boardClass = new GameboardClass();
        m_boardClass->name = "column";
        m_boardClass->potSize = {40, 46};
        const std::pair<std::string, std::string> places[] = {{kind + "0", "0"}, {"normal", "03"}, {kind + "3", "3"}};
        for (int row = 0; row < 3; ++row) {
            engine::Ref<VSpanInstance> entry(new VSpanInstance());
            entry->single = true;
            entry->position = {0, row};
            entry->pot.initialCellClass = places[row].first;
            entry->pot.initialPathId = places[row].second;
            m_boardClass->layout.push_back(entry);
        }
        ASSERT_NE(m_driver.build(m_boardClass.get()), nullptr);
        run(0.5f);
        for (int pass = 0; pass < 3; ++pass) {
            m_driver.refreshEnergy();
            run(0.1f);
        }
    }
    PathEndpointImage* arm(int row, int side) {
        return cellAt(0, row)->getSegment()->getEndpoint(Direction::fromIndex(side));
    }

    engine::Ref<GameboardClass> m_boardClass;
};

TEST_F(PathJointCheckTest, AGemThatSpreadsItsOwnArmClassLosesItsArms) {
    buildColumn("stripping");
    EXPECT_TRUE(arm(0, 0)->getLayers().empty());
    EXPECT_TRUE(arm(2, 3)->getLayers().empty());
    // Without its arm the gem loses its colour too.
    EXPECT_EQ(cellAt(0, 0)->getLayerStack()->getCurrentViewMode(), "normal");
    const std::vector<std::string> faults = findPathJointFaults(*m_driver.getBoard());
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(faults.front().rfind("0,0 side 0: an arm of an active track with no layer", 0), 0u) << faults.front();
}

TEST_F(PathJointCheckTest, AGemWithAnArmClassOfItsOwnKeepsItsArmAndItsColour) {
    buildColumn("keeping");
    EXPECT_EQ(findPathJointFaults(*m_driver.getBoard()), std::vector<std::string>());
    for (const int row : {0, 2}) {
        CPathedCell* const gem = cellAt(0, row);
        PathEndpointImage* const gemArm = arm(row, row == 0 ? 0 : 3);
        ASSERT_EQ(gemArm->getLayers().size(), 1u) << "row " << row;
        EXPECT_EQ(gemArm->getLayers().back()->name, "gem_lit");
        EXPECT_EQ(gem->getAppliedPathTag(), "red");
        EXPECT_EQ(gem->getLayerStack()->getCurrentViewMode(), "red_energized") << "row " << row;
    }
    // Each joint between a gem and the lit track: the arm on sides 0 to 2 draws the connection, its partner nothing.
    EXPECT_TRUE(arm(0, 0)->isShowingConnection());
    EXPECT_NE(arm(0, 0)->getShownPicture(), nullptr);
    EXPECT_EQ(arm(1, 3)->getShownPicture(), nullptr);
    EXPECT_NE(arm(1, 0)->getShownPicture(), nullptr);
    EXPECT_EQ(arm(2, 3)->getShownPicture(), nullptr);
}

} // namespace
