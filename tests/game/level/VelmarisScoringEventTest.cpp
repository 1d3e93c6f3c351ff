// Scoring events on recording fakes of the game manager and the application: the amount and its single crediting,
// items after their delays while the event holds itself, kill events, sub-events at their own point, the nesting
// limit, and the formatter of their texts.
#include "game/level/VelmarisScoringEvent.h"

#include "data/MessageMap.h"
#include "engine/Container.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/UpdateContext.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/TestEngine.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameMgr.h"
#include "tools/ScoringText.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::Ref;
using engine::Vector2;

// Builds one item of an event class's lists with a name, a delay in seconds, an offset and a kill
// event, which default to no delay, a zero offset and no kill event.
ScoringEventEntry entry(const std::string& name, float delay = 0.0f, Vector2<float> offset = {},
                        const std::string& killEvent = "") {
    ScoringEventEntry e;
    e.name = name;
    e.delay = delay;
    e.offset = offset;
    e.killEvent = killEvent;
    return e;
}

// Counts how often a connected signal is emitted; deriving from sigslot::HasSlots is what lets a
// member of it be connected as a slot.
struct EventCounter : sigslot::HasSlots {
    int count = 0;
    void onSignal() { ++count; }
};

class ScoringEventTest : public testing::Test {
protected:
    // The fx container is put in the scene, so effects the event makes in the fx layer count as in
    // the scene until a test takes one out of that container.
    ScoringEventTest() {
        m_scene->addChild(m_fx.get());
        m_services.fxLayer = m_fx.get();
        // A fixed seed keeps anything the event draws from the engine's random numbers the same on
        // every run.
        engine::srand(11);
    }

    // The returned Ref is the only hold from outside, so setting it to null shows whether the
    // event ends at once or keeps itself alive.
    Ref<VelmarisScoringEvent> fire(VelmarisScoringEventClass& eventClass, Vector2<float> position, int value,
                                   const std::string& text = "", float multiplier = 1.0f) {
        Ref<VelmarisScoringEvent> event(new VelmarisScoringEvent(&eventClass));
        event->fire(position, value, text, multiplier);
        return event;
    }

    // Emits the engine's update signal once with the given step; an event that holds itself
    // advances its delays and checks its running items on this signal.
    void frame(float dt) {
        engine::UpdateContext ctx;
        ctx.dt = dt;
        m_engine.updateSignal.emit(&ctx);
    }

    testsupport::TestEngine m_engine;
    // Records what the event asks of the game manager: score, splats made or refused, coins, stars
    // and fired sub-events.
    testsupport::FakeGameMgr m_manager;
    testsupport::FakeGameAppServices m_services;
    testsupport::FakeVelmarisApp m_app;
    Ref<engine::Scene> m_scene{new engine::Scene()};
    Ref<engine::Container> m_fx{new engine::Container("fx")};
};

