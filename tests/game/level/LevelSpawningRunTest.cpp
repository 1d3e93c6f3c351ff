// The level's own spawning on small boards of a real level in play: the endpoint balancing that follows every
// endpoint spawn (a lonely endpoint rank takes the class of the next rank up, or hands its own class down), and
// the automatic spawners that keep a group of classes at its minimum or at the count of another group.
#include "data/DataAccess.h"
#include "data/classes/CellClass.h"
#include "game/board/Gameboard.h"
#include "game/board/IGameCell.h"
#include "game/board/IPot.h"
#include "game/shell/VelmarisDebugManager.h"
#include "tests/game/level/GameLevelFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gametest {
namespace {

constexpr float kFrame = 1.0f / 64.0f;

// A board of one row of the given cell classes (each a fixed endpoint or cell) over two rows of normal cells.
std::string rowBoard(const std::string& name, const std::vector<std::string>& row) {
    std::string layout;
    for (size_t column = 0; column < row.size(); ++column) {
        layout += "<pot pos='" + std::to_string(column) + ",0' initialcellclass='" + row[column] + "'/>";
        for (int below = 1; below <= 2; ++below) {
            layout += "<pot pos='" + std::to_string(column) + "," + std::to_string(below) + "' initialpathid='14'/>";
        }
    }
    return "<board name='" + name + "'><potprops size='40,46'/><pathidpool name='default' class='shapes'/><layout>" +
           layout + "</layout></board>";
}

struct BalanceCase {
    const char* name;
    std::vector<std::string> endpoints;
    std::vector<std::string> after;
};

// Endpoints of ranks 0 (red), 1 (green) and 2 (gold); "stuck" ones are indestructable. The spawns themselves find
// no pot ("nowhere"), so only the balancing changes the board.
const BalanceCase kBalanceCases[] = {
    {"a lonely rank takes the class of the next rank up", {"red0", "green0", "green0"}, {"green0", "green0", "green0"}},
    {"an empty rank between is passed over", {"red0", "gold2", "gold2"}, {"gold2", "gold2", "gold2"}},
    {"a lonely top rank with two below stays", {"red0", "red0", "green0"}, {"green0", "red0", "red0"}},
    {"a lonely top rank hands its class to one of three below",
     {"red0", "red0", "red0", "green0"},
     {"green0", "green0", "red0", "red0"}},
    {"an indestructable lonely rank hands its class down too",
     {"red0", "red0", "red0", "stuckgreen"},
     {"red0", "red0", "stuckgreen", "stuckgreen"}},
    {"the first cell below that may go is the one replaced",
     {"stuckred", "red0", "stuckred", "green0"},
     {"green0", "green0", "stuckred", "stuckred"}},
    {"an indestructable lonely bottom rank stays", {"stuckred", "green0", "green0"}, {"green0", "green0", "stuckred"}},
};

std::string spawningItems() {
    std::string items = "<cellclass name='gold2' baseclass='red0' unlockcolour='gold' endpointrank='2'/>"
                        "<cellclass name='stuckred' baseclass='red0' indestructable='true'/>"
                        "<cellclass name='stuckgreen' baseclass='green0' indestructable='true'/>"
                        "<cellclass name='stuckglob' baseclass='glob' norotate='true' cellswitchallowed='false'/>"
                        "<cellclass name='stuckblob' baseclass='blob' norotate='true' cellswitchallowed='false'/>";
    for (size_t i = 0; i < std::size(kBalanceCases); ++i) {
        const std::string board = "balanceboard" + std::to_string(i);
        items += rowBoard(board, kBalanceCases[i].endpoints) + "<gamelevel name='balance" + std::to_string(i) +
                 "' baseclass='runlevel' boardid='" + board +
                 "' desiredendpoints='8' endpointspawntags='nowhere' specialspawnpoolinterval='1000'/>";
    }
    // The spawners' levels: none of them spawns endpoints or from the special pool.
    const auto spawnerLevel = [](const std::string& name, const std::vector<std::string>& row,
                                 const std::string& spawner) {
        return rowBoard(name + "board", row) + "<gamelevel name='" + name + "' baseclass='runlevel' boardid='" + name +
               "board' desiredendpoints='0' specialspawnpoolinterval='1000'><autospawner " + spawner + "/></gamelevel>";
    };
    const std::string atMinimum = "checkclasses='stuckglob' spawnclasses='stuckglob,stuckblob' min='2' "
                                  "checkinterval='1' fx='spawnfx'";
    items += spawnerLevel("minmet", {"stuckglob", "stuckglob", "stuckblob"}, atMinimum);
    items += spawnerLevel("minshort", {"stuckglob", "stuckblob", "stuckblob"}, atMinimum);
    items += spawnerLevel("equalize", {"stuckblob", "stuckblob", "stuckblob"},
                          "checkclasses='stuckglob' equalizeclasses='stuckblob' spawnclasses='stuckglob' "
                          "checkinterval='1'");
    items += spawnerLevel("busy", {"stuckblob", "stuckblob", "stuckblob"},
                          "checkclasses='stuckglob' spawnclasses='stuckglob' min='1' checkinterval='2'");
    return items;
}

class LevelSpawningRunTest : public GameLevelFixture {
protected:
    LevelSpawningRunTest() : GameLevelFixture(spawningItems()) {}

