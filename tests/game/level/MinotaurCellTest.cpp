// The minotaur on a real level: one payout passes a turn; the minotaur warns, charges up its column, crushes three
// cells, leaves rubble with their shapes in every pot it leaves and lands before an indestructable rock. Tables of
// the turn it is first armed by spawn sickness, of the direction weights, and of the charges that go nowhere; the
// rubble class's data errors; an empty pot ahead; and a golden strip of the charge.
#include "game/board/CMinotaurCell.h"
#include "tests/game/level/MonsterLevelFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace gametest {
namespace {

std::string minotaurItems() {
    return solidCellClass("minotaur", "type='minotaur' rubblecellclass='rubble' crushsounds='thud,,smash'",
                          "minotaur_cell") +
           solidCellClass("sickminotaur", "type='minotaur' rubblecellclass='rubble' spawnsicknessturns='2'",
                          "minotaur_cell") +
           solidCellClass("stuckminotaur", "type='minotaur' rubblecellclass='rubble' chargespeed='0' chargeaccel='0'",
                          "minotaur_cell") +
           solidCellClass("lostminotaur", "type='minotaur' rubblecellclass='nowhere'", "minotaur_cell") +
           solidCellClass("flatminotaur", "type='minotaur' rubblecellclass='flat'", "minotaur_cell") +
           solidCellClass("rubble", "", "rubble_cell") + solidCellClass("flat", "canhostpaths='false'", "rubble_cell") +
           solidCellClass("rock", "indestructable='true' canfall='false'", "rock_cell") +
           "<board name='minotaurboard'><potprops size='40,46'/><pathidpool name='default' class='across'/><layout>"
           "<pot pos='0,0' initialcellclass='hub'/><pot pos='0,1' initialcellclass='payer' initialpathid='25'/>"
           "<pot pos='0,2' initialcellclass='hub'/>"
           "<pot pos='4,0' initialcellclass='minotaur' initialpathid='0'/><pot pos='4,1' initialpathid='03'/>"
           "<pot pos='4,2' initialpathid='14'/><pot pos='4,3' initialpathid='2'/>"
           "<pot pos='4,4' initialcellclass='rock' initialpathid='03'/>"
           "</layout></board>"
           "<gamelevel name='minotaurlevel' baseclass='runlevel' boardid='minotaurboard' desiredendpoints='2' "
           "coinstocomplete='1000' specialspawnpoolinterval='1000'/>";
}

class MinotaurCellTest : public MonsterLevelFixture {
protected:
    MinotaurCellTest() : MonsterLevelFixture(minotaurItems()) {}

