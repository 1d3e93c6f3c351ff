// One click pays: a real level on a column of three pots (energy cells at both ends around a cell that pays 5 points
// and one coin) with the real unlock processor, sparkle, cell reward and reward action, run at 1/60 s a frame with
// every random range fixed. The fake HUD's scale counts every coin thrown as flying, and the fake game manager
// credits a fired event's value to the score, as the manager's own event look-up does; a twin runs the same click
// through the game's own manager, with a tally event and without one, so the score checked there is the one the game
// keeps.
#include "data/DataAccess.h"
#include "data/PathId.h"
#include "game/board/CPathedCell.h"
#include "game/board/Gameboard.h"
#include "game/board/IEnergyCell.h"
#include "game/board/IPot.h"
#include "game/board/PathEndpointImage.h"
#include "game/level/CreateReward.h"
#include "game/level/UnlockProcessor.h"
#include "game/level/VelmarisScoringEvent.h"
#include "game/progression/VelmarisGameMgr.h"
#include "tests/game/level/GameLevelFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace gametest {
namespace {

constexpr float kPayoutFrame = 1.0f / 60.0f;

// The column again, its ends lighting it with a class that draws connections at the joints.
std::string litColumnItems() {
    std::string lit;
    for (int d = 0; d < 6; ++d) {
        const std::string side = std::to_string(d);
        lit += "<endpoint direction='" + side + "' image='end_red" + side + "'/><connection direction='" + side +
               "' image='end_red" + side + "'/>";
    }
    return "<pathimageclass name='previewlit' overlaypriority='10' energizecolour='red' energizerank='1'>" + lit +
           "</pathimageclass>"
           "<pathclass name='litenergizer' type='energizer' pathimageclass='plain' "
           "energizingpathimageclass='previewlit' constenergizerank='1'/>"
           "<cellclass name='lithub' baseclass='hub' explicitpathclass='litenergizer'/>"
           "<board name='litcolumn'><potprops size='40,46'/><pathidpool name='default' class='straight'/><layout>"
           "<pot pos='0,0' initialcellclass='lithub'/><pot pos='0,1' initialcellclass='payer' initialpathid='25'/>"
           "<pot pos='0,2' initialcellclass='lithub'/></layout></board>"
           "<gamelevel name='litlevel' baseclass='paylevel' boardid='litcolumn'/>";
}

std::string payoutItems() {
    std::string sparkleEnds;
    for (int d = 0; d < 6; ++d) {
        sparkleEnds += "<endpoint direction='" + std::to_string(d) + "' image='end_red" + std::to_string(d) + "'/>";
    }
    return "<pathimageclass name='sparkle' overlaypriority='10' energizecolour='red' energizerank='1'>" + sparkleEnds +
           "</pathimageclass>"
           "<cellclass name='hub' baseclass='red0' explicitpathid='012345' unlockprocessor='payout' "
           "indestructable='true'/>"
           "<cellclass name='bluehub' baseclass='blue2' explicitpathid='012345' unlockprocessor='payout' "
           "indestructable='true'/>"
           "<cellclass name='payer' baseclass='normal' switchtoonpop='normal'>"
           "<energizemap><energizeparms reward='pay5'/></energizemap></cellclass>"
           "<cellreward name='pay5'><giveactions><action action='popcoin' value='1' points='5'/></giveactions>"
           "</cellreward>"
           "<unlockprocessor name='payout' tallysplat='tally'>"
           "<sparkles><sparkle delay='0' speed='100'/></sparkles></unlockprocessor>"
           "<pathidpoolclass name='straight'><item pathid='03'/></pathidpoolclass>"
           "<board name='column'><potprops size='40,46'/><pathidpool name='default' class='straight'/><layout>"
           "<pot pos='0,0' initialcellclass='hub'/><pot pos='0,1' initialcellclass='payer' initialpathid='25'/>"
           "<pot pos='0,2' initialcellclass='hub'/></layout></board>"
           "<board name='twocolours'><potprops size='40,46'/><pathidpool name='default' class='straight'/><layout>"
           "<pot pos='0,0' initialcellclass='hub'/><pot pos='0,1' initialcellclass='payer' initialpathid='25'/>"
           "<pot pos='0,2' initialcellclass='bluehub'/></layout></board>"
           "<gamelevel name='paylevel' baseclass='runlevel' boardid='column' desiredendpoints='2' coinstocomplete='1' "
           "specialspawnpoolinterval='1000'/>"
           "<gamelevel name='twocolourlevel' baseclass='paylevel' boardid='twocolours'/>"
           "<scoringevent name='tally'/>" +
           litColumnItems();
}

// A scale that counts every coin the manager was asked to throw as flying.
class ThrownCoinsHUD : public testsupport::FakeLevelHUD {
public:
    explicit ThrownCoinsHUD(std::function<size_t()> thrown) : m_thrown(std::move(thrown)) {}
    float getLandedPlusFlying() override { return landed + static_cast<float>(m_thrown()); }

private:
    std::function<size_t()> m_thrown;
};

// The game's own manager; only its HUD is the test's scale, as no HUD is built from this content.
class ScaleOnlyGameMgr : public VelmarisGameMgr {
public:
    ScaleOnlyGameMgr(VelmarisGameMgrClass* gameClass, engine::PersistKey* key)
        : VelmarisGameMgr(gameClass, key), scale([this] { return thrown; }) {}
    ILevelHUD* getLevelHUD() override { return &scale; }
    void throwCoin(const std::string&, int, const engine::Vector2<float>&, float, const std::string&) override {
        ++thrown;
    }

