// Path tags on a real level: a column of four payers between two hubs whose processor knows two tag-event steps,
// two combo emotes and the path-length statistics. One click completes the column; the sparkle's crossings fire
// the tag events, and the network's lock picks the emote and raises the statistics.
#include "tests/game/level/MonsterLevelFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gametest {
namespace {

// The hubs do not count in the path length, so the four payers alone make it.
std::string tagItems() {
    return "<unlockprocessor name='tagged' tallysplat='tally' pathgamestats='pathcells,longest'>"
           "<sparkles><sparkle delay='0' speed='100'/></sparkles>"
           "<tageventmap><tagevent tags='gold' points='10' splat='goldfirst'/>"
           "<tagevent tags='gold,gem' points='25' splat='goldmore'/></tageventmap>"
           "<midascomboemotes>"
           "<comboemote midasevent='wow' gamestats='combos'>"
           "<trigger><req pathtag='gold' num='4'/></trigger>"
           "<trigger><req pathtag='gem' num='1'/><req pathtag='gold' num='2'/></trigger></comboemote>"
           "<comboemote midasevent='nice' gamestats='smallcombos'><trigger><req pathtag='gold' num='1'/></trigger>"
           "</comboemote></midascomboemotes></unlockprocessor>"
           "<cellclass name='taghub' baseclass='hub' unlockprocessor='tagged' countinpathlength='false'/>"
           "<cellclass name='gold' baseclass='payer' pathtags='gold'/>"
           "<cellclass name='gemgold' baseclass='payer' pathtags='gold,gem'/>"
           "<cellclass name='gem' baseclass='payer' pathtags='gem'/>"
           "<gamelevel name='taglevel' baseclass='runlevel' boardid='tagboard' desiredendpoints='2' "
           "coinstocomplete='1000' specialspawnpoolinterval='1000'/>";
}

// The board of the column's four payer classes, top to bottom; the top one is turned aside until the click.
std::string tagBoard(const std::vector<std::string>& payers) {
    std::string board = "<board name='tagboard'><potprops size='40,46'/><pathidpool name='default' class='across'/>"
                        "<layout><pot pos='0,0' initialcellclass='taghub'/>";
    for (size_t row = 0; row < payers.size(); ++row) {
        board += "<pot pos='0," + std::to_string(row + 1) + "' initialcellclass='" + payers[row] + "' initialpathid='" +
                 (row == 0 ? "25" : "03") + "'/>";
    }
    return board + "<pot pos='0,5' initialcellclass='taghub'/></layout></board>";
}

struct TagCase {
    const char* name;
    std::vector<std::string> payers;
    // Points of the tag events, in the order they fire, and the row of the cell each fires at.
    std::vector<int> points;
    std::vector<int> rows;
    // The character's event of the network (empty: none) and the statistics it raises by one.
    const char* emote;
    const char* emoteStat;
};

void PrintTo(const TagCase& c, std::ostream* os) {
    *os << c.name;
}

// Ten, then the second step's 25, then 15 more for every further cell; a cell with two listed tags counts once;
// either trigger of the first emote chooses it, and only the first emote that matches plays.
const TagCase kCases[] = {
    {"four gold cells step 10, 25, 40, 55",
     {"gold", "gold", "gold", "gold"},
     {10, 25, 40, 55},
     {1, 2, 3, 4},
     "wow",
     "combos"},
    {"the second trigger: a gem and two gold",
     {"gold", "gemgold", "payer", "gold"},
     {10, 25, 40},
     {1, 2, 4},
     "wow",
     "combos"},
    {"a tag the first step lacks waits for the second",
     {"gem", "gold", "payer", "payer"},
     {10},
     {2},
     "nice",
     "smallcombos"},
    {"no tags: no events and no emote", {"payer", "payer", "payer", "payer"}, {}, {}, "", ""},
};

class PathTagEventsTest : public MonsterLevelFixture, public ::testing::WithParamInterface<TagCase> {
protected:
    PathTagEventsTest() : MonsterLevelFixture(tagItems() + tagBoard(GetParam().payers)) {}
};

TEST_P(PathTagEventsTest, TagEventsEmotesAndStatsOfOneNetwork) {
    const TagCase& c = GetParam();
    const engine::Ref<GameLevel> level = start("taglevel");
    ASSERT_TRUE(level);
    std::vector<engine::Vector2<float>> centres;
    for (int row = 0; row <= 5; ++row) {
        centres.push_back(cellAt(*level, 0, row)->asSceneObject()->getSceneCenter());
    }
    click(*level, 0, 1, 1);
    for (int frame = 0; frame < 60 * 30 && tallies() < 1; ++frame) {
        level->update(kFrame);
    }
    ASSERT_EQ(tallies(), 1);

    std::vector<int> points;
    std::vector<int> rows;
    for (const auto& fired : m_manager.fired) {
        if (fired.names != "goldfirst" && fired.names != "goldmore") {
            continue;
        }
        EXPECT_EQ(fired.names, points.empty() ? "goldfirst" : "goldmore");
        EXPECT_EQ(fired.text, "");
        points.push_back(fired.value);
        for (int row = 0; row <= 5; ++row) {
            if (centres[static_cast<size_t>(row)].x == fired.position.x &&
                centres[static_cast<size_t>(row)].y == fired.position.y) {
                rows.push_back(row);
            }
        }
    }
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(rows, c.rows);

    std::vector<std::string> emotes;
    for (const std::string& event : m_manager.midasEvents) {
        if (event == "wow" || event == "nice") {
            emotes.push_back(event);
        }
    }
    EXPECT_EQ(emotes, std::string(c.emote).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.emote});
    // The emote's statistics, then the path length by each of "pathgamestats".
    const std::set<std::string> ours{"combos", "smallcombos", "pathcells", "longest"};
    std::vector<std::pair<std::string, float>> stats;
    std::copy_if(m_manager.stats.begin(), m_manager.stats.end(), std::back_inserter(stats),
                 [&ours](const auto& stat) { return ours.count(stat.first) != 0; });
    std::vector<std::pair<std::string, float>> expected;
    if (!std::string(c.emote).empty()) {
        expected.emplace_back(c.emoteStat, 1.0f);
    }
    expected.emplace_back("longest", 4.0f);
    expected.emplace_back("pathcells", 4.0f);
    EXPECT_EQ(stats, expected);
}

INSTANTIATE_TEST_SUITE_P(Columns, PathTagEventsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TagCase>& info) { return std::to_string(info.index); });

} // namespace
} // namespace gametest