// Worked amounts from the table: value 0 takes the 50 points, times 2 gives 100; a 0.5 multiplier
// is raised to 1, so 7 stays 7; 3 times 1.5 is 4.5, cut to 4; a value of -3 falls back to the 5
// points.
TEST_F(ScoringEventTest, TheAmountFollowsValueAndMultiplierAndIsCreditedExactlyOnce) {
    const struct {
        const char* what;
        int points;
        int value;
        float multiplier;
        bool instant;
        std::vector<std::string> splats;
        std::vector<std::string> missing;
        int amount;
        // Which of the splats made carry the amount and the score callback.
        std::vector<bool> carriers;
        int scoreAfterFire;
        int scoreAfterRelease;
    } cases[] = {
        {"the points when the value is 0, doubled", 50, 0, 2.0f, false, {}, {}, 100, {}, 0, 100},
        {"a multiplier below 1 counts as 1", 0, 7, 0.5f, false, {}, {}, 7, {}, 0, 7},
        {"a fractional product is cut toward 0", 0, 3, 1.5f, false, {}, {}, 4, {}, 0, 4},
        {"a negative value takes the points", 5, -3, 1.0f, false, {}, {}, 5, {}, 0, 5},
        {"instant points are credited at the fire", 20, 0, 1.0f, true, {}, {}, 20, {}, 20, 20},
        {"one splat carries the amount", 0, 9, 1.0f, false, {"s1"}, {}, 9, {true}, 0, 0},
        {"of two splats only the first carries it", 0, 9, 1.0f, false, {"s1", "s2"}, {}, 9, {true, false}, 0, 0},
        {"instant points leave every splat without it", 0, 9, 1.0f, true, {"s1", "s2"}, {}, 9, {false, false}, 9, 9},
        {"a splat that cannot be made leaves it to the end", 0, 9, 1.0f, false, {"s1"}, {"s1"}, 9, {}, 0, 9},
        {"the first splat made carries it", 0, 9, 1.0f, false, {"s1", "s2"}, {"s1"}, 9, {true}, 0, 0},
    };
    // Each case starts from a zero score and empty splat records and uses a new event class, so
    // nothing carries over from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_manager.score = 0;
        m_manager.splats.clear();
        m_manager.madeSplats.clear();
        m_manager.makeSplats = true;
        // Names in this set are ones the fake refuses to make; the splat call is still recorded,
        // so the count of calls matches the class's splats while madeSplats holds only those
        // actually made.
        m_manager.missingSplats = {c.missing.begin(), c.missing.end()};
        VelmarisScoringEventClass eventClass;
        eventClass.points = c.points;
        eventClass.instantPoints = c.instant;
        for (const std::string& name : c.splats) {
            eventClass.splats.push_back(entry(name));
        }
        // The text passes through unchanged as each splat's format, and every splat call gets the
        // whole amount as its value, whichever one carries the callback.
        Ref<VelmarisScoringEvent> event = fire(eventClass, {0.0f, 0.0f}, c.value, "+%d", c.multiplier);
        EXPECT_EQ(event->getAmount(), c.amount);
        EXPECT_EQ(m_manager.score, c.scoreAfterFire);
        ASSERT_EQ(m_manager.splats.size(), c.splats.size());
        for (const auto& call : m_manager.splats) {
            EXPECT_EQ(call.format, "+%d");
            EXPECT_EQ(call.value, c.amount);
        }
        // A made splat carries the amount when its callback is set; at most one does, and none
        // does when the points are credited at the fire.
        std::vector<bool> carriers;
        for (const auto& splat : m_manager.madeSplats) {
            carriers.push_back(static_cast<bool>(splat->callback));
        }
        EXPECT_EQ(carriers, c.carriers);

        // Letting go of the only Ref ends this event, which has no delayed items; with no carrier
        // splat it credits the amount here, otherwise the score waits for the splat's callback.
        event = nullptr;
        EXPECT_EQ(m_manager.score, c.scoreAfterRelease);
        // The splats finish and hand their value to their callback.
        for (const auto& splat : m_manager.madeSplats) {
            if (splat->callback) {
                splat->callback(splat->value);
            }
        }
        // Whichever path is taken, the score ends equal to the amount, so it was credited once and
        // never twice.
        EXPECT_EQ(m_manager.score, c.amount);
    }
}