    size_t thrown = 0;
    ThrownCoinsHUD scale;
};

struct RouteCount : sigslot::HasSlots {
    int routes = 0;
    void heard(ICellPathSegment::SegmentList&) { ++routes; }
};

class PayoutTest : public GameLevelFixture {
protected:
    PayoutTest() : GameLevelFixture(payoutItems()) {
        UnlockProcessor::registerFactory();
        registerRewardFactories();
        m_services.rewardMaker = [](const std::string& name) { return createReward(name); };
        m_manager.levelHud = &m_scale;
        m_manager.onFire = [this](const testsupport::FakeGameMgr::Fired& fired) -> engine::Ref<VelmarisScoringEvent> {
            m_manager.addScore(fired.value);
            return nullptr;
        };
    }

    // Starts the level and runs it until play begins; listens to every energy cell's routes.
    engine::Ref<GameLevel> start(const std::string& name) {
        engine::Ref<GameLevel> level = make(name);
        for (int frame = 0; level && level->getCurrentState() != &level->playState && frame < 600; ++frame) {
            level->update(kPayoutFrame);
        }
        if (level) {
            for (IGameCell* cell : level->getEnergyCells()) {
                cell->asEnergyCell()->getPathsCompletedSignal().connect(&m_routes, &RouteCount::heard);
            }
        }
        return level;
    }
    void click(GameLevel& level, int row, int button) {
        Gameboard* const board = level.getBoard();
        const engine::Vector2<float> origin = board->getScenePosition();
        const engine::Vector2<float> local = board->getPot(0, row)->asObject()->getPosition();
        level.onMouseDown(engine::Vector2<int>(static_cast<int>(std::floor(origin.x) + local.x),
                                               static_cast<int>(std::floor(origin.y) + local.y)),
                          button);
    }
    static CPathedCell* cellAt(GameLevel& level, int row) {
        return dynamic_cast<CPathedCell*>(level.getBoard()->getPot(0, row)->getContents());
    }
    static std::string pathOf(GameLevel& level, int row) {
        CPathedCell* const cell = cellAt(level, row);
        return cell && cell->getSegment() ? cell->getSegment()->getPathId().getDigits() : "-";
    }
    // Runs frames until the level is done or the time is up, noting what happened in which frame.
    void runFor(GameLevel& level, float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f) && !level.isDone(); ++frame) {
            const int routesBefore = m_routes.routes;
            const size_t coinsBefore = m_manager.coins.size();
            level.update(kPayoutFrame);
            ++m_frame;
            if (m_routes.routes > routesBefore && m_routeFrame < 0) {
                m_routeFrame = m_frame;
                m_routesInFrame = m_routes.routes - routesBefore;
                m_processorsInFrame = level.getProcessorCount();
                auto* const processor = dynamic_cast<UnlockProcessor*>(level.getCellOwner(cellAt(level, 1)));
                m_processor = processor;
                m_pathsInFrame = processor ? processor->getPathCount() : 0;
            }
            if (m_processor && m_lockFrame < 0 &&
                std::string(m_processor->getCurrentState()->getName()) == "UnlockingNetwork") {
                m_lockFrame = m_frame;
                m_sparkles = m_processor->getSparklesLaunched();
            }
            if (m_manager.coins.size() > coinsBefore && m_coinFrame < 0) {
                m_coinFrame = m_frame;
                m_pointsAtCoin = m_processor ? m_processor->getPoints() : -1;
            }
            if (m_tallyFrame < 0 && !m_manager.fired.empty() && m_manager.fired.back().names == "tally") {
                m_tallyFrame = m_frame;
                CPathedCell* const middle = cellAt(level, 1);
                m_refill = middle;
                m_refillPath = pathOf(level, 1);
                m_refillClass = middle ? middle->getClassName() : "-";
                CPathedCell* const bottom = cellAt(level, 0);
                CPathedCell* const top = cellAt(level, 2);
                m_endsIdleAtTally = bottom && top && bottom->isIdle() && top->isIdle();
            }
            if (m_playEndFrame < 0 && level.getCurrentState() != &level.playState) {
                m_playEndFrame = m_frame;
            }
        }
    }

    ThrownCoinsHUD m_scale{[this] { return m_manager.coins.size(); }};
    RouteCount m_routes;
    int m_frame = 0, m_routeFrame = -1, m_lockFrame = -1, m_coinFrame = -1, m_playEndFrame = -1;
    int m_routesInFrame = 0;
    size_t m_processorsInFrame = 0, m_pathsInFrame = 0, m_sparkles = 0;
    int m_pointsAtCoin = -1;
    int m_tallyFrame = -1;
    // Compared, never used: the cell in the middle pot in the frame of the tally.
    IGameCell* m_refill = nullptr;
    std::string m_refillPath, m_refillClass;
    bool m_endsIdleAtTally = false;
    // Not counted: the level drops the processor when it finishes; only its numbers are read while it runs.
    UnlockProcessor* m_processor = nullptr;
};