    // The classes of the cells in the top row, sorted.
    static std::vector<std::string> topRow(GameLevel& level) {
        std::vector<std::string> classes;
        for (int column = 0;; ++column) {
            IPot* const pot = level.getBoard()->getPot(column, 0);
            if (!pot) {
                break;
            }
            IPotContents* const contents = pot->getContents();
            IGameCell* const cell = contents ? contents->asGameCell() : nullptr;
            classes.push_back(cell ? cell->getClassName() : "-");
        }
        std::sort(classes.begin(), classes.end());
        return classes;
    }
    static int countOf(GameLevel& level, const char* cellClass) {
        return level.getClassCount(::getDataClass<CellClass>(cellClass));
    }
};

TEST_F(LevelSpawningRunTest, EndpointSpawnsBalanceTheRanksOfTheEndpoints) {
    for (size_t i = 0; i < std::size(kBalanceCases); ++i) {
        const BalanceCase& c = kBalanceCases[i];
        const engine::Ref<GameLevel> level = make("balance" + std::to_string(i));
        ASSERT_TRUE(level) << c.name;
        ASSERT_TRUE(toPlay(*level)) << c.name;
        run(*level, 3.0f);
        EXPECT_EQ(topRow(*level), c.after) << c.name;
        EXPECT_EQ(level->getEnergyCells().size(), c.after.size()) << c.name;
    }
}

TEST_F(LevelSpawningRunTest, ASpawnerFillsItsGroupUpToTheMinimumOrTheEqualizeCount) {
    const struct {
        const char* level;
        int globs;
        int blobs;
        int effects;
    } cases[] = {
        // Two of the group stand: nothing happens.
        {"minmet", 2, 1, 0},
        // One short: one attempt spawns one cell of each spawn class, each with its effect, and then the group
        // is at its minimum.
        {"minshort", 2, 3, 2},
        // Three of the equalize group: one glob per attempt until there are three.
        {"equalize", 3, 3, 0},
    };
    for (const auto& c : cases) {
        m_services.firedEvents.clear();
        const engine::Ref<GameLevel> level = make(c.level);
        ASSERT_TRUE(level) << c.level;
        ASSERT_TRUE(toPlay(*level)) << c.level;
        run(*level, 6.0f);
        EXPECT_EQ(countOf(*level, "stuckglob"), c.globs) << c.level;
        EXPECT_EQ(countOf(*level, "stuckblob"), c.blobs) << c.level;
        std::vector<engine::Vector2<float>> at;
        for (const auto& [name, position] : m_services.firedEvents) {
            if (name == "spawnfx") {
                at.push_back(position);
            }
        }
        EXPECT_EQ(static_cast<int>(at.size()), c.effects) << c.level;
        // Each effect fires where a spawned cell stands.
        for (const engine::Vector2<float>& position : at) {
            const bool onACell =
                std::any_of(level->getAllCells().begin(), level->getAllCells().end(), [&position](IGameCell* cell) {
                    const engine::Vector2<float> p = cell->asSceneObject()->getScenePosition();
                    return p.x == position.x && p.y == position.y && cell->getClassName().rfind("stuck", 0) == 0;
                });
            EXPECT_TRUE(onACell) << c.level << " at " << position.x << ", " << position.y;
        }
    }
}

// The equalize spawner needs three globs and spawns one per attempt: its first two attempts fall short. That is a
// line of the debug manager's log while its logging is on, and never one of the program's log.
TEST_F(LevelSpawningRunTest, ASpawnerThatFallsShortSaysSoOnlyInTheDebugLog) {
    const struct {
        const char* what;
        bool debugManager;
        bool logging;
        size_t lines;
    } cases[] = {
        {"no debug manager", false, false, 0},
        {"debug logging off", true, false, 0},
        {"debug logging on", true, true, 2},
    };
    VelmarisDebugManagerClass debugClass;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Ref<VelmarisDebugManager> debug;
        if (c.debugManager) {
            debug = new VelmarisDebugManager(&debugClass);
            debug->setLogging(c.logging);
        }
        m_engine.log.clear();
        const engine::Ref<GameLevel> level = make("equalize");
        ASSERT_TRUE(level);
        ASSERT_TRUE(toPlay(*level));
        run(*level, 6.0f);
        EXPECT_EQ(countOf(*level, "stuckglob"), 3);
        size_t lines = 0;
        for (size_t at = m_engine.log.find("spawn failed\n"); at != std::string::npos;
             at = m_engine.log.find("spawn failed\n", at + 1)) {
            ++lines;
        }
        EXPECT_EQ(lines, c.lines);
        debug = nullptr;
        VelmarisDebugManager::releaseInstance();
    }
}

TEST_F(LevelSpawningRunTest, ADueSpawnerRetriesEveryTenthOfASecondWhileACellIsBusy) {
    const engine::Ref<GameLevel> level = make("busy");
    ASSERT_TRUE(level);
    ASSERT_TRUE(toPlay(*level));
    IGameCell* const busy = level->getBoard()->getPot(0, 0)->getContents()->asGameCell();
    level->setCellBusy(busy, true);
    // Well past the first attempt, which the busy cell keeps putting off.
    run(*level, 5.0f);
    EXPECT_EQ(countOf(*level, "stuckglob"), 0);
    level->setCellBusy(busy, false);
    run(*level, 0.1f + 2.0f * kFrame);
    EXPECT_EQ(countOf(*level, "stuckglob"), 1);
}

} // namespace
} // namespace gametest