// Worked positions: the fire at 100,100 plus the class offset 5,0 puts the event at 105,100; each
// item adds its own offset to that, giving 106,101 for the effect, 106,102 for the coin and
// 108,104 for the star.
TEST_F(ScoringEventTest, ItemsRunAfterTheirDelaysWhileTheEventHoldsItself) {
    VelmarisScoringEventClass eventClass;
    eventClass.points = 10;
    eventClass.offset = {5.0f, 0.0f};
    eventClass.effects.push_back(entry("spark", 0.0f, {1.0f, 1.0f}));
    eventClass.sounds.push_back(entry("ding", 0.5f));
    eventClass.messages.push_back(entry("levelfanfare", 1.0f));
    ScoringEventCoinDef coin;
    coin.animation = "gold";
    coin.value = 2;
    coin.offset = {1.0f, 2.0f};
    coin.startScale = 0.5f;
    coin.coinEffect = "glint";
    coin.delay = 0.25f;
    eventClass.coins.push_back(coin);
    ScoringEventStarDef star;
    star.offset = {3.0f, 4.0f};
    star.velocity = 50.0f;
    star.startScale = 0.75f;
    star.delay = 0.25f;
    eventClass.stars.push_back(star);
    EventCounter fanfare;
    // Ties the counter to the level fanfare message in the services' message map, so the delayed
    // message item can be seen arriving.
    messageSignal("levelfanfare", m_services.messages).connect(&fanfare, &EventCounter::onSignal);

    Ref<VelmarisScoringEvent> event = fire(eventClass, {100.0f, 100.0f}, 0);
    VelmarisScoringEvent* const held = event.get();
    EXPECT_EQ(held->getPosition(), Vector2<float>(105.0f, 100.0f));
    ASSERT_EQ(m_services.effects.size(), 1u);
    EXPECT_EQ(m_services.effects[0]->getPosition(), Vector2<float>(106.0f, 101.0f));
    EXPECT_TRUE(m_app.sounds.empty());
    // Delayed items and a running effect make the event hold a reference to itself, so dropping
    // the caller's Ref below leaves the raw pointer valid.
    EXPECT_TRUE(held->isHoldingItself());
    event = nullptr;

    // 0.2 s is still short of the coin's and star's 0.25 s delay; the next 0.1 s step takes the
    // total to 0.3 s and both are made.
    frame(0.2f);
    EXPECT_TRUE(m_manager.coins.empty());
    frame(0.1f);
    ASSERT_EQ(m_manager.coins.size(), 1u);
    EXPECT_EQ(m_manager.coins[0].animation, "gold");
    EXPECT_EQ(m_manager.coins[0].value, 2);
    EXPECT_EQ(m_manager.coins[0].position, Vector2<float>(106.0f, 102.0f));
    EXPECT_EQ(m_manager.coins[0].startScale, 0.5f);
    EXPECT_EQ(m_manager.coins[0].coinEffect, "glint");
    ASSERT_EQ(m_manager.stars.size(), 1u);
    EXPECT_EQ(m_manager.stars[0].position, Vector2<float>(108.0f, 104.0f));
    EXPECT_EQ(m_manager.stars[0].launchSpeed, 50.0f);
    EXPECT_EQ(m_manager.stars[0].scale, 0.75f);
    // The total is now 0.6 s, past the sound's 0.5 s but not the message's 1.0 s; the next step
    // brings it to 1.1 s.
    frame(0.3f);
    ASSERT_EQ(m_app.sounds.size(), 1u);
    EXPECT_EQ(m_app.sounds[0].name, "ding");
    EXPECT_EQ(fanfare.count, 0);
    frame(0.5f);
    EXPECT_EQ(fanfare.count, 1);
    // Nothing is pending, but the effect still runs: the event waits for it and credits nothing yet.
    EXPECT_EQ(held->getPendingCount(), 0u);
    EXPECT_EQ(m_manager.score, 0);
    // Marking the effect finished lets the next frame see nothing running, so the event drops its
    // own hold and credits the 10 points then.
    m_services.effects[0]->finished = true;
    frame(0.1f);
    // Credited as the event let go of itself; it is gone from the update signal.
    EXPECT_EQ(m_manager.score, 10);
    // A further frame changes nothing, which shows the released event no longer answers the update
    // signal.
    frame(0.1f);
    EXPECT_EQ(m_manager.score, 10);
}

