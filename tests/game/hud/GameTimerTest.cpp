// The game timer on a small layout: a sun wheel with a turning hand, two sun images that explode as their segments
// pass, a time text, a freeze image and a splat point. Its build refusals, segments, countdown, freeze, bonus
// count, winding back, the wheel's face flips and a golden picture of a running timer.
#include "game/hud/GameTimer.h"

#include "data/MessageMap.h"
#include "dxdriver/EngineSurface.h"
#include "engine/Container.h"
#include "engine/Ref.h"
#include "tests/game/hud/HudFixture.h"
#include "tests/support/HeadlessRender.h"
#include "tools/GenericScreen.h"
#include "tools/TextItem.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::Ref;

constexpr float kPi = 3.14159265f;

// The layout's items by name, so that a case can leave one out.
const std::vector<std::pair<std::string, std::string>>& timerItems() {
    static const std::vector<std::pair<std::string, std::string>> items = {
        {"layer0", R"(<group name="layer0"><group name="sunwheel" x="40" y="40"></group>)"
                   R"(<image name="hand" file="img/hand.png" x="40" y="40" pivot="bottomcenter"/>)"
                   R"(<rect name="sunA" x="73" y="7" bounds="-3,-3,3,3" color="250,200,40"/>)"
                   R"(<rect name="sunB" x="73" y="17" bounds="-3,-3,3,3" color="250,120,40"/></group>)"},
        {"layer1", R"(<group name="layer1"><text name="timetext" font="pixel" x="4" y="76" string="0"/>)"
                   R"(<rect name="freezeimg" bounds="0,0,80,70" color="160,210,255"/>)"
                   R"(<group name="splatattach" x="40" y="84"></group></group>)"},
    };
    return items;
}

std::string timerLayout(const std::string& without) {
    std::string body;
    for (const auto& [name, text] : timerItems()) {
        if (name != without) {
            body += text;
        }
    }
    for (const char* item : {"sunwheel", "timetext", "freezeimg"}) {
        if (without == item) {
            const std::string marker = std::string("name=\"") + item + "\"";
            body.replace(body.find(marker), marker.size(), "name=\"gone\"");
        }
    }
    return body;
}

GameTimerSegmentDef segment(float fraction, float degrees, const char* face) {
    GameTimerSegmentDef made;
    made.timeFraction = fraction;
    made.targetAngle = degrees * kPi / 180.0f;
    made.timerFace = face;
    return made;
}

class GameTimerTest : public HudFixture {
protected:
    GameTimerTest() {
        addImageFile("img/hand.png", 4, 24, 0xffe0e0e0u);
        addLayout("layouts/timer.xml", timerLayout(""));
        m_class.name = "test";
        m_class.layout = "layouts/timer.xml";
        m_class.warningTime = 5.0f;
        m_class.superWarningTime = 2.0f;
        m_class.countdownEvent = "count";
        m_class.superCountdownEvent = "supercount";
        m_class.clipBounds = engine::Rect<int>(0, 0, 80, 70);
        GameTimerSegmentDef first = segment(0.0f, 0.0f, "face_sun");
        GameTimerSegmentDef middle = segment(0.5f, 180.0f, "face_sun");
        middle.explodeEvent = "boomA";
        middle.sunImageAttach = "sunA";
        middle.rotatingComponents = {"hand"};
        middle.sounds = {"tick"};
        middle.characterState = "calm";
        GameTimerSegmentDef last = segment(1.0f, 270.0f, "face_moon");
        last.explodeEvent = "boomB";
        last.sunImageAttach = "sunB";
        last.rotatingComponents = {"hand"};
        last.characterEvent = "hurry";
        last.characterState = "worried";
        last.tooltip = "timetip";
        m_class.segments = {first, middle, last};
        m_root->setFlags(engine::kFlagCoordinateRoot);
    }

    Ref<GameTimer> build() {
        const Ref<GameTimer> timer(new GameTimer(&m_class));
        timer->buildLayout();
        m_root->addChild(timer->getLayerContainer(0));
        m_root->addChild(timer->getLayerContainer(1));
        return timer;
    }

