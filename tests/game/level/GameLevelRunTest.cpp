// A normal level played headless from its intro to Done as the chapter runs it, on the fixture board with two
// scripted clicks that complete the red and the blue route: the board fills with its limits off, endpoints spawn up
// to "desiredendpoints", processors pay coins onto the fake coin scale and play ends on the coin goal; the timed
// twin ends on time out. What the level does is written to an event log frame by frame and compared with the
// expected log in tests/fixtures/game/level.
#include "data/MessageMap.h"
#include "engine/UpdateContext.h"
#include "game/board/Gameboard.h"
#include "game/board/IGameCell.h"
#include "game/board/IPot.h"
#include "tests/game/level/GameLevelFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/game/FakeShellApp.h"
#include "tools/GenericScreen.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gametest {
namespace {

// A click on the pot at a grid place, a time after play began; the button kFrenzyStart or kFrenzyEnd makes the
// star meter start or end a click frenzy instead.
struct ScriptedClick {
    float afterPlay;
    int column;
    int row;
    int button;
};
constexpr int kFrenzyStart = -1;
constexpr int kFrenzyEnd = -2;

class GameLevelRunTest : public GameLevelFixture {
protected:
    static constexpr float kFrame = 1.0f / 64.0f;

    std::string play(const std::string& name, const std::vector<ScriptedClick>& script);

private:
    void record(GameLevel& level);
    void line(const std::string& text);
    void click(GameLevel& level, const ScriptedClick& c);

    std::string m_log;
    float m_time = 0.0f;
    std::string m_state;
    size_t m_hostCalls = 0, m_hudCalls = 0, m_coins = 0, m_midas = 0, m_conditions = 0, m_sounds = 0, m_music = 0,
           m_tooltips = 0, m_processors = 0, m_stats = 0;
    size_t m_endpoints = 0;
    size_t m_fired = 0, m_growStars = 0, m_events = 0, m_pushes = 0;
    int m_score = 0;
    float m_countStart = -1.0f;
    std::vector<engine::Ref<GenericScreen>> m_shown;
    testsupport::FakeShellApp m_shell;
    size_t m_cells = 0;
    std::vector<std::string> m_messages;
    std::map<std::string, std::string> m_lastHostCall;
    size_t m_messagesLogged = 0;
};

void GameLevelRunTest::line(const std::string& text) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%8.4f ", static_cast<double>(m_time));
    m_log += stamp + text + "\n";
}