// With no delay and no effect there is nothing to wait for, so the event does not hold itself and
// ends, crediting its 30 points, as soon as its Ref is dropped.
TEST_F(ScoringEventTest, AnEventWithOnlyImmediateItemsEndsWhenItsCallerLetsGo) {
    VelmarisScoringEventClass eventClass;
    eventClass.points = 30;
    eventClass.sounds.push_back(entry("ding"));
    eventClass.subEvents.push_back(entry("after", 0.0f, {100.0f, 50.0f}));
    Ref<VelmarisScoringEvent> event = fire(eventClass, {400.0f, 300.0f}, 0);
    EXPECT_FALSE(event->isHoldingItself());
    EXPECT_EQ(m_app.sounds.size(), 1u);
    // A sub-event fires at its offset, whatever the event's position, with value 0 and no text.
    ASSERT_EQ(m_manager.fired.size(), 1u);
    EXPECT_EQ(m_manager.fired[0].names, "after");
    EXPECT_EQ(m_manager.fired[0].position, Vector2<float>(100.0f, 50.0f));
    EXPECT_EQ(m_manager.fired[0].value, 0);
    EXPECT_EQ(m_manager.fired[0].text, "");
    EXPECT_EQ(m_manager.score, 0);
    event = nullptr;
    EXPECT_EQ(m_manager.score, 30);
}

// Three effects and two splats start at the fire, and a fourth effect waits one second; the fx
// layer is moved to 7,0 so its offset shows in where the kill events land.
TEST_F(ScoringEventTest, KillFiresTheKillEventsOfWhatStillRunsInTheScene) {
    m_manager.makeSplats = true;
    VelmarisScoringEventClass eventClass;
    eventClass.effects.push_back(entry("smoke", 0.0f, {10.0f, 0.0f}, "aftersmoke"));
    eventClass.effects.push_back(entry("gone", 0.0f, {}, "aftergone"));
    eventClass.effects.push_back(entry("quiet"));
    eventClass.splats.push_back(entry("pop", 0.0f, {0.0f, -5.0f}, "afterpop"));
    eventClass.splats.push_back(entry("done", 0.0f, {}, "afterdone"));
    eventClass.splats[0].overrideLifetime = 3.0f;
    eventClass.effects.push_back(entry("late", 1.0f, {}, "afterlate"));
    m_fx->setPosition(7.0f, 0.0f);

    Ref<VelmarisScoringEvent> event = fire(eventClass, {100.0f, 100.0f}, 4);
    ASSERT_EQ(m_services.effects.size(), 3u);
    ASSERT_EQ(m_manager.madeSplats.size(), 2u);
    // The splat entry's override lifetime becomes the made splat's life.
    EXPECT_EQ(m_manager.madeSplats[0]->life, 3.0f);
    // The splats are not in the scene here; one of them and one effect finish on their own.
    m_scene->addChild(m_manager.madeSplats[0].get());
    m_manager.madeSplats[1]->remainingLife = -1.0f;
    m_fx->removeChild(m_services.effects[1].get());
    frame(0.1f);
    // Of five items, the splat with negative remaining life is gone after the frame, leaving four;
    // the effect taken out of the fx layer still counts as running.
    EXPECT_EQ(event->getRunningCount(), 4u);

    // Worked kill positions: the splat at 100,100 with offset 0,-5 fires afterpop at 100,95; smoke
    // at 110,100 inside the fx layer at 7,0 fires aftersmoke at 117,100.
    event->kill();
    std::vector<std::string> fired;
    for (const auto& call : m_manager.fired) {
        fired.push_back(call.names + "@" + std::to_string(static_cast<int>(call.position.x)) + "," +
                        std::to_string(static_cast<int>(call.position.y)));
    }
    // Splats first, then effects; an effect out of the scene and one without a kill event fire nothing.
    EXPECT_EQ(fired, (std::vector<std::string>{"afterpop@100,95", "aftersmoke@117,100"}));
    EXPECT_EQ(event->getRunningCount(), 0u);
    // Killing stops every effect that was running, once each, including the one no longer in the
    // scene.
    EXPECT_EQ(m_services.effects[0]->stops, 1);
    EXPECT_EQ(m_services.effects[1]->stops, 1);
    EXPECT_TRUE(m_manager.madeSplats[0]->isFinished());
    // Pending items still run, and the event holds itself until the last effect has finished.
    frame(1.0f);
    ASSERT_EQ(m_services.effects.size(), 4u);
    VelmarisScoringEvent* const held = event.get();
    event = nullptr;
    EXPECT_EQ(held->getRunningCount(), 1u);
    m_services.effects[3]->finished = true;
    frame(0.1f);
    // The amount of 4 rides on the first splat's callback, which is never called here, so the
    // score stays 0 after the event ends.
    EXPECT_EQ(m_manager.score, 0);
}