    // A level of levelTime seconds, running, with every record of the build cleared.
    Ref<GameTimer> running(float levelTime) {
        Ref<GameTimer> timer = build();
        timer->start(levelTime);
        timer->running = true;
        clearRecords();
        return timer;
    }

    void clearRecords() {
        m_manager.fired.clear();
        m_manager.midasEvents.clear();
        m_manager.midasConditions.clear();
        m_manager.tooltipRequests.clear();
        m_app.sounds.clear();
        m_shell.events.clear();
    }

    // The elapsed time the level writes, then one frame with a single step.
    static void frameAt(GameTimer& timer, float elapsed) {
        timer.elapsed = elapsed;
        timer.update(GameTimer::kTick * 1.01f);
    }

    std::vector<std::string> firedNames() const {
        std::vector<std::string> names;
        for (const auto& fired : m_manager.fired) {
            names.push_back(fired.names + (fired.text.empty() ? "" : " " + fired.text));
        }
        return names;
    }

    engine::Component* item(GameTimer& timer, const char* name) { return timer.getScreen()->getComponent(name, true); }

    static bool shown(engine::Component* component) { return (component->suppressedFlags & engine::kFlagVisible) == 0; }

    GameTimerClass m_class;
    Ref<engine::Container> m_root{new engine::Container("root")};
};

struct TimeUps : sigslot::HasSlots {
    void onTimeUp() { ++count; }
    void onBonus() { ++bonuses; }
    int count = 0;
    int bonuses = 0;
};

TEST_F(GameTimerTest, ATimerThatCannotWorkIsRefusedWithTheItemToBlame) {
    // Started and updated before its layout is built, a timer does nothing.
    const Ref<GameTimer> unbuilt(new GameTimer(&m_class));
    unbuilt->start(10.0f);
    unbuilt->update(1.0f);
    EXPECT_EQ(unbuilt->getLevelTime(), 10.0f);
    GameTimerClass single = m_class;
    single.segments.erase(std::next(single.segments.begin()), single.segments.end());
    EXPECT_NE(errorOf([&] { GameTimer timer(&single); }).find("GAME TIMER CLASS test HAS 1 SEGMENTS"),
              std::string::npos);
    for (const char* missing : {"layer0", "layer1", "timetext", "freezeimg", "sunwheel"}) {
        SCOPED_TRACE(missing);
        addLayout("layouts/broken.xml", timerLayout(missing));
        m_class.layout = "layouts/broken.xml";
        const std::string error = errorOf([&] { build(); });
        EXPECT_NE(error.find(std::string("THE GAME TIMER LAYOUT \"layouts/broken.xml\" (TIMER CLASS test) HAS NO "
                                         "ITEM \"") +
                             missing + "\""),
                  std::string::npos)
            << error;
    }
}

TEST_F(GameTimerTest, SegmentsPassInOrderAndTheTimeRunsOutOnce) {
    m_class.warningTime = 0.0f;
    const Ref<GameTimer> timer = running(10.0f);
    TimeUps ups;
    timer->timeUp.connect(&ups, &TimeUps::onTimeUp);
    ASSERT_NE(timer->getCurrentSegment(), nullptr);
    EXPECT_EQ(timer->getCurrentSegment()->explodeEvent, "boomA");
    EXPECT_TRUE(shown(item(*timer, "sunA")));
    EXPECT_TRUE(shown(item(*timer, "hand")));

    frameAt(*timer, 2.5f);
    // A quarter of the level: the hand is halfway from the first segment's angle to the second's.
    EXPECT_NEAR(timer->getCurrentAngle(), kPi / 2.0f, 1e-3f);
    EXPECT_NEAR(item(*timer, "hand")->rotation, kPi / 2.0f, 1e-3f);
    EXPECT_TRUE(m_manager.fired.empty());

    frameAt(*timer, 5.1f);
    EXPECT_EQ(firedNames(), std::vector<std::string>{"boomA"});
    EXPECT_EQ(m_manager.fired[0].position.x, 73.0f);
    EXPECT_EQ(m_manager.fired[0].position.y, 7.0f);
    EXPECT_FALSE(shown(item(*timer, "sunA")));
    EXPECT_TRUE(shown(item(*timer, "hand")));
    EXPECT_EQ(m_manager.tooltipRequests, std::vector<std::string>{"timetip"});
    EXPECT_EQ(m_manager.midasEvents, std::vector<std::string>{"hurry"});
    EXPECT_EQ(m_manager.midasConditions,
              (std::vector<std::pair<std::string, bool>>{{"calm", false}, {"worried", true}}));
    EXPECT_EQ(timer->getFaceName(), "face_moon");

    for (const float at : {10.1f, 10.2f, 10.3f}) {
        frameAt(*timer, at);
    }
    EXPECT_EQ(firedNames(), (std::vector<std::string>{"boomA", "boomB"}));
    EXPECT_TRUE(timer->isFinished());
    EXPECT_EQ(timer->getCurrentSegment(), nullptr);
    EXPECT_EQ(ups.count, 1);

    // Several segment ends within one step all pass in that step.
    timer->start(10.0f);
    timer->running = true;
    clearRecords();
    frameAt(*timer, 10.5f);
    EXPECT_EQ(firedNames(), (std::vector<std::string>{"boomA", "boomB"}));
    EXPECT_EQ(ups.count, 2);
}