void GameLevelRunTest::record(GameLevel& level) {
    if (stateName(level) != m_state) {
        // The score as each state begins; the counts raise it frame by frame.
        if (m_manager.score != m_score) {
            m_score = m_manager.score;
            line("score " + std::to_string(m_score));
        }
        m_state = stateName(level);
        line("state " + m_state);
    }
    for (; m_hostCalls < m_host.calls.size(); ++m_hostCalls) {
        // The building's darkness and progress follow the clock every frame: kept in quarters.
        std::string call = m_host.calls[m_hostCalls];
        const size_t space = call.find(' ');
        const std::string kind = call.substr(0, space);
        if (kind == "setBuildProgress" || kind == "setBuildingDarkness") {
            const float value = std::stof(call.substr(space + 1));
            char quarter[32];
            std::snprintf(quarter, sizeof quarter, "%g", std::floor(static_cast<double>(value) * 4.0) / 4.0);
            const size_t end = call.find(' ', space + 1);
            call = kind + " ~" + quarter + (end == std::string::npos ? "" : call.substr(end));
        }
        if (m_lastHostCall[kind] == call) {
            continue;
        }
        m_lastHostCall[kind] = call;
        line("host " + call);
    }
    for (; m_hudCalls < m_hud.calls.size(); ++m_hudCalls) {
        line("hud " + m_hud.calls[m_hudCalls]);
    }
    for (; m_coins < m_manager.coins.size(); ++m_coins) {
        line("coin " + std::to_string(m_manager.coins[m_coins].value));
    }
    // The fake scale lands every thrown coin at once; after the tally the money count takes them off again.
    if (level.isBeforeTally()) {
        m_hud.landed = static_cast<float>(m_manager.coins.size());
        m_hud.scaleCoins.assign(m_manager.coins.size(), 1);
    }
    for (; m_fired < m_manager.fired.size(); ++m_fired) {
        line("event " + m_manager.fired[m_fired].names);
    }
    for (; m_events < m_shell.events.size(); ++m_events) {
        line("effect " + m_shell.events[m_events].name);
    }
    for (; m_growStars < m_manager.growStars.size(); ++m_growStars) {
        line("grow star");
    }
    for (; m_pushes < m_app.pushes.size(); ++m_pushes) {
        line(std::string("screen pushed") + (m_app.pushes[m_pushes].newInputLayer ? " on a new input layer" : ""));
    }

    for (; m_midas < m_manager.midasEvents.size(); ++m_midas) {
        line("character event " + m_manager.midasEvents[m_midas]);
    }
    for (; m_conditions < m_manager.midasConditions.size(); ++m_conditions) {
        line("character " + m_manager.midasConditions[m_conditions].first);
    }
    for (; m_tooltips < m_manager.tooltipRequests.size(); ++m_tooltips) {
        line("tooltip " + m_manager.tooltipRequests[m_tooltips]);
    }
    for (; m_stats < m_manager.stats.size(); ++m_stats) {
        line("stat " + m_manager.stats[m_stats].first);
    }
    for (; m_sounds < m_app.sounds.size(); ++m_sounds) {
        // A sound played every frame (the time count's tick) is written once per run of it.
        if (m_sounds > 0 && m_app.sounds[m_sounds].name == m_app.sounds[m_sounds - 1].name) {
            continue;
        }
        line("sound " + m_app.sounds[m_sounds].name);
    }
    for (; m_music < m_services.music.size(); ++m_music) {
        line("music " + m_services.music[m_music]);
    }
    for (; m_messagesLogged < m_messages.size(); ++m_messagesLogged) {
        line("message " + m_messages[m_messagesLogged]);
    }
    for (; m_processors < TestProcessor::made().size(); ++m_processors) {
        line("processor " + std::to_string(m_processors + 1) + " takes a path of " +
             std::to_string(TestProcessor::made()[m_processors]->paths.front().size()) + " cells");
    }
    if (level.getEnergyCells().size() != m_endpoints) {
        m_endpoints = level.getEnergyCells().size();
        line("endpoints " + std::to_string(m_endpoints));
    }
    if (level.getAllCells().size() != m_cells) {
        m_cells = level.getAllCells().size();
        line("cells " + std::to_string(m_cells));
    }
}

void GameLevelRunTest::click(GameLevel& level, const ScriptedClick& c) {
    Gameboard* const board = level.getBoard();
    IPot* const pot = board->getPot(c.column, c.row);
    const engine::Vector2<float> origin = board->getScenePosition();
    const engine::Vector2<float> local = pot->asObject()->getPosition();
    const engine::Vector2<int> at(static_cast<int>(std::floor(origin.x) + local.x),
                                  static_cast<int>(std::floor(origin.y) + local.y));
    if (c.button == kFrenzyStart || c.button == kFrenzyEnd) {
        line(c.button == kFrenzyStart ? "frenzy starts" : "frenzy ends");
        (c.button == kFrenzyStart ? m_hud.frenzyStarted : m_hud.frenzyEnded).emit();
        return;
    }
    line("click " + std::to_string(c.column) + "," + std::to_string(c.row) + (c.button ? " right" : " left"));
    level.onMouseDown(at, c.button);
}

