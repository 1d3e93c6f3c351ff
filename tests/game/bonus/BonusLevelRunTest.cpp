// A bonus level played headless to its end as the chapter runs it, with scripted clicks: won, lost, and won with a
// perfect count-out. Everything the level does through its host, the game manager and the application is written
// to an event log frame by frame and compared with the expected log in tests/fixtures/game/bonus.
#include "engine/UpdateContext.h"
#include "tests/game/bonus/BonusLevelFixture.h"
#include "tests/support/TempFolder.h"
#include "tools/GenericScreen.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace bonustest {
namespace {

// A press and release at a client point in the first frame in which the sequence's clock has reached the time.
struct BonusClick {
    float clock;
    int x;
    int y;
};

std::string point(const engine::Vector2<float>& at) {
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g", static_cast<double>(at.x), static_cast<double>(at.y));
    return text;
}

class BonusLevelRunTest : public BonusLevelFixture {
protected:
    // Plays the level to its end and through its self-destruction; the event log.
    std::string play(const std::string& name, const std::vector<BonusClick>& script);

private:
    void record(BonusLevel& level);
    void line(const std::string& text);

    std::string m_log;
    float m_time = 0.0f;
    std::string m_state;
    bool m_darkened = false;
    std::string m_clickedText;
    std::string m_leftText;
    size_t m_fired = 0, m_stats = 0, m_stars = 0, m_conditions = 0, m_tooltips = 0, m_sounds = 0, m_pushes = 0,
           m_pops = 0, m_music = 0, m_entries = 0, m_events = 0, m_cursors = 0, m_hostCalls = 0, m_chest = 0;
    int m_timerStops = 0;
};

void BonusLevelRunTest::line(const std::string& text) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%8.4f ", static_cast<double>(m_time));
    m_log += stamp + text + "\n";
}

// What the level did since the last frame, one line each, grouped by where it went.
void BonusLevelRunTest::record(BonusLevel& level) {
    if (stateName(level) != m_state) {
        m_state = stateName(level);
        line("state " + m_state);
    }
    if (level.isDarkened() != m_darkened) {
        m_darkened = level.isDarkened();
        line(m_darkened ? "building darkened" : "building undarkened");
    }
    for (; m_hostCalls < m_host.calls.size(); ++m_hostCalls) {
        line("host " + m_host.calls[m_hostCalls]);
    }
    for (; m_fired < m_manager.fired.size(); ++m_fired) {
        line("score " + m_manager.fired[m_fired].names + " at " + point(m_manager.fired[m_fired].position));
    }
    for (; m_stats < m_manager.stats.size(); ++m_stats) {
        line("stat " + m_manager.stats[m_stats].first);
    }
    for (; m_stars < m_manager.stars.size(); ++m_stars) {
        line("star at " + point(m_manager.stars[m_stars].position));
    }
    for (; m_conditions < m_manager.midasConditions.size(); ++m_conditions) {
        const auto& [name, on] = m_manager.midasConditions[m_conditions];
        line("character " + name + (on ? " on" : " off"));
    }
    for (; m_tooltips < m_manager.tooltipRequests.size(); ++m_tooltips) {
        line("tooltip " + m_manager.tooltipRequests[m_tooltips]);
    }
    for (; m_timerStops < m_manager.timerStops; ++m_timerStops) {
        line("game timer stopped");
    }
    for (; m_chest < m_manager.jackpotChestEnabled.size(); ++m_chest) {
        line(m_manager.jackpotChestEnabled[m_chest] ? "jackpot chest on" : "jackpot chest off");
    }
    for (; m_sounds < m_app.sounds.size(); ++m_sounds) {
        line("sound " + m_app.sounds[m_sounds].name);
    }
    for (; m_pushes < m_app.pushes.size(); ++m_pushes) {
        line("push " + m_app.pushes[m_pushes].screen->getName());
    }
    for (; m_pops < m_app.pops.size(); ++m_pops) {
        line("pop " + m_app.pops[m_pops]->getName());
    }
    for (; m_music < m_services.music.size(); ++m_music) {
        line("music " + m_services.music[m_music]);
    }
    for (; m_entries < m_services.lastLevelEntries.size(); ++m_entries) {
        line("last level entry \"" + m_services.lastLevelEntries[m_entries] + "\"");
    }
    for (; m_events < m_services.firedEvents.size(); ++m_events) {
        line("event " + m_services.firedEvents[m_events].first + " at " + point(m_services.firedEvents[m_events].second));
    }
    for (; m_cursors < m_services.cursorModes.size(); ++m_cursors) {
        line("cursor " + m_services.cursorModes[m_cursors].first +
             (m_services.cursorModes[m_cursors].second ? " on" : " off"));
    }
    if (textOf(level, "clicked") != m_clickedText) {
        m_clickedText = textOf(level, "clicked");
        line("clicked count shows " + m_clickedText);
    }
    if (textOf(level, "lefttext") != m_leftText) {
        m_leftText = textOf(level, "lefttext");
        line("thingies left shows " + m_leftText);
    }
}