TEST_F(GameTimerTest, TheLastSecondsCountDownOnceEachWithTheSuperEventsLast) {
    m_services.showTimerText = true;
    const Ref<GameTimer> timer = running(10.0f);
    engine::Component* const text = item(*timer, "timetext");
    frameAt(*timer, 4.0f);
    EXPECT_TRUE(shown(text));
    EXPECT_EQ(dynamic_cast<TextItem*>(text)->getString(), "0:06") << "the last minute keeps the minutes";
    clearRecords();
    for (float elapsed = 4.0f; elapsed < 9.95f; elapsed += 0.05f) {
        frameAt(*timer, elapsed);
    }
    std::vector<std::string> countdown;
    for (const auto& fired : m_manager.fired) {
        if (fired.names != "boomA") {
            countdown.push_back(fired.names + " " + fired.text);
            EXPECT_EQ(fired.position.x, 40.0f);
            EXPECT_EQ(fired.position.y, 84.0f);
        }
    }
    EXPECT_EQ(countdown, (std::vector<std::string>{"count 5", "count 4", "count 3", "supercount 2", "supercount 1"}));
    EXPECT_FALSE(timer->isTimeTextShown());
    EXPECT_FALSE(shown(text));
    // Without the user's option the number never shows.
    m_services.showTimerText = false;
    timer->start(10.0f);
    timer->running = true;
    frameAt(*timer, 1.0f);
    EXPECT_TRUE(timer->isTimeTextShown());
    EXPECT_FALSE(shown(text));
}

