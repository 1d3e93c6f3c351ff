// The character's visuals: how long animations and slide shows play by their repeat count and lifetime, with or
// without an element to show them in; the animation's message; a frame of an animation as a still image; the
// layout elements hidden and shown; effect screens at their start and removed or left to fade.
#include "game/hud/MidasDudeVisual.h"

#include "data/MessageMap.h"
#include "engine/AnimatedImage.h"
#include "engine/AnimationData.h"
#include "engine/Image.h"
#include "game/hud/MidasDude.h"
#include "tests/game/hud/MidasDudeFixture.h"
#include "tools/GenericScreen.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace hudtest {
namespace {

// Counts the plays of an animation and the dispatches of a message.
struct DudeCounter : sigslot::HasSlots {
    void onStopped(unsigned int) { ++stops; }
    void onMessage() { ++messages; }
    int stops = 0;
    int messages = 0;
};

class MidasDudeVisualTest : public MidasDudeFixture {
protected:
    MidasDudeVisualTest() { m_dude = make("shows"); }

    // Triggers the event and plays it to its end: the seconds it took, or -1 when it never ended in 10 s.
    float playEvent(const std::string& name) {
        m_dude->triggerEvent(name);
        step(*m_dude);
        EXPECT_TRUE(m_dude->isInEvent()) << name;
        float elapsed = kFrame;
        for (; m_dude->isInEvent(); elapsed += kFrame) {
            if (elapsed > 10.0f) {
                return -1.0f;
            }
            step(*m_dude);
        }
        return elapsed;
    }

    bool isHidden(const std::string& element) {
        engine::Component* const component = m_dude->getScreen()->getComponent(element, true);
        return component && (component->suppressedFlags & engine::kFlagVisible);
    }