std::string BonusLevelRunTest::play(const std::string& name, const std::vector<BonusClick>& script) {
    engine::Ref<BonusLevel> level = make(name);
    if (!level) {
        return "no level";
    }
    record(*level);
    size_t next = 0;
    bool introClosed = false;
    int frames = 0;
    // Frames until the level is done, as the chapter polls it; a level that never ends stops after 60 s.
    while (!level->isDone() && ++frames < 64 * 60) {
        if (!introClosed && m_time >= 0.5f && level->getCurrentState() == &level->introState) {
            introClosed = true;
            line("intro ok");
            level->introState.getScreen()->fireAction("ok");
        }
        BonusLevelThingySequence* const sequence = level->getSequence();
        if (sequence && next < script.size() && sequence->getClock() >= script[next].clock) {
            char text[64];
            std::snprintf(text, sizeof text, "click %d,%d", script[next].x, script[next].y);
            line(text);
            click(script[next].x, script[next].y);
            ++next;
        }
        step(*level);
        m_time += kFrame;
        record(*level);
    }
    char result[160];
    std::snprintf(result, sizeof result, "done: won %d, outro %s", level->isWon() ? 1 : 0,
                  (level->isWon() ? level->getSucceedOutro() : level->getFailOutro()).c_str());
    line(result);
    if (level->isWon()) {
        line("result \"" + level->takeResultString() + "\"");
    }
    level->detachHUD();
    level->selfDestruct();
    level->selfDestruct();
    record(*level);
    // The level's own hold keeps it while it fades out on the engine's frames; then the chapter's is the last.
    engine::UpdateContext ctx;
    ctx.dt = kFrame;
    for (frames = 0; level->getRefCount() > 1 && frames < 64 * 10; ++frames) {
        m_engine.updateSignal.emit(&ctx);
        m_time += kFrame;
        record(*level);
    }
    line(level->getRefCount() == 1 ? "faded out and let go" : "still held");
    m_manager.currentLevel = nullptr;
    return m_log;
}

// The log against the expected file; on a difference the actual log is written beside the build for a look.
void expectBonusLog(const std::string& actual, const std::string& expectedFile) {
    const std::string expected = testsupport::readFile(QUILLAMOOR_FIXTURES "/game/bonus/" + expectedFile);
    if (actual != expected) {
        std::ofstream(expectedFile + ".actual", std::ios::binary) << actual;
    }
    EXPECT_EQ(actual, expected) << "the actual log is in " << expectedFile << ".actual";
}

// Both seeds of the first events and the drifting one into the pot: two of three is enough.
TEST_F(BonusLevelRunTest, WonWithTwoSeeds) {
    expectBonusLog(play("garden", {{1.6f, 100, 100}, {2.5f, 700, 120}}), "won.log");
}

// Two seeds and the weed: the weed lands last and takes one off, one is not enough.
TEST_F(BonusLevelRunTest, LostToTheWeed) {
    expectBonusLog(play("garden", {{1.6f, 100, 100}, {2.5f, 700, 120}, {3.2f, 250, 100}}), "lost.log");
}

// Every seed clicked: the perfect count-out throws three gold thingies and counts the clicked count down.
TEST_F(BonusLevelRunTest, PerfectCountOut) {
    expectBonusLog(play("garden", {{1.6f, 100, 100}, {2.5f, 700, 120}, {3.2f, 100, 100}}), "perfect.log");
}

} // namespace
} // namespace bonustest
