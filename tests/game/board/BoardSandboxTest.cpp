// Hand-wired pots holding real cells of the fixture classes on the fake level, drawn frame by frame through the
// software renderer: a click that turns a cell, a source pot feeding a cell that falls into place, a crush that
// fades in its replacement, and the level-done wave spreading over a small hexagonal board.
#include "data/DataAccess.h"
#include "data/Direction.h"
#include "data/classes/BoardClasses.h"
#include "data/classes/CellClass.h"
#include "dxdriver/EngineSurface.h"
#include "engine/Container.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "game/board/CBaseCell.h"
#include "game/board/CDeadPot.h"
#include "game/board/CNormalPot.h"
#include "game/board/Gameboard.h"
#include "tests/game/board/TesterCellFixture.h"
#include "tests/support/HeadlessRender.h"
#include "tests/support/game/FakeGameLevel.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const engine::Color kBackground{0.1f, 0.1f, 0.15f, 1.0f};

class BoardSandboxTest : public gametest::TesterCellFixture {
protected:
    BoardSandboxTest() {
        engine::srand(11);
        // Switch targets look their display names up through the data access, here an empty one.
        m_engine.addFile("config/datasets.xml", "<velmarisdata/>");
        m_board->setLevel(&m_level);
        for (auto& layer : m_layers) {
            layer = new engine::Container("layer");
            m_root->addChild(layer.get());
        }
        // The level makes cells of the fixture classes; the level-done class is the "done" one.
        m_level.cellMaker = [this](const testsupport::FakeGameLevel::CellRequest& request) -> IGameCell* {
            CellClass* const cls = cellClass(request.cellClass == "cellonleveldone" ? "done" : request.cellClass);
            return cls ? new CBaseCell(cls) : nullptr;
        };
    }

    ~BoardSandboxTest() override { DataAccess::resetInstance(); }

    // A pot of the class at (x, y) of a frame, its five layers hung into the scene's.
    template <typename Pot>
    Pot* addPot(const PotClass& potClass, float x, float y) {
        engine::Ref<Pot> pot(new Pot(potClass));
        pot->setBoard(m_board.get());
        for (unsigned i = 0; i < 5; ++i) {
            m_layers[i]->addChild(pot->getLayerContainer(i));
        }
        pot->setPosition(engine::Vector2<float>(x, y));
        m_pots.emplace_back(pot.get());
        return pot.get();
    }
    static CBaseCell* fill(CNormalPot* pot, CellClass* cls) {
        const engine::Ref<CBaseCell> cell(new CBaseCell(cls));
        pot->setContents(cell.get());
        return cell.get();
    }
    void update(float dt) {
        for (const auto& pot : m_pots) {
            pot->update(dt);
        }
    }
    void beginStrip(int width, int height, int frames) {
        m_frameWidth = width;
        m_strip = testsupport::blankSurface(width * frames, height, kBackground);
    }
    void snap() {
        m_root->setPosition(static_cast<float>(m_frame++ * m_frameWidth), 0.0f);
        testsupport::renderTree(m_root.get(), m_strip.get());
        m_root->setPosition(0.0f, 0.0f);
    }
    void expectStrip(const std::string& name) {
        const testsupport::GoldenResult result =
            testsupport::compareWithGolden(*m_strip, QUILLAMOOR_FIXTURES "/game/" + name + ".png", ".", name);
        EXPECT_TRUE(result.same) << result.message;
    }

    testsupport::FakeGameLevel m_level;
    engine::Ref<Gameboard> m_board{new Gameboard()};
    PotClass m_potClass;
    std::vector<engine::Ref<CPotBase>> m_pots;
    engine::Ref<engine::Container> m_root{new engine::Container("board")};
    engine::Ref<engine::Container> m_layers[5];
    engine::Ref<dxdriver::EngineSurface> m_strip;
    int m_frameWidth = 0;
    int m_frame = 0;
};

TEST_F(BoardSandboxTest, AClickTurnsTheCell) {
    ASSERT_NE(m_class, nullptr);
    CNormalPot* const pot = addPot<CNormalPot>(m_potClass, 24.0f, 24.0f);
    CBaseCell* const cell = fill(pot, m_class);
    beginStrip(48, 48, 5);
    snap();
    pot->onClick(0);
    ASSERT_TRUE(cell->getCurrentState()->isRotating());
    // A sixth of a turn at the class's full turn a second: four frames of 1/24 s.
    for (int i = 0; i < 4; ++i) {
        update(1.0f / 24.0f);
        snap();
    }
    EXPECT_TRUE(cell->isInIdleState());
    EXPECT_EQ(cell->getDirection()->index(), 5);
    expectStrip("sandbox_turn");
}