    engine::Ref<MidasDude> m_dude;
};

TEST_F(MidasDudeVisualTest, AnimationsPlayByRepeatCountAndLifetimeEndingWithACompletePlay) {
    const struct {
        const char* event;
        int plays;
        float minSeconds;
        float maxSeconds;
    } cases[] = {
        {"once", 1, 0.5f, 0.6f},   // a lifetime shorter than one play
        {"thrice", 3, 1.5f, 1.7f}, // three plays
        {"long", 4, 2.0f, 2.2f},   // plays until 2 s have passed, the last one to its end
        {"lost", 1, 0.5f, 0.6f},   // no element shows it: its clock runs all the same
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        m_dude->triggerEvent(c.event);
        step(*m_dude);
        auto* const visual = dynamic_cast<MidasDudeVisualAnim*>(m_dude->getCurrentVisual());
        ASSERT_NE(visual, nullptr);
        DudeCounter counter;
        visual->getAnimation()->stoppedSignal.connect(&counter, &DudeCounter::onStopped);
        float elapsed = kFrame;
        for (; m_dude->isInEvent() && elapsed < 10.0f; elapsed += kFrame) {
            step(*m_dude);
        }
        EXPECT_EQ(counter.stops, c.plays);
        EXPECT_GE(elapsed, c.minSeconds);
        EXPECT_LE(elapsed, c.maxSeconds);
        EXPECT_EQ(phaseOf(*m_dude), "state:__base");
    }
}

TEST_F(MidasDudeVisualTest, TheAnimationMessageGoesAtItsFrameOrAtTheEnd) {
    DudeCounter counter;
    messageSignal("waved", m_services.messages).connect(&counter, &DudeCounter::onMessage);
    m_dude->triggerEvent("signal");
    float sentAt = -1.0f;
    for (float t = 0.0f; t < 1.0f; t += kFrame) {
        step(*m_dude);
        if (counter.messages == 1 && sentAt < 0.0f) {
            sentAt = t;
        }
    }
    EXPECT_EQ(counter.messages, 1);
    // Frame 2 shows from 0.25 s to 0.375 s.
    EXPECT_GE(sentAt, 0.25f);
    EXPECT_LT(sentAt, 0.375f);

    // A frame past the animation's last: at its end.
    counter.messages = 0;
    EXPECT_GE(playEvent("lateSignal"), 0.5f);
    EXPECT_EQ(counter.messages, 1);
}

TEST_F(MidasDudeVisualTest, ASlideShowOfThreeShowsSixSlidesInTwoPasses) {
    m_dude->triggerEvent("slides");
    step(*m_dude);
    auto* const visual = dynamic_cast<MidasDudeVisualSlideShow*>(m_dude->getCurrentVisual());
    ASSERT_NE(visual, nullptr);
    std::vector<std::string> slides;
    float elapsed = kFrame;
    for (; m_dude->isInEvent() && elapsed < 10.0f; elapsed += kFrame) {
        if (engine::Image* const shown = visual->getShownImage();
            shown && (slides.empty() || shown->getSurface()->getName() != slides.back())) {
            slides.push_back(shown->getSurface()->getName());
        }
        step(*m_dude);
    }
    ASSERT_EQ(slides.size(), 6u);
    EXPECT_EQ(slides[0], slides[3]);
    EXPECT_NE(slides[0], slides[1]);
    EXPECT_NE(slides[1], slides[2]);
    EXPECT_GE(elapsed, 1.5f);
    EXPECT_LE(elapsed, 1.7f);

    // Without the element the slides still take their time.
    const float lost = playEvent("lostSlides");
    EXPECT_GE(lost, 0.5f);
    EXPECT_LE(lost, 0.6f);
}

TEST_F(MidasDudeVisualTest, AFrameOfAnAnimationShowsAsAStillImageNeverPastEitherEnd) {
    engine::AnimationData* const data = m_theme->getAnimationData("wave");
    ASSERT_NE(data, nullptr);
    for (const auto& [event, frame] : {std::pair<const char*, int>{"frame", 2}, {"pastEnd", 3}, {"beforeStart", 0}}) {
        SCOPED_TRACE(event);
        m_dude->triggerEvent(event);
        step(*m_dude);
        auto* const visual = dynamic_cast<MidasDudeVisualImage*>(m_dude->getCurrentVisual());
        ASSERT_NE(visual, nullptr);
        ASSERT_NE(visual->getImage(), nullptr);
        EXPECT_EQ(visual->getImage()->getSurface(), data->getFrame(frame));
        EXPECT_EQ(visual->getImage()->getParent(), m_dude->getScreen()->getGroup("portrait", true));
        run(*m_dude, 0.6f);
    }
}

TEST_F(MidasDudeVisualTest, ElementsShowOnlyWhileTheirVisualDoes) {
    // Every element a visual uses starts hidden; the base state's picture shows in "portrait".
    EXPECT_FALSE(isHidden("portrait"));
    EXPECT_TRUE(isHidden("animattach"));
    m_dude->triggerEvent("once");
    step(*m_dude);
    EXPECT_TRUE(isHidden("portrait"));
    EXPECT_FALSE(isHidden("animattach"));
    run(*m_dude, 0.6f);
    EXPECT_FALSE(isHidden("portrait"));
    EXPECT_TRUE(isHidden("animattach"));
}

TEST_F(MidasDudeVisualTest, EffectsStartAtTheirAttachAndAreRemovedOnlyWithInstaKill) {
    m_dude->triggerEvent("sparkle");
    step(*m_dude);
    MidasDudeVisual* const sparkle = m_dude->getCurrentVisual();
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->getEffects().size(), 2u);
    EXPECT_EQ(m_services.shownEffects, (std::vector<std::string>{"glow", "sparks"}));
    ASSERT_EQ(m_services.effects.size(), 2u);
    for (const auto& effect : m_services.effects) {
        EXPECT_EQ(effect->getPosition(), engine::Vector2<float>(70.0f, 80.0f));
    }
    run(*m_dude, 0.6f);
    EXPECT_TRUE(sparkle->getEffects().empty());
    EXPECT_FALSE(m_services.effects[0]->getOwnFlags() & engine::kFlagRemovePending);

    // Without "fxattach": the class's default start.
    m_dude->triggerEvent("sparkleKill");
    step(*m_dude);
    ASSERT_EQ(m_services.effects.size(), 3u);
    EXPECT_EQ(m_services.effects[2]->getPosition(), engine::Vector2<float>(5.0f, 6.0f));
    run(*m_dude, 0.6f);
    EXPECT_TRUE(m_services.effects[2]->getOwnFlags() & engine::kFlagRemovePending);
}

} // namespace
} // namespace hudtest
