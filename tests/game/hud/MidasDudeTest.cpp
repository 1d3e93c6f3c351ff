// The commenting character's conditions, events and sleep: states chosen by the priority list, events queued behind
// the running visual, interrupting, weak and ignored events, dozing off in normal play and waking on the mouse, and
// the draws of visuals.
#include "game/hud/MidasDude.h"

#include "engine/Random.h"
#include "game/hud/MidasDudeVisual.h"
#include "tests/game/hud/MidasDudeFixture.h"
#include "tools/TextItem.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace hudtest {
namespace {

using Phases = std::vector<std::string>;

class MidasDudeTest : public MidasDudeFixture {};

TEST_F(MidasDudeTest, ConditionsChooseTheStateByPriorityAndTheSwitchWaitsForTheVisual) {
    const engine::Ref<MidasDude> dude = make("std");
    ASSERT_TRUE(dude);
    EXPECT_EQ(phaseOf(*dude), "state:__base");

    dude->setCondition("normalidle", true);
    EXPECT_EQ(dude->getDesiredStateName(), "normalidle");
    // The base state's picture (0.5 s) plays to its end before the character moves on.
    EXPECT_EQ(trace(*dude, 0.6f), (Phases{"state:__base", "state:normalidle"}));

    const struct {
        const char* condition;
        bool on;
        const char* desired;
    } cases[] = {
        {"clickfrenzy", true, "clickfrenzy"}, // later in the list wins
        {"ghost", true, "clickfrenzy"},       // listed, but no state of that name
        {"unlisted", true, "clickfrenzy"},    // a state, but not listed
        {"clickfrenzy", false, "normalidle"}, // "ghost" is passed over on the way down
        {"normalidle", false, "__base"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        dude->setCondition(c.condition, c.on);
        EXPECT_EQ(dude->getDesiredStateName(), c.desired);
    }
    dude->setCondition("clickfrenzy", true);
    EXPECT_EQ(trace(*dude, 0.6f), (Phases{"state:normalidle", "state:clickfrenzy"}));
    dude->resetConditions();
    EXPECT_TRUE(dude->getConditions().empty());
    EXPECT_EQ(dude->getDesiredStateName(), "__base");
}

TEST_F(MidasDudeTest, EventsOfOneFramePlayInTheirOrderOnceTheRunningVisualEnds) {
    const engine::Ref<MidasDude> dude = make("std");
    run(*dude, 0.1f);
    dude->triggerEvent("nod");
    dude->triggerEvent("shrug");
    EXPECT_EQ(dude->getQueuedEventCount(), 2u);
    const Phases phases = trace(*dude, 2.0f);
    EXPECT_EQ(phases, (Phases{"state:__base", "event:nod", "event:shrug", "state:__base"}));
    EXPECT_EQ(dude->getQueuedEventCount(), 0u);
}

TEST_F(MidasDudeTest, AnInterruptingEventDropsTheBubbleAndTheQueue) {
    const engine::Ref<MidasDude> dude = make("std");
    dude->setCondition("normalidle", true);
    // The state's first quote comes after half its period of 4 s.
    for (int frame = 0; frame < 64 * 4 && !dude->isQuoteShowing(); ++frame) {
        step(*dude);
    }
    ASSERT_TRUE(dude->isQuoteShowing());
    EXPECT_EQ(phaseOf(*dude), "state:normalidle");
    EXPECT_EQ(m_app.sounds.back().name, "hum");

    dude->triggerEvent("nod");
    dude->triggerEvent("cheer");
    EXPECT_FALSE(dude->isQuoteShowing());
    EXPECT_EQ(dude->getQueuedEventCount(), 1u);
    step(*dude);
    EXPECT_EQ(phaseOf(*dude), "event:cheer");
    // The event's own quote.
    ASSERT_TRUE(dude->isQuoteShowing());
    EXPECT_EQ(dude->getQuoteTextItem()->getString(), "HOORAY");
    EXPECT_EQ(trace(*dude, 2.0f), (Phases{"event:cheer", "state:normalidle"}));
}

TEST_F(MidasDudeTest, WeakIgnoredUnknownAndStateOwnEvents) {
    const engine::Ref<MidasDude> dude = make("std");
    dude->triggerEvent("glance");
    // Its picture would last 5 s, but it is weak: once the base state's picture has ended, the event comes and
    // is left again at once.
    EXPECT_EQ(trace(*dude, 0.6f), (Phases{"state:__base", "event:glance", "state:__base"}));

    // "poke" belongs to the state "normalidle" only.
    for (const char* name : {"hush", "nonesuch", "", "poke"}) {
        dude->triggerEvent(name);
    }
    EXPECT_EQ(dude->getQueuedEventCount(), 0u);
    dude->setCondition("normalidle", true);
    run(*dude, 0.6f);
    ASSERT_EQ(phaseOf(*dude), "state:normalidle");
    dude->triggerEvent("poke");
    EXPECT_EQ(dude->getQueuedEventCount(), 1u);
}

TEST_F(MidasDudeTest, IdleNormalPlaySetsSleepOnceAndTheMouseWakesAtOnce) {
    const engine::Ref<MidasDude> dude = make("std");
    run(*dude, 4.9f);
    EXPECT_FALSE(dude->hasCondition("sleep"));
    run(*dude, 0.2f);
    EXPECT_TRUE(dude->hasCondition("sleep"));
    EXPECT_EQ(dude->getDesiredStateName(), "sleep");
    // Asleep it stays: the slide show of the sleeping state takes over.
    EXPECT_EQ(trace(*dude, 3.0f), (Phases{"state:__base", "state:sleep"}));

    m_engine.leftUpSignal.emit(engine::Vector2<int>(3, 4));
    EXPECT_FALSE(dude->hasCondition("sleep"));
    EXPECT_EQ(dude->getDesiredStateName(), "__base");
    EXPECT_EQ(dude->getIdleTime(), 0.0f);
    run(*dude, 5.1f);
    ASSERT_TRUE(dude->hasCondition("sleep"));
    m_engine.wheelSignal.emit(engine::Vector2<int>(3, 4), -120);
    EXPECT_FALSE(dude->hasCondition("sleep"));
    run(*dude, 5.1f);
    ASSERT_TRUE(dude->hasCondition("sleep"));
    dude->setCondition("clickfrenzy", true);
    EXPECT_FALSE(dude->hasCondition("sleep"));

    // In a bonus level, and between levels, nobody is idle.
    m_level.playingNormally = false;
    run(*dude, 6.0f);
    EXPECT_EQ(dude->getIdleTime(), 0.0f);
    m_manager.currentLevel = nullptr;
    run(*dude, 6.0f);
    EXPECT_FALSE(dude->hasCondition("sleep"));
}

TEST_F(MidasDudeTest, DrawsOfVisualsAvoidTheLastOneUnlessFiveDrawsFail) {
    const engine::Ref<MidasDude> dude = make("shows");
    const auto& events = dude->getDataClass()->events;
    const auto& trio = events.at("trio")->visuals;
    engine::srand(7);
    MidasDudeVisualClass* last = dude->pickVisual(trio);
    for (int i = 0; i < 60; ++i) {
        MidasDudeVisualClass* const picked = dude->pickVisual(trio);
        ASSERT_NE(picked, last) << "draw " << i;
        last = picked;
    }
    // One visual against one of a millionth of its weight: five draws give the same one again.
    const auto& lopsided = events.at("lopsided")->visuals;
    MidasDudeVisualClass* const first = dude->pickVisual(lopsided);
    EXPECT_EQ(dude->pickVisual(lopsided), first);
    EXPECT_EQ(first, lopsided.entries.front().item.get());
    // A single definition repeats.
    const auto& single = dude->getDataClass()->states.at("__base")->visuals;
    EXPECT_EQ(dude->pickVisual(single), dude->pickVisual(single));
}

} // namespace
} // namespace hudtest
