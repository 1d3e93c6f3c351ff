// A long seeded run of a board holding every special cell at once, with random clicks of both buttons, through the
// real level. Under the sanitizers of the debug build it must end without a report, and the level's books on its
// cells must agree with the board.
#include "game/board/CKrakenCell.h"
#include "game/board/CMedusaCell.h"
#include "game/board/CMinotaurCell.h"
#include "game/board/IPot.h"
#include "game/hud/PathLengthMeter.h"
#include "tests/game/level/TricksterCellFixture.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace gametest {
namespace {

class AllTrickstersRunTest : public TricksterCellFixture {
protected:
    // The level's sets of cells are subsets of its cells, and every settled cell in a pot is one of them.
    static void expectBooksAgree(GameLevel& level) {
        const std::set<IGameCell*>& all = level.getAllCells();
        const std::pair<const char*, const std::set<IGameCell*>*> subsets[] = {
            {"busy", &level.getBusyCells()},
            {"energy", &level.getEnergyCells()},
            {"destructible", &level.getDestructibleCells()},
            {"time", &level.getTimeCells()},
        };
        for (const auto& [name, cells] : subsets) {
            for (IGameCell* cell : *cells) {
                EXPECT_EQ(all.count(cell), 1u) << name << " holds a cell the level does not";
            }
        }
        std::set<IGameCell*> inPots;
        for (IPot* pot : level.getBoard()->getPots()) {
            IPotContents* const contents = pot ? pot->getContents() : nullptr;
            IGameCell* const cell = contents ? contents->asGameCell() : nullptr;
            if (cell) {
                inPots.insert(cell);
            }
            if (cell && cell->isIdle() && !contents->isFalling()) {
                EXPECT_EQ(all.count(cell), 1u) << cell->getDebugName() << " sits idle in its pot unknown to the level";
            }
        }
        for (IGameCell* cell : all) {
            EXPECT_EQ(inPots.count(cell), 1u) << "the level keeps a cell that no pot holds";
        }
    }
};

TEST_F(AllTrickstersRunTest, ThousandsOfFramesOfRandomClicksKeepTheBooksStraight) {
    const engine::Ref<GameLevel> level = start("everythinglevel");
    ASSERT_TRUE(level);
    engine::srand(45);
    const int columns = level->getBoard()->getColumnCount();
    const int rows = level->getBoard()->getRowCount();
    int clicks = 0;
    bool krakenAte = false, medusaZapped = false, minotaurCharged = false;
    for (int frame = 0; frame < 6000 && !level->isDone(); ++frame) {
        // About one click in six frames, on any pot, either button.
        if (engine::rand() % 6 == 0) {
            const int column = engine::rand() % columns;
            const int row = engine::rand() % rows;
            if (potAt(*level, column, row)) {
                click(*level, column, row, engine::rand() % 2);
                ++clicks;
            }
        }
        level->update(kFrame);
        for (IPot* pot : level->getBoard()->getPots()) {
            IPotContents* const contents = pot ? pot->getContents() : nullptr;
            if (auto* const kraken = dynamic_cast<CKrakenCell*>(contents)) {
                krakenAte = krakenAte || !kraken->getSuckedCoins().empty();
            } else if (auto* const medusa = dynamic_cast<CMedusaCell*>(contents)) {
                medusaZapped = medusaZapped || !medusa->getTargets().empty();
            } else if (auto* const minotaur = dynamic_cast<CMinotaurCell*>(contents)) {
                minotaurCharged = minotaurCharged || minotaur->getChargeDirection().isValid();
            }
        }
    }
    // Every monster had its turn at least once.
    EXPECT_TRUE(krakenAte);
    EXPECT_TRUE(medusaZapped);
    EXPECT_TRUE(minotaurCharged);
    EXPECT_GT(clicks, 600);
    EXPECT_GE(turns(*level), 3);
    expectBooksAgree(*level);
    // The meter's singing cells are live cells of the level.
    if (PathLengthMeter* const meter = level->getMeter()) {
        EXPECT_LE(meter->getSingingCount(), level->getAllCells().size());
    }
}

} // namespace
} // namespace gametest