TEST_F(PayoutTest, OneRightClickOnTheMiddlePotPaysOneCoinAndFivePoints) {
    const engine::Ref<GameLevel> level = start("paylevel");
    ASSERT_TRUE(level);
    ASSERT_EQ(level->getCurrentState(), &level->playState);
    const int scoreBefore = m_manager.score;
    IGameCell* const original = cellAt(*level, 1);
    click(*level, 1, 1);
    runFor(*level, 20.0f);

    EXPECT_EQ(m_routesInFrame, 2);
    EXPECT_EQ(m_processorsInFrame, 1u);
    EXPECT_EQ(m_pathsInFrame, 1u);
    EXPECT_NEAR((m_lockFrame - m_routeFrame) * kPayoutFrame, 0.5f, 1.5f * kPayoutFrame);
    EXPECT_EQ(m_sparkles, 1u);
    ASSERT_EQ(m_manager.coins.size(), 1u);
    EXPECT_GT(m_coinFrame, m_lockFrame);
    EXPECT_EQ(m_pointsAtCoin, 5);
    EXPECT_EQ(m_playEndFrame, m_coinFrame);

    int tallies = 0;
    for (const auto& fired : m_manager.fired) {
        if (fired.names != "tally") {
            continue;
        }
        ++tallies;
        EXPECT_EQ(fired.value, 5);
        const engine::Vector2<float> centre = level->getBoard()->getPot(0, 1)->asObject()->getScenePosition();
        EXPECT_NEAR(fired.position.x, centre.x, 1.0f);
        EXPECT_NEAR(fired.position.y, centre.y, 1.0f);
    }
    EXPECT_EQ(tallies, 1);
    EXPECT_EQ(m_manager.score, scoreBefore + 5);
    EXPECT_EQ(level->getProcessorCount(), 0u);
    // In the frame of the tally the cells are released: the middle pot holds a new cell and the ends are idle.
    EXPECT_GT(m_tallyFrame, m_coinFrame);
    EXPECT_NE(m_refill, nullptr);
    EXPECT_NE(m_refill, original);
    EXPECT_EQ(m_refillPath, "03");
    EXPECT_EQ(m_refillClass, "normal");
    EXPECT_TRUE(m_endsIdleAtTally);
}

