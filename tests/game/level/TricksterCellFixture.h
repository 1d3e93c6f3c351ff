// The trickster cells' level tests' fixture: the level fixture with the content of config/tricksters.xml, the real
// unlock processor, sparkle and rewards, frames of 1/60 s, clicks on a pot of the running level, and a strip of
// frames of the board drawn by the headless renderer for a golden picture.
#pragma once

#include "dxdriver/EngineSurface.h"
#include "engine/Container.h"
#include "game/board/CNormalPot.h"
#include "game/board/Gameboard.h"
#include "game/board/ICellPathSegment.h"
#include "game/board/IPot.h"
#include "game/level/CreateReward.h"
#include "game/level/UnlockProcessor.h"
#include "tests/game/level/GameLevelFixture.h"
#include "tests/support/HeadlessRender.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace gametest {

inline std::string tricksterItems() {
    const std::string text = testsupport::readFile(QUILLAMOOR_FIXTURES "/board/config/tricksters.xml");
    const size_t open = text.find("<velmarisdata>");
    const size_t close = text.rfind("</velmarisdata>");
    return text.substr(open + 14, close - open - 14);
}

class TricksterCellFixture : public GameLevelFixture {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    // Further items a test's content adds to the trickster items.
    explicit TricksterCellFixture(const std::string& extraItems = std::string())
        : GameLevelFixture(tricksterItems() + extraItems) {
        UnlockProcessor::registerFactory();
        registerRewardFactories();
        m_services.rewardMaker = [](const std::string& name) { return createReward(name); };
    }

    // The level of that item, run until play begins.
    engine::Ref<GameLevel> start(const std::string& name) {
        engine::Ref<GameLevel> level = make(name);
        for (int frame = 0; level && level->getCurrentState() != &level->playState && frame < 600; ++frame) {
            level->update(kFrame);
        }
        return level;
    }
    // A cell of the class put into a pot of the fake level's fixture board (built on first use), so it has the
    // fake level; kept for the test's life.
    template <class Cell = CBaseCell>
    Cell* placed(const std::string& cellClass, int column, int row) {
        if (!m_driver.getBoard()) {
            m_driver.build("fixture");
        }
        CPathedCell* const cell = makeCell(cellClass);
        auto* const pot = dynamic_cast<CNormalPot*>(m_driver.getBoard()->getPot(column, row));
        if (!cell || !pot) {
            return nullptr;
        }
        pot->setContents(cell);
        return dynamic_cast<Cell*>(cell);
    }
    static IPot* potAt(GameLevel& level, int column, int row) { return level.getBoard()->getPot(column, row); }
    template <class Cell = CBaseCell>
    static Cell* cellAt(GameLevel& level, int column, int row) {
        IPot* const pot = potAt(level, column, row);
        return pot ? dynamic_cast<Cell*>(pot->getContents()) : nullptr;
    }
    // A mouse click on the pot through the level, as the chapter passes it.
    static void click(GameLevel& level, int column, int row, int button) {
        const engine::Vector2<float> origin = level.getBoard()->getScenePosition();
        const engine::Vector2<float> local = potAt(level, column, row)->asObject()->getPosition();
        level.onMouseDown(engine::Vector2<int>(static_cast<int>(std::floor(origin.x) + local.x),
                                               static_cast<int>(std::floor(origin.y) + local.y)),
                          button);
    }
    // Runs whole frames for the time (or until the level is done); the number of turns (payouts) they held.
    int runFor(GameLevel& level, float seconds) {
        const int before = turns(level);
        for (int frame = 0; frame < static_cast<int>(std::lround(seconds * 60.0f)) && !level.isDone(); ++frame) {
            level.update(kFrame);
        }
        return turns(level) - before;
    }
    // Runs frames until the level has paid out that many more times; false when 60 s pass first.
    bool runTurns(GameLevel& level, int count) {
        const int target = turns(level) + count;
        for (int frame = 0; frame < 3600 && turns(level) < target; ++frame) {
            level.update(kFrame);
        }
        return turns(level) >= target;
    }
    // Turns the cell at (column, row) to "03" with right clicks, each turn run out, then runs until the payout;
    // false when it does not come within 60 s.
    bool payThrough(GameLevel& level, int column, int row) {
        for (int i = 0; i < 6 && pathAt(level, column, row) != "03"; ++i) {
            click(level, column, row, 1);
            runFor(level, 0.25f);
        }
        return runTurns(level, 1);
    }
    static std::string pathAt(GameLevel& level, int column, int row) {
        CPathedCell* const cell = cellAt<CPathedCell>(level, column, row);
        return cell && cell->getSegment() ? cell->getSegment()->getPathId().getDigits() : "-";
    }
    static int turns(GameLevel& level) { return level.getChestTapCount(); }

    // A strip of frames of the board's layers, each frame width x height with the board's origin at (x, y).
    void beginStrip(int width, int height, int frames, float x, float y) {
        m_frameWidth = width;
        m_origin = engine::Vector2<float>(x, y);
        m_strip = testsupport::blankSurface(width * frames, height, engine::Color{0.1f, 0.1f, 0.15f, 1.0f});
        m_frameCount = 0;
    }
    void snap(GameLevel& level) {
        Gameboard* const board = level.getBoard();
        for (unsigned i = 0; i < 6; ++i) {
            engine::Container* const layer = board->getLayerContainer(i);
            if (!layer) {
                continue;
            }
            const engine::Vector2<float> kept = layer->getPosition();
            layer->setPosition(m_origin.x + static_cast<float>(m_frameCount * m_frameWidth), m_origin.y);
            testsupport::renderTree(layer, m_strip.get());
            layer->setPosition(kept.x, kept.y);
        }
        ++m_frameCount;
    }
    void expectStrip(const std::string& name) {
        const testsupport::GoldenResult result =
            testsupport::compareWithGolden(*m_strip, QUILLAMOOR_FIXTURES "/game/" + name + ".png", ".", name);
        EXPECT_TRUE(result.same) << result.message;
    }

    engine::Ref<dxdriver::EngineSurface> m_strip;
    engine::Vector2<float> m_origin{0.0f, 0.0f};
    int m_frameWidth = 0;
    int m_frameCount = 0;
};

} // namespace gametest