TEST_F(BoardSandboxTest, ASourcePotFeedsACellThatFallsIntoPlace) {
    ASSERT_NE(m_class, nullptr);
    PotClass sourceClass;
    sourceClass.spawningPool = "pool";
    engine::Ref<testsupport::FakeSpawningPool> pool(new testsupport::FakeSpawningPool());
    pool->maker = [this]() -> IGameCell* { return new CBaseCell(m_class); };
    m_level.pools["pool"] = pool;
    CDeadPot* const source = addPot<CDeadPot>(sourceClass, 24.0f, 24.0f);
    CNormalPot* const target = addPot<CNormalPot>(m_potClass, 24.0f, 72.0f);
    source->setNeighbour2(Direction::fromIndex(3), target);
    beginStrip(48, 96, 6);
    update(0.0f);
    auto* const cell = dynamic_cast<CBaseCell*>(target->getContents());
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->isFalling());
    EXPECT_EQ(cell->getPosition().y, -48.0f);
    snap();
    for (int i = 0; i < 5; ++i) {
        update(1.0f / 15.0f);
        snap();
    }
    EXPECT_TRUE(cell->isInIdleState());
    EXPECT_EQ(cell->getPosition().y, 0.0f);
    EXPECT_EQ(target->getContents(), cell);
    // The full pot below takes no second cell.
    EXPECT_EQ(pool->draws.size(), 1u);
    expectStrip("sandbox_fall");
}

TEST_F(BoardSandboxTest, ACrushFadesInTheReplacement) {
    ASSERT_NE(m_class, nullptr);
    CNormalPot* const pot = addPot<CNormalPot>(m_potClass, 24.0f, 24.0f);
    const engine::Ref<CBaseCell> old(fill(pot, m_class));
    old->setSwitchTarget("replacement", "normal", "default");
    beginStrip(48, 48, 4);
    snap();
    old->crush();
    auto* const fresh = dynamic_cast<CBaseCell*>(pot->getContents());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getCellClass()->name, "replacement");
    EXPECT_TRUE(fresh->isFadeSwitching());
    EXPECT_TRUE(old->getCurrentState()->isCondemned());
    // The old cell shows until the first update; the crush's switch is at once.
    snap();
    update(1.0f / 30.0f);
    snap();
    EXPECT_TRUE(fresh->isInIdleState());
    EXPECT_EQ(fresh->getOldContents(), nullptr);
    pot->onClick(1);
    update(1.0f / 12.0f);
    update(1.0f / 12.0f);
    snap();
    EXPECT_EQ(fresh->getDirection()->index(), 1);
    expectStrip("sandbox_crush");
}

TEST_F(BoardSandboxTest, TheLevelDoneWaveCoversTheBoardOnce) {
    ASSERT_NE(m_class, nullptr);
    constexpr float kSpacing = 44.0f;
    const engine::Vector2<float> centre(58.0f, 64.0f);
    std::vector<engine::Vector2<float>> places{centre};
    for (int side = 0; side < Direction::kCount; ++side) {
        const engine::Vector2<float> unit = Direction::fromIndex(side).toVector();
        places.emplace_back(centre.x + unit.x * kSpacing, centre.y + unit.y * kSpacing);
    }
    std::vector<CNormalPot*> pots;
    for (const auto& place : places) {
        pots.push_back(addPot<CNormalPot>(m_potClass, place.x, place.y));
        fill(pots.back(), m_class);
    }
    // Every pair one spacing apart are neighbours in the direction from one to the other.
    for (size_t a = 0; a < pots.size(); ++a) {
        for (size_t b = 0; b < pots.size(); ++b) {
            for (int side = 0; side < Direction::kCount; ++side) {
                const engine::Vector2<float> unit = Direction::fromIndex(side).toVector();
                if (std::hypot(places[a].x + unit.x * kSpacing - places[b].x,
                               places[a].y + unit.y * kSpacing - places[b].y) < 1.0f) {
                    pots[a]->setNeighbour(Direction::fromIndex(side), pots[b]);
                }
            }
        }
    }
    std::map<CNormalPot*, std::set<IPotContents*>> held;
    const auto record = [&] {
        for (CNormalPot* pot : pots) {
            held[pot].insert(pot->getContents());
        }
    };
    record();
    beginStrip(116, 128, 6);
    dynamic_cast<CBaseCell*>(pots[0]->getContents())->onLevelDone(0.1f, 2.0f);
    record();
    snap();
    for (int frame = 1; frame <= 15; ++frame) {
        update(0.1f);
        record();
        if (frame <= 4 || frame == 15) {
            snap();
        }
    }
    for (CNormalPot* pot : pots) {
        auto* const cell = dynamic_cast<CBaseCell*>(pot->getContents());
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getCellClass()->name, "done");
        EXPECT_TRUE(cell->isInIdleState());
        // Locked once switched: a wave coming back leaves the cell in place.
        EXPECT_TRUE(cell->refusesSwitch());
        EXPECT_EQ(held[pot].size(), 2u);
    }
    expectStrip("sandbox_leveldone");
}

} // namespace