TEST_F(GameTimerTest, AFreezeHoldsTheTimerUntilItIsBroken) {
    m_class.warningTime = 0.0f;
    const Ref<GameTimer> timer = running(10.0f);
    timer->addFreeze(0.5f);
    EXPECT_EQ(timer->getFreezeLeft(), 0.5f);
    EXPECT_FALSE(timer->isFreezeBroken());
    // Past the first segment's end, but frozen: nothing passes, and the ice fades in by 1/60 a step.
    for (int step = 0; step < 27; ++step) {
        frameAt(*timer, 6.0f);
    }
    EXPECT_TRUE(m_manager.fired.empty());
    EXPECT_NEAR(timer->getFreezeGlow(), 27.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(item(*timer, "freezeimg")->getOpacity(), 27.0f / 60.0f, 1e-4f);
    // A freeze added while one runs extends it.
    timer->addFreeze(0.5f);
    EXPECT_NEAR(timer->getFreezeLeft(), 0.5f - 27.0f * GameTimer::kTick + 0.5f, 1e-4f);
    // The freeze clock runs even while the timer does not.
    timer->running = false;
    for (int step = 0; step < 90; ++step) {
        frameAt(*timer, 6.0f);
    }
    timer->running = true;
    EXPECT_LE(timer->getFreezeLeft(), 0.0f);
    // Run out but not broken, it still holds.
    frameAt(*timer, 6.0f);
    EXPECT_TRUE(m_manager.fired.empty());
    timer->breakFreeze();
    EXPECT_TRUE(timer->isFreezeBroken());
    EXPECT_EQ(timer->getFreezeGlow(), 0.0f);
    ASSERT_EQ(m_app.sounds.size(), 1u);
    EXPECT_EQ(m_app.sounds[0].name, "timerfreezebreak");
    ASSERT_EQ(m_shell.events.size(), 1u);
    EXPECT_EQ(m_shell.events[0].name, "icedebris");
    EXPECT_EQ(m_shell.events[0].position.y, -30.0f);
    frameAt(*timer, 6.0f);
    EXPECT_EQ(firedNames(), std::vector<std::string>{"boomA"});
    EXPECT_EQ(item(*timer, "freezeimg")->getOpacity(), 0.0f);
    // Broken twice does nothing more; a freeze added after one ran out starts afresh.
    timer->breakFreeze();
    EXPECT_EQ(m_shell.events.size(), 1u);
    timer->addFreeze(0.2f);
    EXPECT_EQ(timer->getFreezeLeft(), 0.2f);
}

TEST_F(GameTimerTest, TheMessagesStopTheTimerAndBreakItsFreeze) {
    const Ref<GameTimer> timer = running(10.0f);
    timer->addFreeze(0.01f);
    frameAt(*timer, 1.0f);
    frameAt(*timer, 1.0f);
    dispatchMessage("thawtimer", m_services.messages);
    EXPECT_TRUE(timer->isFreezeBroken());
    dispatchMessage("levelcoolingdown", m_services.messages);
    EXPECT_FALSE(timer->running);
}

// The count ticks when it reaches or passes a mark, at most once a call, and never at the mark at the level time
// itself, where every count ends.
TEST_F(GameTimerTest, TheBonusCountTicksAtEachMarkBeforeTheLevelTime) {
    const struct {
        const char* what;
        float levelTime, step, elapsed;
        std::vector<float> progress;
        int ticks;
    } cases[] = {
        // Marks at 5 and 10 s: landing exactly on 5 ticks; 10 is the level time.
        {"exact marks", 10.0f, 0.5f, 2.0f, {0.25f, 0.375f, 0.5f, 1.0f}, 1},
        {"between marks", 10.0f, 0.5f, 2.0f, {0.3f, 0.4f, 0.9f, 1.0f}, 1},
        {"just before the level time", 10.0f, 0.5f, 2.0f, {0.375f, 0.999f, 1.0f}, 1},
        // One call passes at most one mark.
        {"one call", 10.0f, 0.25f, 0.0f, {1.0f}, 1},
        {"every quarter", 10.0f, 0.25f, 0.0f, {0.3f, 0.6f, 0.8f, 1.0f}, 3},
        // Summed steps of a third or a tenth land a hair beside the level time; that mark does not tick either.
        {"thirds", 9.0f, 1.0f / 3.0f, 0.0f, {0.34f, 0.67f, 1.0f}, 2},
        {"tenths",
         10.0f,
         0.1f,
         0.0f,
         {0.15f, 0.25f, 0.35f, 0.45f, 0.55f, 0.65f, 0.75f, 0.85f, 0.95f, 1.0f},
         9},
        {"started past the last mark before the level time", 10.0f, 0.5f, 9.0f, {0.5f, 1.0f}, 0},
        {"no level time", 0.0f, 0.5f, 0.0f, {0.5f, 1.0f}, 0},
        {"no step", 10.0f, 0.0f, 2.0f, {0.5f, 1.0f}, 0},
        {"a negative step", 10.0f, -0.5f, 2.0f, {0.5f, 1.0f}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Ref<GameTimer> timer = running(c.levelTime);
        TimeUps ticks;
        timer->bonusTick.connect(&ticks, &TimeUps::onBonus);
        timer->bonusStep = c.step;
        timer->elapsed = c.elapsed;
        timer->setState(&timer->bonusCountingState);
        for (const float p : c.progress) {
            timer->getState()->setProgress(p);
            EXPECT_TRUE(std::isfinite(timer->elapsed));
            EXPECT_TRUE(std::isfinite(timer->getCurrentAngle()));
        }
        EXPECT_EQ(ticks.bonuses, c.ticks);
        EXPECT_EQ(timer->elapsed, c.levelTime);
    }
}

TEST_F(GameTimerTest, TheCountBreaksAFreezeAndTheDialWindsBackForTheNextLevel) {
    const Ref<GameTimer> timer = running(10.0f);
    frameAt(*timer, 7.5f);
    timer->addFreeze(3.0f);
    m_manager.midasConditions.clear();
    timer->setState(&timer->bonusCountingState);
    // The level is over: its character stops worrying about the sun.
    EXPECT_EQ(m_manager.midasConditions, (std::vector<std::pair<std::string, bool>>{{"worried", false}}));
    EXPECT_TRUE(timer->isFreezeBroken());
    EXPECT_EQ(m_shell.events.size(), 1u);
    timer->getState()->setProgress(1.0f);
    EXPECT_NEAR(timer->getCurrentAngle(), 1.5f * kPi, 1e-3f);

    timer->setState(&timer->resettingState);
    clearRecords();
    // The level's fade runs from 1 to 0: the dial winds on from where it stood to its first mark a turn later.
    timer->getState()->setProgress(1.0f);
    EXPECT_NEAR(timer->getCurrentAngle(), 1.5f * kPi, 1e-3f);
    timer->getState()->setProgress(0.5f);
    EXPECT_NEAR(timer->getCurrentAngle(), 1.75f * kPi, 1e-3f);
    EXPECT_FALSE(shown(item(*timer, "sunA")));
    // Past 0.8 the suns come back and the dial starts over.
    timer->getState()->setProgress(0.1f);
    EXPECT_TRUE(shown(item(*timer, "sunA")));
    EXPECT_TRUE(shown(item(*timer, "sunB")));
    EXPECT_EQ(timer->getCurrentSegment()->explodeEvent, "boomA");
    timer->getState()->setProgress(0.0f);
    EXPECT_EQ(timer->getCurrentSegment()->explodeEvent, "boomA");
    // Winding back passes the first segment again without giving the character its condition.
    EXPECT_TRUE(m_manager.midasConditions.empty());
}

TEST_F(GameTimerTest, TheWheelFlipsOnlyToADifferentFace) {
    const Ref<GameTimer> timer = running(10.0f);
    dxdriver::EngineSurface& wheel = dynamic_cast<dxdriver::EngineSurface&>(*timer->getWheelSurface());
    ASSERT_EQ(wheel.getWidth(), 24);
    ASSERT_EQ(wheel.getHeight(), 48);
    const auto pixelAt = [&](int x, int y) { return testsupport::pixelsOf(wheel)[static_cast<size_t>(y * 24 + x)]; };
    EXPECT_FALSE(timer->isFlipping());
    EXPECT_EQ(pixelAt(12, 12), 0xfff0c020u);

    frameAt(*timer, 5.1f);
    EXPECT_TRUE(timer->isFlipping());
    EXPECT_EQ(pixelAt(12, 36), 0xff3040a0u);
    for (int step = 0; step < 126; ++step) {
        frameAt(*timer, 5.1f);
    }
    EXPECT_FALSE(timer->isFlipping());
    EXPECT_EQ(item(*timer, "sunwheel")->rotation, 0.0f);
    EXPECT_EQ(pixelAt(12, 12), 0xff3040a0u);

    // A segment with the face the wheel shows does not flip it.
    GameTimerSegmentDef last = *m_class.segments.rbegin();
    m_class.segments.erase(std::prev(m_class.segments.end()));
    last.timerFace = "face_sun";
    m_class.segments.insert(last);
    const Ref<GameTimer> same = running(10.0f);
    frameAt(*same, 5.1f);
    EXPECT_FALSE(same->isFlipping());
}

TEST_F(GameTimerTest, ARunningTimerMatchesTheGoldenPicture) {
    m_services.showTimerText = true;
    m_class.warningTime = 1.0f;
    const Ref<GameTimer> timer = running(10.0f);
    for (int step = 0; step < 40; ++step) {
        frameAt(*timer, 5.1f + 0.05f * static_cast<float>(step));
    }
    // Halfway through the flip to the moon, with the ice a quarter in.
    timer->addFreeze(0.2f);
    for (int step = 0; step < 15; ++step) {
        frameAt(*timer, 7.1f);
    }
    EXPECT_TRUE(timer->isFlipping());
    expectGolden(m_root.get(), 90, 100, "game_timer");
}

} // namespace
} // namespace gametest
