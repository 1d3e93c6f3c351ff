// The medusa on a real level: one payout passes a turn; the medusa glares, beams at two cells of the board and
// replaces them by stone cells of the same shapes. A table of the turn it first glares by spawn sickness and of the
// cells a zap takes by "numtozap"; click frenzy cancelling a zap; the replacement it cannot make; the beam's
// geometry; and a golden strip of the zap.
#include "game/board/CMedusaCell.h"
#include "tests/game/level/MonsterLevelFixture.h"
#include "tools/ThemedImage.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gametest {
namespace {

std::string medusaItems() {
    return solidCellClass("medusa",
                          "type='medusa' norotate='true' explicitpathid='0' numtozap='2' spawncell='stone' "
                          "eyefx='beam' righteyepos='8,-10' lefteyepos='-8,-10' destfx='zapped' "
                          "zapsounds='hiss,,crack'",
                          "medusa_cell") +
           solidCellClass("stone", "", "stone_cell") +
           solidCellClass("sickmedusa", "type='medusa' explicitpathid='0' spawnsicknessturns='2' spawncell='stone'",
                          "medusa_cell") +
           solidCellClass("greedymedusa", "type='medusa' explicitpathid='0' numtozap='50' spawncell='stone'",
                          "medusa_cell") +
           solidCellClass("nozapmedusa", "type='medusa' explicitpathid='0' numtozap='0' spawncell='stone'",
                          "medusa_cell") +
           solidCellClass("emptymedusa", "type='medusa' explicitpathid='0' spawncell=''", "medusa_cell") +
           solidCellClass("pathlessmedusa", "type='medusa' explicitpathid='0' spawncell='pathless'", "medusa_cell") +
           solidCellClass("starer", "type='medusa' explicitpathid='0' eyefx='beam' spawncell='stone'", "medusa_cell") +
           solidCellClass("pathless", "canhostpaths='false'", "stone_cell") +
           solidCellClass("flatmedusa", "type='medusa' fxheight='0'", "medusa_cell") +
           "<board name='medusaboard'><potprops size='40,46'/><pathidpool name='default' class='across'/><layout>"
           "<pot pos='0,0' initialcellclass='hub'/><pot pos='0,1' initialcellclass='payer' initialpathid='25'/>"
           "<pot pos='0,2' initialcellclass='hub'/>"
           "<pot pos='2,0' initialcellclass='medusa'/><pot pos='2,1' initialpathid='03'/>"
           "<pot pos='2,2' initialpathid='14'/><pot pos='3,0' initialpathid='025'/><pot pos='3,1' initialpathid='3'/>"
           "</layout></board>"
           "<gamelevel name='medusalevel' baseclass='runlevel' boardid='medusaboard' desiredendpoints='2' "
           "coinstocomplete='1000' specialspawnpoolinterval='1000'/>";
}

class MedusaCellTest : public MonsterLevelFixture {
protected:
    MedusaCellTest() : MonsterLevelFixture(medusaItems()) {}