std::string GameLevelRunTest::play(const std::string& name, const std::vector<ScriptedClick>& script) {
    for (const char* message : {"chesttapped", "levelcoolingdown", "thawtimer"}) {
        struct Listener : sigslot::HasSlots {
            std::vector<std::string>* log;
            std::string name;
            void heard() { log->push_back(name); }
        };
        static std::vector<std::unique_ptr<Listener>> listeners;
        listeners.push_back(std::make_unique<Listener>());
        listeners.back()->log = &m_messages;
        listeners.back()->name = message;
        messageSignal(message, m_services.getMessageMap()).connect(listeners.back().get(), &Listener::heard);
    }
    // The application shows every screen pushed to it; the run fades them in and out.
    m_app.onPush = [this](GenericScreen* screen, bool, bool, bool) {
        screen->show();
        m_shown.emplace_back(screen);
        return true;
    };
    engine::Ref<GameLevel> level = make(name);
    if (!level) {
        return "no level";
    }
    line(std::string("started with limits ") + (level->isLimitsOff() ? "off" : "on"));
    record(*level);
    size_t next = 0;
    float playStart = -1.0f;
    int frames = 0;
    while (!level->isDone() && ++frames < 64 * 60) {
        if (playStart < 0.0f && level->getCurrentState() == &level->playState) {
            playStart = m_time;
        }
        if (playStart >= 0.0f && next < script.size() && m_time - playStart >= script[next].afterPlay) {
            click(*level, script[next++]);
        }
        level->update(kFrame);
        engine::UpdateContext screens;
        screens.dt = kFrame;
        for (const engine::Ref<GenericScreen>& screen : m_shown) {
            screen->update(&screens);
        }
        // The player answers the money count a second after it starts.
        if (level->getCurrentState() == &level->countMoneyState && level->countMoneyState.started &&
            !level->countMoneyState.skipping) {
            if (m_countStart < 0.0f) {
                m_countStart = m_time;
            } else if (m_time - m_countStart >= 1.0f) {
                line("action ok");
                level->countMoneyState.onAction("ok");
            }
        }
        m_time += kFrame;
        record(*level);
    }
    char result[160];
    std::snprintf(result, sizeof result, "done: won %d, outro %s", level->isWon() ? 1 : 0,
                  (level->isWon() ? level->getSucceedOutro() : level->getFailOutro()).c_str());
    line(result);
    line("score " + std::to_string(m_manager.score));
    line("result \"" + level->takeResultString() + "\"");
    level->detachHUD();
    level->selfDestruct();
    level->selfDestruct();
    record(*level);
    engine::UpdateContext ctx;
    ctx.dt = kFrame;
    for (frames = 0; level->getRefCount() > 1 && frames < 64 * 10; ++frames) {
        m_engine.updateSignal.emit(&ctx);
        m_time += kFrame;
        record(*level);
    }
    line(level->getRefCount() == 1 ? "faded out and let go" : "still held");
    m_manager.currentLevel = nullptr;
    m_services.currentLevel = nullptr;
    return m_log;
}

void expectLog(const std::string& actual, const std::string& expectedFile) {
    const std::string expected = testsupport::readFile(QUILLAMOOR_FIXTURES "/game/level/" + expectedFile);
    if (actual != expected) {
        std::ofstream(expectedFile + ".actual", std::ios::binary) << actual;
    }
    EXPECT_EQ(actual, expected) << "the actual log is in " << expectedFile << ".actual";
}

const std::vector<ScriptedClick> kRoutes = {{0.05f, 0, 2, 0}, {0.5f, 3, 0, 1}};

// The red and the blue route pay nine coins: the goal of eight is reached and the level is won.
TEST_F(GameLevelRunTest, UntimedLevelEndsOnTheCoinGoal) {
    expectLog(play("runlevel", kRoutes), "won.log");
}

// The same play against a goal of a hundred coins in six seconds: the time runs out and the level is lost.
TEST_F(GameLevelRunTest, TimedTwinEndsOnTimeOut) {
    m_hud.timer = true;
    m_hud.warningTime = 2.0f;
    expectLog(play("timedrun", kRoutes), "timed.log");
}

// A timed level with a chest, a frenzy at the start of play and the two routes after it: won with time left, it
// counts the time into points, the jackpots into events and the coins into the building's tiers.
TEST_F(GameLevelRunTest, FullLevelRunsAFrenzyAndEveryCountToDone) {
    m_hud.timer = true;
    m_hud.warningTime = 5.0f;
    m_host.buildingTier = "hut";
    for (const auto& [rank, value] : {std::pair<const char*, int>{"hutbase", 9}, {"hutwalls", 12}, {"hutroof", 30}}) {
        BuildingTierRank tier;
        tier.rankName = rank;
        tier.value = value;
        tier.meterZone = rank;
        tier.scoreEvent = std::string(rank) + "event";
        m_host.ranks.insert(tier);
    }
    // The fixture board has no spawning pots, so no frenzy click may take a cell off it: the frenzy runs without
    // clicks (what they count is the frenzy tests' matter).
    const std::vector<ScriptedClick> script = {
        {0.0f, 0, 0, kFrenzyStart}, {0.5f, 0, 0, kFrenzyEnd}, {2.7f, 0, 2, 0}, {3.2f, 3, 0, 1}};
    expectLog(play("fulllevel", script), "full.log");
    // Won with all 30 s left (the clock waits for six endpoints): 30 s at 10 points a second.
    EXPECT_EQ(m_manager.score, 300);
}

} // namespace
} // namespace gametest
