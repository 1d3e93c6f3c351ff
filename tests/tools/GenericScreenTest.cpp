// Generic screens and transitions: the screen's state after each update for combinations of
// transitions, delay and calls, and the transition progress through starts and reversals.
#include "tools/GenericScreen.h"

#include "engine/UpdateContext.h"
#include "tests/tools/LayoutFixture.h"
#include "tools/Transition.h"

#include <string>
#include <vector>

namespace toolstest {
namespace {

using engine::Ref;

class GenericScreenTest : public LayoutFixture {
protected:
    // Runs one update of the component with only the step length set.
    static void step(engine::Component& c, float dt) {
        engine::UpdateContext ctx;
        ctx.dt = dt;
        c.update(&ctx);
    }
};

TEST_F(GenericScreenTest, StatePerUpdateFollowsDelayAndTransitions) {
    enum Kind { kNone, kFade };
    struct Case {
        const char* name;
        Kind transitions;
        float delay;
        const char* calls;       // s show, h hide, H hide keeping input, u update by 0.25 s
        std::vector<int> states; // after each update
    };
    using S = GenericScreen;
    // Updates are 0.25 s each. A delay of 0.5 still holds the screen in kShowDelay after exactly
    // 0.5 s and starts showing only on the third update. With a 0.5 fade, progress is full after
    // two updates, yet kShown comes on the third. A hide while hidden stays kHidden.
    const Case cases[] = {
        {"plain show", kNone, 0.0f, "suu", {S::kShowing, S::kShown}},
        {"plain hide", kNone, 0.0f, "suuhuu", {S::kShowing, S::kShown, S::kHiding, S::kHidden}},
        {"delay is strict", kNone, 0.5f, "suuuu", {S::kShowDelay, S::kShowDelay, S::kShowing, S::kShown}},
        {"fade 0.5", kFade, 0.0f, "suuuu", {S::kShowing, S::kShowing, S::kShown, S::kShown}},
        {"fade hide",
         kFade,
         0.0f,
         "suuuuhuuuu",
         {S::kShowing, S::kShowing, S::kShown, S::kShown, S::kHiding, S::kHiding, S::kHidden, S::kHidden}},
        {"hide interrupts show", kFade, 0.0f, "suHuuuu", {S::kShowing, S::kHiding, S::kHiding, S::kHidden, S::kHidden}},
        {"hide when hidden", kNone, 0.0f, "suuhuuhu", {S::kShowing, S::kShown, S::kHiding, S::kHidden, S::kHidden}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ref<GenericScreen> screen(new GenericScreen());
        m_scene->addChild(screen.get());
        // One fade serves both directions, so the show and hide times both read 0.5. Attaching it
        // sets the screen's opacity to 0 before any show.
        if (c.transitions == kFade) {
            const Ref<Transition> fade(new FadeTransition(0.5f));
            screen->setTransitions(fade.get(), fade.get());
            EXPECT_FLOAT_EQ(screen->getShowTime(), 0.5f);
            EXPECT_FLOAT_EQ(screen->getHideTime(), 0.5f);
            EXPECT_FLOAT_EQ(screen->getOpacity(), 0.0f);
        }
        screen->setDelay(c.delay);
        std::vector<int> states;
        for (const char* call = c.calls; *call; ++call) {
            switch (*call) {
            case 's':
                screen->show();
                EXPECT_FALSE(screen->isSettled());
                break;
            case 'h':
                screen->hide(false);
                break;
            case 'H':
                screen->hide(true);
                break;
            default:
                step(*screen, 0.25f);
                states.push_back(screen->getState());
                break;
            }
        }
        EXPECT_EQ(states, c.states);
        if (c.transitions == kFade && screen->getState() == S::kShown) {
            EXPECT_FLOAT_EQ(screen->getOpacity(), 1.0f);
        }
        // Without a fade a hidden screen is hidden through the suppressed visible flag; with one
        // it is hidden through opacity 0.
        if (screen->getState() == S::kHidden) {
            EXPECT_TRUE(screen->isFinished());
            EXPECT_TRUE(screen->isSettled());
            if (c.transitions == kFade) {
                EXPECT_FLOAT_EQ(screen->getOpacity(), 0.0f);
            } else {
                EXPECT_TRUE(screen->suppressedFlags & engine::kFlagVisible);
            }
        }
        // Each case removes its screen so the next case's screen is alone in the scene.
        m_scene->removeChild(screen.get());
    }
}

TEST_F(GenericScreenTest, InputFollowsFocusAndHidingKeepsOrDropsTheInputLayer) {
    // With free input off, only screens given focus may receive input.
    m_scene->setFreeInput(false);
    const Ref<GenericScreen> screen(new GenericScreen());
    m_scene->addChild(screen.get());
    screen->setInputFocus(true, true, false, false);
    EXPECT_TRUE(m_scene->isInputAllowed(screen.get()));
    screen->show();
    step(*screen, 0.1f);
    step(*screen, 0.1f);
    EXPECT_FALSE(screen->suppressedFlags & engine::kFlagInteractive);
    // hide(true) suppresses the screen's own interaction but keeps its input layer in the scene;
    // hide(false) drops it.
    screen->hide(true);
    EXPECT_TRUE(screen->suppressedFlags & engine::kFlagInteractive);
    EXPECT_TRUE(m_scene->isInputAllowed(screen.get()));
    screen->hide(false);
    EXPECT_FALSE(m_scene->isInputAllowed(screen.get()));
}

TEST_F(GenericScreenTest, AScreenWhoseLayoutFailedClosesAfterItsDelay) {
    const Ref<GenericScreen> screen(new GenericScreen("layouts/absent.xml", nullptr));
    EXPECT_TRUE(screen->hasLoadFailed());
    screen->setDelay(0.1f);
    screen->show();
    // Eight updates of 0.25 s give the failed screen up to 2 s to reach kHidden after the 0.1 s
    // delay.
    for (int i = 0; i < 8 && screen->getState() != GenericScreen::kHidden; ++i) {
        step(*screen, 0.25f);
    }
    EXPECT_EQ(screen->getState(), GenericScreen::kHidden);
}

TEST(TransitionTest, ProgressStartReverseAndZeroDuration) {
    struct Case {
        const char* name;
        float duration;
        const char* script;          // f start forward, b start backward, q set 0.25, u update 0.25 s
        std::vector<float> progress; // after each update
        bool finished;
    };
    // A forward start while already running keeps the progress ("same direction again" reads 0.25
    // then 0.5). After a finished run, a forward start begins from 0 even though progress was set
    // to 0.25. A zero or negative duration finishes at the start, with no update.
    const Case cases[] = {
        {"forward", 1.0f, "fuuuu", {0.25f, 0.5f, 0.75f, 1.0f}, true},
        {"backward begins near 1", 1.0f, "fuuuubuu", {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f}, false},
        {"set 0.25 mid-run", 1.0f, "fquuu", {0.5f, 0.75f, 1.0f}, true},
        {"reverse halfway", 1.0f, "fuubuu", {0.25f, 0.5f, 0.25f, 0.0f}, true},
        {"same direction again", 1.0f, "fufu", {0.25f, 0.5f}, false},
        {"restart from the beginning", 1.0f, "fuuuuqfu", {0.25f, 0.5f, 0.75f, 1.0f, 0.25f}, false},
        {"zero duration", 0.0f, "f", {}, true},
        {"negative duration backward", -2.0f, "b", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ref<engine::Container> target(new engine::Container());
        const Ref<FadeTransition> fade(new FadeTransition(c.duration));
        fade->attach(target.get());
        EXPECT_TRUE(fade->isFinished());
        std::vector<float> progress;
        for (const char* s = c.script; *s; ++s) {
            engine::UpdateContext ctx;
            ctx.dt = 0.25f;
            switch (*s) {
            case 'f':
                fade->start(Transition::kForward);
                break;
            case 'b':
                fade->start(Transition::kBackward);
                break;
            case 'q':
                fade->setProgress(0.25f);
                break;
            default:
                fade->apply(&ctx, nullptr);
                progress.push_back(fade->getProgress());
                // Every update writes the progress to the target as its opacity.
                EXPECT_FLOAT_EQ(target->getOpacity(), fade->getProgress());
                break;
            }
        }
        ASSERT_EQ(progress.size(), c.progress.size());
        for (size_t i = 0; i < progress.size(); ++i) {
            EXPECT_NEAR(progress[i], c.progress[i], 1e-6f) << "update " << i;
        }
        EXPECT_EQ(fade->isFinished(), c.finished);
    }
    // Zero duration ends at the end progress of its direction.
    const Ref<engine::Container> target(new engine::Container());
    const Ref<FadeTransition> instant(new FadeTransition(0.0f));
    instant->attach(target.get());
    instant->start(Transition::kForward);
    EXPECT_FLOAT_EQ(instant->getProgress(), 1.0f);
    EXPECT_FLOAT_EQ(target->getOpacity(), 1.0f);
    instant->start(Transition::kBackward);
    EXPECT_FLOAT_EQ(target->getOpacity(), 0.0f);
}

// The fade-in's default duration is 0.3. At progress 0 it leaves the full opacity of 1 untouched.
// The fade-out brings opacity to 0 at progress 1, and a progress of −5 is clamped to 0.
TEST(TransitionTest, OneWayFadesOnlyRaiseOrOnlyLower) {
    const Ref<engine::Container> target(new engine::Container());
    const Ref<FadeInTransition> in(new FadeInTransition());
    EXPECT_FLOAT_EQ(in->getDuration(), 0.3f);
    in->attach(target.get());
    in->setProgress(0.0f);
    EXPECT_FLOAT_EQ(target->getOpacity(), 1.0f);
    target->setOpacity(0.0f);
    const Ref<FadeOutTransition> out(new FadeOutTransition(1.0f));
    out->attach(target.get());
    out->setProgress(1.0f);
    EXPECT_FLOAT_EQ(target->getOpacity(), 0.0f);
    out->setProgress(-5.0f);
    EXPECT_FLOAT_EQ(out->getProgress(), 0.0f);
}

} // namespace
} // namespace toolstest