    CMedusaCell* medusa(GameLevel& level) { return dynamic_cast<CMedusaCell*>(cellAt(level, 2, 0)); }
    // The classes and shapes of the four plain cells beside the medusa.
    std::map<std::string, std::string> plainCells(GameLevel& level) {
        std::map<std::string, std::string> cells;
        for (const auto& [column, row] : {std::pair{2, 1}, {2, 2}, {3, 0}, {3, 1}}) {
            cells[std::to_string(column) + "," + std::to_string(row)] =
                classAt(level, column, row) + ":" + pathAt(level, column, row);
        }
        return cells;
    }
    // A medusa of the class put in the place of the one on the board, as if spawned there.
    CMedusaCell* swapIn(GameLevel& level, const std::string& cellClass) {
        IGameCell* const made = level.buildCell(cellClass, "normal", "default");
        auto* const cell = dynamic_cast<CMedusaCell*>(made);
        if (cell) {
            potAt(level, 2, 0)->asHostPot()->setContents(cell);
        }
        return cell;
    }
};

TEST_F(MedusaCellTest, ZapsTwoCellsAndReplacesThemWithStone) {
    const engine::Ref<GameLevel> level = start("medusalevel");
    ASSERT_TRUE(level);
    CMedusaCell* const cell = medusa(*level);
    ASSERT_NE(cell, nullptr);
    const std::map<std::string, std::string> before = plainCells(*level);
    click(*level, 0, 1, 1);
    int glareFrame = -1;
    int beamFrame = -1;
    int doneFrame = -1;
    size_t targets = 0;
    bool busyWhileZapping = true;
    run(*level, 10.0f, [&](int frame) {
        if (glareFrame < 0 && cell->getGlareTimer() > 0.0f) {
            glareFrame = frame;
        }
        if (cell->getGlareTimer() > 0.0f || cell->getBeamTimer() > 0.0f) {
            busyWhileZapping = busyWhileZapping && level->getBusyCells().count(cell) == 1;
        }
        if (beamFrame < 0 && cell->getBeamTimer() > 0.0f) {
            beamFrame = frame;
            targets = cell->getTargets().size();
            for (const auto& [pot, target] : cell->getTargets()) {
                EXPECT_TRUE(target->leftBeam && target->rightBeam);
                IGameCell* const zapped = pot->getContents()->asGameCell();
                EXPECT_FALSE(zapped->isIdle());
                EXPECT_FALSE(zapped->canPreview());
            }
        }
        if (beamFrame > 0 && doneFrame < 0 && cell->getBeamTimer() <= 0.0f) {
            doneFrame = frame;
        }
    });
    EXPECT_EQ(tallies(), 1);
    ASSERT_GT(glareFrame, 0);
    ASSERT_GT(beamFrame, glareFrame);
    ASSERT_GT(doneFrame, beamFrame);
    EXPECT_NEAR((beamFrame - glareFrame) * kFrame, 0.55f, 1.5f * kFrame);
    EXPECT_NEAR((doneFrame - beamFrame) * kFrame, 0.3f, 1.5f * kFrame);
    EXPECT_EQ(targets, 2u);
    EXPECT_TRUE(cell->getTargets().empty());
    EXPECT_TRUE(busyWhileZapping);
    EXPECT_FALSE(level->getBusyCells().count(cell));

    // Two of the plain cells are stone now, each with the shape of the cell it replaced; the rest are as they were.
    const std::map<std::string, std::string> after = plainCells(*level);
    int stones = 0;
    for (const auto& [place, was] : before) {
        const std::string now = after.at(place);
        if (now.rfind("stone:", 0) == 0) {
            ++stones;
            EXPECT_EQ(now.substr(6), was.substr(was.find(':') + 1)) << place;
        } else {
            EXPECT_EQ(now, was) << place;
        }
    }
    EXPECT_EQ(stones, 2);
    int destEvents = 0;
    for (const auto& [name, position] : m_services.firedEvents) {
        destEvents += name == "zapped";
    }
    EXPECT_EQ(destEvents, 2);
    // The empty entry of the sound list is dropped.
    std::string sounds;
    for (const auto& sound : m_app.sounds) {
        if (sound.name == "hiss" || sound.name == "crack" || sound.name.empty()) {
            sounds += sound.name + ";";
        }
    }
    EXPECT_EQ(sounds, "hiss;crack;");
}

// The turn a spawned medusa first glares, and how many cells one zap takes of the four plain ones.
TEST_F(MedusaCellTest, TurnsToTheGlareAndCellsPerZap) {
    const struct {
        const char* cellClass;
        bool placedAtStart;
        int firstGlareTurn;
        size_t zapped;
    } cases[] = {
        {"medusa", false, 1, 2},       // no sickness: the first turn
        {"sickmedusa", false, 3, 1},   // two turns of sickness
        {"sickmedusa", true, 1, 1},    // placed with the board: the first turn
        {"greedymedusa", false, 1, 4}, // more asked than there are: every plain cell once
        {"nozapmedusa", false, 1, 0},  // none asked: the glare stays on, nothing is zapped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cellClass) + (c.placedAtStart ? " placed at start" : ""));
        const engine::Ref<GameLevel> level = start("medusalevel");
        ASSERT_TRUE(level);
        CMedusaCell* const cell = swapIn(*level, c.cellClass);
        ASSERT_NE(cell, nullptr);
        if (c.placedAtStart) {
            cell->onPlacedAtStart();
        }
        int glareTurn = 0;
        for (int turn = 1; turn <= 4 && !glareTurn; ++turn) {
            cell->onTurn();
            if (cell->getGlareTimer() > 0.0f) {
                glareTurn = turn;
            }
        }
        EXPECT_EQ(glareTurn, c.firstGlareTurn);
        size_t zapped = 0;
        for (int frame = 0; frame < 120 && cell->getBeamTimer() <= 0.0f; ++frame) {
            level->update(kFrame);
        }
        zapped = cell->getTargets().size();
        EXPECT_EQ(zapped, c.zapped);
    }
}

TEST_F(MedusaCellTest, ClickFrenzyCancelsTheZapAndGivesTheTargetsBack) {
    const engine::Ref<GameLevel> level = start("medusalevel");
    ASSERT_TRUE(level);
    CMedusaCell* const cell = medusa(*level);
    ASSERT_NE(cell, nullptr);
    cell->onTurn();
    for (int frame = 0; frame < 120 && cell->getBeamTimer() <= 0.0f; ++frame) {
        level->update(kFrame);
    }
    ASSERT_EQ(cell->getTargets().size(), 2u);
    std::vector<IGameCell*> zapped;
    std::vector<engine::Ref<engine::Component>> beams;
    for (const auto& [pot, target] : cell->getTargets()) {
        zapped.push_back(pot->getContents()->asGameCell());
        beams.push_back(target->leftBeam);
        beams.push_back(target->rightBeam);
    }
    ASSERT_TRUE(level->getBusyCells().count(cell));
    cell->cancelZap();
    EXPECT_TRUE(cell->getTargets().empty());
    EXPECT_EQ(cell->getGlareTimer(), 0.0f);
    EXPECT_EQ(cell->getBeamTimer(), 0.0f);
    EXPECT_FALSE(level->getBusyCells().count(cell));
    for (IGameCell* target : zapped) {
        EXPECT_TRUE(target->isIdle());
    }
    for (const auto& beam : beams) {
        EXPECT_EQ(beam->getOwnFlags() & engine::kFlagRemovePending, engine::kFlagRemovePending);
    }
    // Nothing is replaced later: the beam phase is over.
    run(*level, 1.0f);
    for (const auto& [column, row] : {std::pair{2, 1}, {2, 2}, {3, 0}, {3, 1}}) {
        EXPECT_NE(classAt(*level, column, row), "stone");
    }
}

TEST_F(MedusaCellTest, ACondemnedMedusaFinishesItsTargetsFirst) {
    const engine::Ref<GameLevel> level = start("medusalevel");
    ASSERT_TRUE(level);
    const engine::Ref<CMedusaCell> cell(medusa(*level));
    ASSERT_TRUE(cell);
    cell->onTurn();
    for (int frame = 0; frame < 120 && cell->getBeamTimer() <= 0.0f; ++frame) {
        level->update(kFrame);
    }
    ASSERT_EQ(cell->getTargets().size(), 2u);
    std::vector<IPot*> pots;
    for (const auto& [pot, target] : cell->getTargets()) {
        pots.push_back(pot);
    }
    cell->condemn();
    for (IPot* pot : pots) {
        EXPECT_EQ(pot->getContents()->asGameCell()->getClassName(), "stone");
    }
    EXPECT_EQ(potAt(*level, 2, 0)->getContents(), nullptr);
    EXPECT_FALSE(level->getBusyCells().count(cell.get()));
    // Its update while it fades out does nothing more.
    cell->update(1.0f);
    EXPECT_FALSE(level->getBusyCells().count(cell.get()));
}

// In the developer debug mode a Ctrl left click makes an idle medusa zap at once; anything else is a normal click.
TEST_F(MedusaCellTest, DebugClick) {
    const struct {
        bool debug, ctrl;
        int button;
        bool zapsNow;
    } cases[] = {{true, true, 0, true}, {true, false, 0, false}, {false, true, 0, false}, {true, true, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.debug) + std::to_string(c.ctrl) + std::to_string(c.button));
        const engine::Ref<GameLevel> level = start("medusalevel");
        ASSERT_TRUE(level);
        // A debug right click crushes the cell.
        const engine::Ref<CMedusaCell> cell(medusa(*level));
        ASSERT_TRUE(cell);
        m_services.debugMode = c.debug;
        m_services.ctrl = c.ctrl;
        potAt(*level, 2, 0)->onClick(c.button);
        EXPECT_EQ(cell->getGlareTimer() > 0.0f, c.zapsNow);
        m_services.debugMode = false;
        m_services.ctrl = false;
    }
}