TEST_F(PayoutTest, WhatCompletesNothing) {
    {
        SCOPED_TRACE("a left click turns 25 into 14");
        const engine::Ref<GameLevel> level = start("paylevel");
        ASSERT_TRUE(level);
        click(*level, 1, 0);
        runFor(*level, 2.0f);
        EXPECT_EQ(pathOf(*level, 1), "14");
        EXPECT_EQ(m_routes.routes, 0);
        EXPECT_TRUE(m_manager.coins.empty());
    }
    {
        SCOPED_TRACE("a second colour at one end");
        m_routes.routes = 0;
        const engine::Ref<GameLevel> level = start("twocolourlevel");
        ASSERT_TRUE(level);
        click(*level, 1, 1);
        runFor(*level, 2.0f);
        EXPECT_EQ(pathOf(*level, 1), "03");
        EXPECT_EQ(m_routes.routes, 0);
        EXPECT_EQ(level->getProcessorCount(), 0u);
    }
    {
        // The search runs while the middle cell turns, its segment already showing the joining shape.
        SCOPED_TRACE("a middle cell still rotating");
        m_routes.routes = 0;
        const engine::Ref<GameLevel> level = start("paylevel");
        ASSERT_TRUE(level);
        click(*level, 1, 1);
        level->update(kPayoutFrame);
        CPathedCell* const middle = cellAt(*level, 1);
        ASSERT_FALSE(middle->isIdle());
        middle->getSegment()->setPathId(PathId("03"));
        level->refreshEnergy();
        level->findCompletedPaths();
        EXPECT_EQ(m_routes.routes, 0);
        EXPECT_EQ(level->getProcessorCount(), 0u);
    }
}

// Which endpoints of the column's joints draw the connection, from the bottom: "row/side" of each.
std::string connectionsDrawn(GameLevel& level) {
    std::string drawn;
    for (int row = 0; row < 3; ++row) {
        ICellPathSegment* const segment =
            dynamic_cast<CPathedCell*>(level.getBoard()->getPot(0, row)->getContents())->getSegment();
        for (int side = 0; side < 6; ++side) {
            PathEndpointImage* const end = segment->getEndpoint(Direction::fromIndex(side));
            if (end && end->getPartner() && end->isShowingConnection() && end->getShownPicture()) {
                drawn += std::to_string(row) + "/" + std::to_string(side) + " ";
            }
        }
    }
    return drawn;
}