    static CMinotaurCell* minotaurAt(GameLevel& level, int column, int row) {
        return dynamic_cast<CMinotaurCell*>(cellAt(level, column, row));
    }
    // A minotaur of the class put in the place of the one on the board, as if spawned there.
    static CMinotaurCell* swapIn(GameLevel& level, const std::string& cellClass) {
        auto* const cell = dynamic_cast<CMinotaurCell*>(level.buildCell(cellClass, "normal", "0"));
        if (cell) {
            potAt(level, 4, 0)->asHostPot()->setContents(cell);
        }
        return cell;
    }
    // Class and shape of each cell of the minotaur's column, from the bottom.
    static std::string monsterColumn(GameLevel& level) {
        std::string text;
        for (int row = 0; row < 5; ++row) {
            text += classAt(level, 4, row) + ":" + pathAt(level, 4, row) + (row < 4 ? " " : "");
        }
        return text;
    }
};

TEST_F(MinotaurCellTest, ChargesUpCrushesThreeCellsAndLeavesRubble) {
    const engine::Ref<GameLevel> level = start("minotaurlevel");
    ASSERT_TRUE(level);
    CMinotaurCell* const cell = minotaurAt(*level, 4, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(monsterColumn(*level), "minotaur:0 normal:03 normal:14 normal:2 rock:03");
    click(*level, 0, 1, 1);
    int warnFrame = -1;
    int chargeFrame = -1;
    int centreFrame = -1;
    int landFrame = -1;
    bool busyWhileCharging = true;
    run(*level, 10.0f, [&](int frame) {
        if (warnFrame < 0 && cell->getCrushTimer() <= 1.0f) {
            warnFrame = frame;
        }
        if (chargeFrame < 0 && cell->isCharging()) {
            chargeFrame = frame;
        }
        if (cell->isCharging()) {
            busyWhileCharging = busyWhileCharging && level->getBusyCells().count(cell) == 1;
            EXPECT_FALSE(cell->canPreview());
        }
        const bool atCentre = cell->getPosition().x == 0.0f && cell->getPosition().y == 0.0f;
        if (centreFrame < 0 && cell->getHost() == potAt(*level, 4, 3) && atCentre) {
            centreFrame = frame;
        }
        if (chargeFrame > 0 && landFrame < 0 && !cell->isCharging()) {
            landFrame = frame;
        }
    });
    EXPECT_EQ(tallies(), 1);
    ASSERT_GT(warnFrame, 0);
    ASSERT_GT(chargeFrame, warnFrame);
    ASSERT_GT(landFrame, centreFrame);
    ASSERT_GT(centreFrame, chargeFrame);
    EXPECT_NEAR((chargeFrame - warnFrame) * kFrame, 1.0f, 1.5f * kFrame);
    EXPECT_NEAR((landFrame - centreFrame) * kFrame, 0.1f, 2.5f * kFrame);
    EXPECT_TRUE(busyWhileCharging);
    EXPECT_FALSE(level->getBusyCells().count(cell));
    EXPECT_EQ(cell->getChargeDirection().index(), 0);
    // Rubble takes the shape of the cell crushed ahead of it; a one-sided shape gives the pool's "14".
    EXPECT_EQ(monsterColumn(*level), "rubble:03 rubble:14 rubble:14 minotaur:0 rock:03");
    EXPECT_TRUE(cell->isIdle());
    std::string sounds;
    for (const auto& sound : m_app.sounds) {
        if (sound.name == "thud" || sound.name == "smash" || sound.name.empty()) {
            sounds += sound.name + ";";
        }
    }
    EXPECT_EQ(sounds, "thud;smash;");
}

TEST_F(MinotaurCellTest, TurnOfTheFirstWarningBySpawnSickness) {
    const struct {
        const char* cellClass;
        bool placedAtStart;
        int firstArmedTurn;
    } cases[] = {
        {"minotaur", false, 1},
        {"sickminotaur", false, 3},
        {"sickminotaur", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cellClass) + (c.placedAtStart ? " placed at start" : ""));
        const engine::Ref<GameLevel> level = start("minotaurlevel");
        ASSERT_TRUE(level);
        CMinotaurCell* const cell = swapIn(*level, c.cellClass);
        ASSERT_NE(cell, nullptr);
        if (c.placedAtStart) {
            cell->onPlacedAtStart();
        }
        int armed = 0;
        for (int turn = 1; turn <= 4 && !armed; ++turn) {
            cell->onTurn();
            if (cell->getCrushTimer() == 1.0f) {
                armed = turn;
            }
        }
        EXPECT_EQ(armed, c.firstArmedTurn);
    }
}

TEST_F(MinotaurCellTest, DirectionWeightsBeforeAndAfterACharge) {
    const engine::Ref<GameLevel> level = start("minotaurlevel");
    ASSERT_TRUE(level);
    CMinotaurCell* const cell = minotaurAt(*level, 4, 0);
    ASSERT_NE(cell, nullptr);
    const auto weights = [&] {
        std::string text;
        for (int d = 0; d < 6; ++d) {
            text += std::to_string(cell->directionWeight(Direction::fromIndex(d))).substr(0, 3) + " ";
        }
        return text;
    };
    // Three crushable cells up to the rock; no pots elsewhere.
    EXPECT_EQ(weights(), "3.0 0.0 0.0 0.0 0.0 0.0 ");
    cell->onTurn();
    run(*level, 3.0f);
    ASSERT_EQ(cell->getHost(), potAt(*level, 4, 3));
    // After charging up: the rock ahead weighs nothing, and the way back keeps 0.1 though three rubble cells lie
    // there; with one direction taking part it is chosen.
    EXPECT_EQ(weights(), "0.0 0.0 0.0 0.1 0.0 0.0 ");
    EXPECT_EQ(cell->chooseChargeDirection().index(), 3);
}

// Charges that cannot leave the first pot land on their first step and crush nothing.
TEST_F(MinotaurCellTest, ChargesThatGoNowhere) {
    const struct {
        const char* what;
        const char* cellClass;
        bool rockAhead;
    } cases[] = {
        {"a rock ahead", "minotaur", true},
        {"no speed", "stuckminotaur", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::Ref<GameLevel> level = start("minotaurlevel");
        ASSERT_TRUE(level);
        CMinotaurCell* const cell = swapIn(*level, c.cellClass);
        ASSERT_NE(cell, nullptr);
        if (c.rockAhead) {
            IGameCell* const rock = level->buildCell("rock", "normal", "03");
            potAt(*level, 4, 1)->asHostPot()->setContents(rock->asPotContents());
        }
        const std::string before = monsterColumn(*level);
        cell->onTurn();
        int chargeFrames = 0;
        run(*level, 2.0f, [&](int) { chargeFrames += cell->isCharging(); });
        EXPECT_GT(chargeFrames, 0);
        EXPECT_LE(chargeFrames, 3);
        EXPECT_TRUE(cell->isIdle());
        EXPECT_EQ(cell->getHost(), potAt(*level, 4, 0));
        EXPECT_EQ(monsterColumn(*level), before);
    }
}

TEST_F(MinotaurCellTest, AnEmptyPotAheadIsEnteredWithoutACrush) {
    const engine::Ref<GameLevel> level = start("minotaurlevel");
    ASSERT_TRUE(level);
    CMinotaurCell* const cell = minotaurAt(*level, 4, 0);
    ASSERT_NE(cell, nullptr);
    const engine::Ref<IPotContents> taken(potAt(*level, 4, 1)->getContents());
    potAt(*level, 4, 1)->asHostPot()->removeContents();
    cell->setState("crushz0rz");
    ASSERT_TRUE(cell->crushingState().crushIntoNext());
    EXPECT_EQ(cell->getHost(), potAt(*level, 4, 1));
    EXPECT_EQ(classAt(*level, 4, 0), "rubble");
    EXPECT_EQ(pathAt(*level, 4, 0), "14");
}

// In the developer debug mode a Ctrl left click arms the minotaur to charge almost at once.
TEST_F(MinotaurCellTest, DebugClick) {
    const engine::Ref<GameLevel> level = start("minotaurlevel");
    ASSERT_TRUE(level);
    CMinotaurCell* const cell = minotaurAt(*level, 4, 0);
    ASSERT_NE(cell, nullptr);
    m_services.debugMode = true;
    potAt(*level, 4, 0)->onClick(0);
    EXPECT_EQ(cell->getCrushTimer(), CMinotaurCell::kDisarmed);
    m_services.ctrl = true;
    potAt(*level, 4, 0)->onClick(0);
    EXPECT_EQ(cell->getCrushTimer(), 0.01f);
    m_services.debugMode = false;
    m_services.ctrl = false;
    run(*level, 0.1f);
    EXPECT_TRUE(cell->isCharging());
}

TEST_F(MinotaurCellTest, TheRubbleClassMustExistAndHostPaths) {
    const struct {
        const char* cellClass;
        const char* error;
    } cases[] = {
        {"lostminotaur", "MINOTAUR CELL CLASS \"lostminotaur\": RUBBLE CELL CLASS \"nowhere\" DOES NOT EXIST"},
        {"flatminotaur", "MINOTAUR CELL CLASS \"flatminotaur\": RUBBLE CELL CLASS \"flat\" CANNOT HOST PATHS"},
    };
    const engine::Ref<GameLevel> level = start("minotaurlevel");
    ASSERT_TRUE(level);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cellClass);
        const std::string error = errorOf([&] { level->buildCell(c.cellClass, "normal", "0"); });
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST_F(MinotaurCellTest, StripOfACharge) {
    const engine::Ref<GameLevel> level = start("minotaurlevel");
    ASSERT_TRUE(level);
    CMinotaurCell* const cell = minotaurAt(*level, 4, 0);
    ASSERT_NE(cell, nullptr);
    beginStrip(220, 240, 6, engine::Vector2<float>(-10.0f, 10.0f));
    snap(*level);
    cell->onTurn();
    run(*level, 0.5f);
    snap(*level); // warning
    run(*level, 0.6f);
    snap(*level); // charging through the first pots
    run(*level, 0.2f);
    snap(*level);
    run(*level, 0.5f);
    snap(*level); // landed; the rubble is in
    run(*level, 1.0f);
    snap(*level);
    expectStrip("minotaur_strip");
}

} // namespace
} // namespace gametest