TEST_F(MedusaCellTest, AReplacementItCannotMakeLeavesTheTargetInPlay) {
    for (const char* cellClass : {"emptymedusa", "pathlessmedusa"}) {
        SCOPED_TRACE(cellClass);
        const engine::Ref<GameLevel> level = start("medusalevel");
        ASSERT_TRUE(level);
        CMedusaCell* const cell = swapIn(*level, cellClass);
        ASSERT_NE(cell, nullptr);
        const std::map<std::string, std::string> before = plainCells(*level);
        cell->onTurn();
        run(*level, 1.5f);
        EXPECT_EQ(plainCells(*level), before);
        for (const auto& [column, row] : {std::pair{2, 1}, {2, 2}, {3, 0}, {3, 1}}) {
            EXPECT_TRUE(cellAt(*level, column, row)->isIdle());
        }
        EXPECT_FALSE(level->getBusyCells().count(cell));
    }
}

TEST_F(MedusaCellTest, BeamGeometryAndBadBeamHeight) {
    const engine::Ref<GameLevel> level = start("medusalevel");
    ASSERT_TRUE(level);
    CMedusaCell* const cell = medusa(*level);
    ASSERT_NE(cell, nullptr);
    const engine::Vector2<float> home = cell->getScenePosition();
    const struct { int column, row; } aims[] = {{2, 2}, {3, 0}, {2, 0}};
    for (const auto& aim : aims) {
        SCOPED_TRACE(std::to_string(aim.column) + "," + std::to_string(aim.row));
        CMedusaCell::Target target;
        target.pot = potAt(*level, aim.column, aim.row);
        cell->createEyeBeam(true, target);
        ASSERT_TRUE(target.rightBeam);
        const engine::Vector2<float> to = target.pot->asObject()->getScenePosition();
        const engine::Vector2<float> d = home + engine::Vector2<float>(8.0f, -10.0f) - to;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        const float expected = std::atan2(d.x, -d.y);
        EXPECT_NEAR(target.rightBeam->rotation, expected, 1e-5f);
        EXPECT_NEAR(target.rightBeam->getScale().y, length / 100.0f, 1e-5f);
        EXPECT_NEAR(target.rightBeam->getScale().x, 1.0f + 0.5f * (length / 100.0f - 1.0f), 1e-5f);
        EXPECT_EQ(target.rightBeam->getPosition().x, to.x);
        EXPECT_EQ(target.rightBeam->getPosition().y, to.y);
    }
    {
        SCOPED_TRACE("an eye on its target stands up at scale 1");
        CMedusaCell* const starer = swapIn(*level, "starer");
        ASSERT_NE(starer, nullptr);
        CMedusaCell::Target target;
        target.pot = potAt(*level, 2, 0);
        starer->createEyeBeam(false, target);
        ASSERT_TRUE(target.leftBeam);
        EXPECT_EQ(target.leftBeam->rotation, 0.0f);
        EXPECT_EQ(target.leftBeam->getScale().x, 1.0f);
        EXPECT_EQ(target.leftBeam->getScale().y, 1.0f);
    }
    const std::string error = errorOf([&] { level->buildCell("flatmedusa", "normal", "default"); });
    EXPECT_NE(error.find("MEDUSA CELL CLASS \"flatmedusa\": fxheight 0 MUST BE A NUMBER ABOVE 0"), std::string::npos)
        << error;
}