// Where both ends light the column, the energizer that lights last decides which endpoint of each joint draws the
// connection, and so which cell's picture it is drawn in. The energizers light in the board's order, so trading the
// two ends' cells (the same class and shape; only the order they were made in differs) draws the same frame.
TEST_F(PayoutTest, TheColumnLitFromBothEndsDrawsTheSameWhicheverEndWasMadeFirst) {
    const engine::Ref<GameLevel> level = start("litlevel");
    ASSERT_TRUE(level);
    // Straight through, without the level's frames, whose path search would hand the column to a processor.
    cellAt(*level, 1)->getSegment()->setPathId(PathId("03"));
    const auto light = [&] {
        for (int frame = 0; frame < 4; ++frame) {
            for (int row = 0; row < 3; ++row) {
                cellAt(*level, row)->getSegment()->update(kPayoutFrame);
            }
            level->refreshEnergy();
        }
        return connectionsDrawn(*level);
    };
    const std::string drawn = light();
    EXPECT_EQ(drawn, "0/0 1/0 ");

    IPot* const bottom = level->getBoard()->getPot(0, 0);
    IPot* const top = level->getBoard()->getPot(0, 2);
    const engine::Ref<IPotContents> first(bottom->getContents());
    const engine::Ref<IPotContents> last(top->getContents());
    bottom->asHostPot()->setContents(nullptr);
    top->asHostPot()->setContents(first.get());
    bottom->asHostPot()->setContents(last.get());
    ASSERT_EQ(cellAt(*level, 0), dynamic_cast<CPathedCell*>(last.get()));
    EXPECT_EQ(light(), drawn);
}

// The tally reaches the score whether or not the processor names an event for it: a processor without "tallysplat"
// fires an empty name, which the manager credits as it does any name that is no event.
TEST_F(PayoutTest, TheGameManagerKeepsTheTallyOfOneClick) {
    engine::Ref<VelmarisGameMgrClass> gameClass(new VelmarisGameMgrClass());
    gameClass->name = "std";
    gameClass->chapterProgression = {"a"};
    gameClass->bonusLevelProgression = {"x"};
    gameClass->continueThresholds = {10000};
    const engine::Ref<ScaleOnlyGameMgr> manager(new ScaleOnlyGameMgr(gameClass.get(), m_engine.openAppPersistKey()));
    std::vector<std::string> events;
    struct Recorder : sigslot::HasSlots {
        std::vector<std::string>* events = nullptr;
        void record(const std::string& event) { events->push_back(event); }
    } recorder;
    recorder.events = &events;
    manager->eventSignal.connect(&recorder, &Recorder::record);
    VelmarisScoringEvent::registerFactory();
    ASSERT_EQ(IVelmarisGameMgr::getInstance(), manager.get());
    UnlockProcessorClass* const processorClass = ::getDataClass<UnlockProcessorClass>("payout");
    ASSERT_NE(processorClass, nullptr);
    // The game's log says once what the tally paid, named or not.
    const struct {
        const char* tally;
        const char* logged;
    } cases[] = {{"tally", "scoring event tally pays 5"}, {"", "unnamed scoring pays 5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("tallysplat '") + c.tally + "'");
        processorClass->tallySplat = c.tally;
        events.clear();
        manager->thrown = 0;
        const engine::Ref<GameLevel> level = start("paylevel");
        ASSERT_TRUE(level);
        ASSERT_EQ(level->getCurrentState(), &level->playState);
        const int before = manager->getScore();
        click(*level, 1, 1);
        int scoreAtCoin = -1;
        for (int frame = 0; frame < 20 * 60 && !level->isDone(); ++frame) {
            const size_t thrownBefore = manager->thrown;
            level->update(kPayoutFrame);
            if (manager->thrown > thrownBefore && scoreAtCoin < 0) {
                scoreAtCoin = manager->getScore();
            }
        }
        EXPECT_EQ(manager->thrown, 1u);
        // The points wait for the tally: the coin's frame has not credited them yet.
        EXPECT_EQ(scoreAtCoin, before);
        EXPECT_EQ(manager->getScore(), before + 5);
        EXPECT_EQ(std::count(events.begin(), events.end(), c.logged), 1);
        EXPECT_EQ(level->getProcessorCount(), 0u);
        EXPECT_TRUE(m_manager.fired.empty());
    }
    IVelmarisGameMgr::setInstance(&m_manager);
    DataAccess::instance()->setPersistRoot(DataAccess::kGameRoot, nullptr);
}

} // namespace
} // namespace gametest