// The hook below answers each sub-event fire with a new event of the same class fired at once, so
// every event fires itself again inside its own fire until the nesting limit cuts the chain.
TEST_F(ScoringEventTest, SubEventsThatFireThemselvesAtOnceStopAtTheNestingLimit) {
    VelmarisScoringEventClass eventClass;
    eventClass.name = "echo";
    eventClass.subEvents.push_back(entry("echo"));
    std::vector<Ref<VelmarisScoringEvent>> made;
    // The made events are kept in this vector so each nested event lives while the test runs.
    m_manager.onFire = [&](const testsupport::FakeGameMgr::Fired& call) {
        made.emplace_back(new VelmarisScoringEvent(&eventClass));
        made.back()->fire(call.position, call.value, call.text, 1.0f);
        return made.back().get();
    };
    m_engine.log.clear();
    const Ref<VelmarisScoringEvent> event = fire(eventClass, {0.0f, 0.0f}, 1);
    // The outermost fire comes straight from the test and is not recorded by the manager, so the
    // recorded fires are one fewer than the nesting limit.
    EXPECT_EQ(m_manager.fired.size(), static_cast<size_t>(VelmarisScoringEvent::kMaxNesting - 1));
    // The chain is cut once, and a later fire runs its whole depth again.
    fire(eventClass, {0.0f, 0.0f}, 1);
    EXPECT_EQ(m_manager.fired.size(), static_cast<size_t>(2 * (VelmarisScoringEvent::kMaxNesting - 1)));
}

TEST_F(ScoringEventTest, WithoutAGameManagerNothingFiresAndNothingIsCredited) {
    VelmarisScoringEventClass eventClass;
    eventClass.points = 10;
    eventClass.instantPoints = false;
    eventClass.sounds.push_back(entry("ding"));
    // With no game manager instance the event plays no sound and credits nothing, not even when
    // its Ref is dropped; the fake is put back before the checks so the instance is set again
    // whatever they find.
    IVelmarisGameMgr::setInstance(nullptr);
    Ref<VelmarisScoringEvent> event = fire(eventClass, {0.0f, 0.0f}, 0);
    event = nullptr;
    IVelmarisGameMgr::setInstance(&m_manager);
    EXPECT_TRUE(m_app.sounds.empty());
    EXPECT_EQ(m_manager.score, 0);
}

// Only the first %d or %i is filled in, with optional flags -, +, 0 or space and a width; %%
// becomes %, and other conversions, a second integer, a width of 1000 and a lone % stay as
// written; thousands are grouped with commas, which count toward the width, as in 001,234 for
// width 7.
TEST(ScoringTextTest, OneIntegerConversionAndPercentSignsAreFormattedAndTheRestShowsAsItStands) {
    const struct {
        const char* format;
        int value;
        const char* shown;
    } cases[] = {
        {"+%d", 25, "+25"},
        {"%i points", -3, "-3 points"},
        {"100%% bonus", 7, "100% bonus"},
        {"%%d", 7, "%d"},
        {"%d of %d", 4, "4 of %d"},
        {"%s%n", 4, "%s%n"},
        {"%5d|%-4d|", 42, "   42|%-4d|"},
        {"%-4d|", 42, "42  |"},
        {"%+d %05d", 42, "+42 %05d"},
        {"%05d", -42, "-0042"},
        {"% d", 42, " 42"},
        {"%1000d", 1, "%1000d"},
        {"%", 1, "%"},
        {"50%", 1, "50%"},
        {"%d", INT_MIN, "-2,147,483,648"},
        {"+%d", 1300, "+1,300"},
        {"%07d", 1234, "001,234"},
        {"%-7d|", -1234, "-1,234 |"},
        {"", 9, ""},
    };
    // The format is streamed with each failure so the failing row can be told apart.
    for (const auto& c : cases) {
        EXPECT_EQ(formatScoringText(c.format, c.value), c.shown) << c.format;
    }
}

} // namespace
} // namespace gametest