TEST_F(MedusaCellTest, StripOfAZap) {
    const engine::Ref<GameLevel> level = start("medusalevel");
    ASSERT_TRUE(level);
    CMedusaCell* const cell = medusa(*level);
    ASSERT_NE(cell, nullptr);
    beginStrip(180, 170, 5, engine::Vector2<float>(-10.0f, -80.0f));
    snap(*level);
    cell->onTurn();
    run(*level, 0.3f);
    snap(*level); // glaring
    run(*level, 0.3f);
    // The fake effect screens are empty; a picture as long as "fxheight", pointing up from the origin, shows them.
    // The targets are kept in the order of their pots' addresses, so their beams are put on top of each other in
    // board order: where beams cross, the picture does not hang on where the pots were allocated.
    std::map<std::pair<int, int>, const CMedusaCell::Target*> byPlace;
    for (const auto& [pot, target] : cell->getTargets()) {
        const engine::Vector2<int>* const place = pot->getGridPosition();
        ASSERT_NE(place, nullptr);
        byPlace[{place->x, place->y}] = target.get();
    }
    for (const auto& [place, target] : byPlace) {
        for (const auto& beam : {target->leftBeam, target->rightBeam}) {
            auto* const effect = dynamic_cast<engine::Container*>(beam.get());
            ASSERT_NE(effect, nullptr);
            const engine::Ref<engine::Component> picture(new ThemedImage("beam"));
            picture->setPosition(0.0f, -50.0f);
            effect->addChild(picture.get());
            if (engine::Container* const layer = effect->getParent()) {
                const engine::Ref<engine::Component> held(effect);
                layer->removeChild(effect);
                layer->addChild(effect);
            }
        }
    }
    snap(*level); // beaming
    run(*level, 0.4f);
    snap(*level); // replaced, fading in
    run(*level, 1.5f);
    snap(*level);
    expectStrip("medusa_strip");
}

} // namespace
} // namespace gametest
