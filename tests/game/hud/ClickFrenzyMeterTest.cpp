// The click-frenzy meter on a small fixture layout and theme, with recording fakes of the game manager, the
// application, the level and the coin flights: building its slots, the state machine and the perfect frenzy's fast
// drain, stars and acid in flight, overflow and compaction, the full row's multiplier, the cell-click event, and the
// meter with some stars drawn headless against its golden picture.
#include "game/hud/ClickFrenzyMeter.h"

#include "data/InstanceFactoryRegistry.h"
#include "engine/Container.h"
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "game/ITooltipFocus.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/HeadlessRender.h"
#include "tests/support/game/FakeCoinFlightMaker.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameCell.h"
#include "tests/support/game/FakeGameLevel.h"
#include "tests/support/game/FakeGameMgr.h"
#include "tests/support/game/FakeShellApp.h"
#include "tests/tools/LayoutFixture.h"
#include "tools/GenericScreen.h"
#include "tools/SceneObjectMixin.h"
#include "tools/ThemedImage.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::Ref;
using engine::Vector2;

// The fixture registers the meter's layout under this path, and replaces it by adding it again. A
// build error must quote this path.
constexpr const char* kLayout = "layouts/meter.xml";
// The slots sit 20 pixels apart from (10, 10) inside the meter, which stands at (100, 50).
const Vector2<float> kMeterAt{100.0f, 50.0f};

// Screen position of a star slot. It mirrors the layout's x = 10 + 20 * i, y = 10, offset by the
// meter's position. For example, index 3 gives (100 + 10 + 60, 50 + 10) = (170, 60).
Vector2<float> slotPosition(int index) {
    return kMeterAt + Vector2<float>(10.0f + 20.0f * static_cast<float>(index), 10.0f);
}

// The meter's layout with slots star slot groups; omit leaves one named item out.
std::string meterLayout(int slots, const std::string& omit = "") {
    // The XML fragments are appended in order; the result is the layout's whole body, with no
    // outer element.
    std::string body;
    // Only the fragment whose name equals omit is skipped. No item name is empty, so the default
    // omit keeps every fragment.
    const auto add = [&](const std::string& name, const std::string& xml) {
        if (name != omit) {
            body += xml;
        }
    };
    // The normal slot background; it is hidden while a frenzy runs, when the frenzy background
    // below shows instead.
    add("normalslots", R"(<group name="normalslots"><rect bounds="6,6,114,28" color="40,40,90"/></group>)");
    add("frenzyslots", R"(<group name="frenzyslots"><rect bounds="6,6,114,28" color="120,30,120"/></group>)");
    // Colours and states pair by index, so each state gets one bar and one button in its own
    // colour.
    const char* const colours[3] = {"90,90,90", "40,160,40", "220,120,0"};
    const char* const states[3] = {"notready", "ready", "active"};
    for (int i = 0; i < 3; ++i) {
        // The bars span the meter's width below the slots, at y = 32.
        add(std::string("bar_") + states[i], std::string(R"(<rect name="bar_)") + states[i] +
                                                 R"(" bounds="0,0,120,4" y="32" color=")" + colours[i] + R"("/>)");
        // Every button sits at (124, 12) in the meter, which is where the ready event is expected
        // to fire.
        add(std::string("button_") + states[i], std::string(R"(<rect name="button_)") + states[i] +
                                                    R"(" bounds="0,0,12,12" x="124" y="12" color=")" + colours[i] +
                                                    R"("/>)");
    }
    // Slot names are the index in decimal, and the x positions match slotPosition.
    for (int i = 0; i < slots; ++i) {
        const std::string name = "starslot" + std::to_string(i);
        add(name, R"(<group name=")" + name + R"(" x=")" + std::to_string(10 + 20 * i) + R"(" y="10"/>)");
    }
    // Stars beyond the row fly to this group, at (140, 10) in the meter.
    add("overflowstars", R"(<group name="overflowstars" x="140" y="10"/>)");
    // Shown only while the row is full; it may be left out without a build error.
    add("scoremultgroup", R"(<group name="scoremultgroup"><rect bounds="124,30,136,38" color="250,220,0"/></group>)");
    // Also optional: a layout without it still builds.
    add("tooltipfocus", R"(<group name="tooltipfocus" x="60" y="30"/>)");
    return body;
}

// A middle pot the intro can point the frenzy tooltip at.
class FocusPot : public SceneObjectLayer, public ITooltipFocus {
public:
    // Inert tooltip hooks. The pot reports itself ready and gives a zero anchor, so nothing here
    // holds back or places the frenzy tooltip.
    void attachTooltip(ITooltip*) override {}
    void onTooltipShown(ITooltip*) override {}
    bool onTooltipHidden(ITooltip*) override { return true; }
    Vector2<float> getTooltipAnchor(ITooltip*) override { return {}; }
    bool isReadyForTooltip(ITooltip*) override { return true; }
};

// Counts emissions of a signal; it is connected to frenzyStarted and frenzyEnded.
struct Counter : sigslot::HasSlots {
    int count = 0;
    void onSignal() { ++count; }
};

// Holds the fakes that record what the meter does: fired events, progress values, tooltip
// requests, music, cursor modes, sounds and coin flights. Each test reads these records back.
class ClickFrenzyMeterTest : public toolstest::LayoutFixture {
protected:
    // The pictures are small solid images, so the golden picture depends only on layout and
    // placement.
    ClickFrenzyMeterTest() {
        addPicture("img/star.png", 10, 10, 0xfff0d020u);
        addPicture("img/frenzystar.png", 10, 10, 0xffff6010u);
        addPicture("img/throw.png", 6, 6, 0xffffffffu);
        addPicture("img/acid.png", 6, 6, 0xff20f020u);
        // The theme maps the class's image names to those files.
        m_theme = themeOf(R"(<theme><image name="star" fullPath="img/star.png" pivot="upperleft"/>)"
                          R"(<image name="frenzystar" fullPath="img/frenzystar.png" pivot="upperleft"/>)"
                          R"(<image name="throwstar" fullPath="img/throw.png" pivot="upperleft"/>)"
                          R"(<image name="acid" fullPath="img/acid.png" pivot="upperleft"/></theme>)");
        m_app.theme = m_theme.get();
        // Five slots by default; a test that needs another row re-adds the layout before building.
        addLayout(kLayout, meterLayout(5));
        m_class.name = "std";
        m_class.layout = kLayout;
        m_class.starCount = 5;
        // With three saved stars or more, the default meter can become ready.
        m_class.starsToActivate = 3;
        m_class.sittingStarImage = "star";
        m_class.frenzySittingStarImage = "frenzystar";
        m_class.throwStarImage = "throwstar";
        m_class.throwAcidImage = "acid";
        // A star with no launch speed flies at twice its horizontal distance per second, and three
        // hops are asked for.
        m_class.throwStarSpeedMult = 2.0f;
        m_class.throwStarBounceCount = 3.0f;
        m_class.throwStarBounceFalloff = 0.5f;
        m_class.starBounceSound = "bounce";
        m_class.starFillEffect = "starfill";
        m_class.starFillSound = "fill";
        // The event names the tests look for in the manager's record.
        m_class.starScoreEvent = "starpoints";
        m_class.overflowStarScoreEvent = "overflowpoints";
        m_class.countdownStarEvent = "countdown";
        m_class.eventOnReady = "ready";
        m_class.eventOnActive = "active";
        m_class.frenzyStartSplat = "frenzysplat";
        m_class.cellClickScoreEvent = "click";
        m_class.cellClickScoreEventMeterFull = "clickcapped";
        m_class.acidFillEffect = "acidfill";
        m_class.music = "frenzymusic";
        // These two sounds are the only ones the state-machine test expects over a whole frenzy.
        m_class.frenzyStartSounds = {"go"};
        m_class.frenzyEndSounds = {"stop"};
        // The meter reaches the level through the services, and the level offers the focus pot for
        // the intro tooltip.
        m_services.currentLevel = &m_level;
        m_level.midPot = m_midPot.get();
    }

    // The saved star count is written before construction because the meter reads it when it
    // builds, so the first savedStars slots start filled. The component is placed at kMeterAt and
    // added to the scene, so slot targets are in screen coordinates.
    Ref<ClickFrenzyMeter> build(int savedStars = 0) {
        m_manager.progress[ClickFrenzyMeter::kStarCountValue] = savedStars;
        // The meter keeps a pointer to m_class, which the fixture outlives each meter with.
        Ref<ClickFrenzyMeter> meter(new ClickFrenzyMeter(&m_class));
        meter->buildLayout();
        meter->getComponent()->setPosition(kMeterAt);
        m_scene->addChild(meter->getComponent());
        return meter;
    }

    // The error text a build raises; empty when it builds.
    std::string buildError() {
        // Only engine::Exception is caught; any other throw fails the test itself.
        try {
            build();
        } catch (const engine::Exception& e) {
            return e.what();
        }
        return std::string();
    }

    // Names of the events fired from index from on. Tests take m_manager.fired.size() as a mark
    // before an action and read what it fired.
    std::vector<std::string> firedSince(size_t from) const {
        std::vector<std::string> names;
        for (size_t i = from; i < m_manager.fired.size(); ++i) {
            names.push_back(m_manager.fired[i].names);
        }
        return names;
    }

    // Lands every flight in the air on the meter's next update.
    void landAll() {
        for (const auto& flight : m_flights.flights) {
            flight->landNow = true;
        }
    }

    // A missing item counts as not shown, as does one whose visible flag is suppressed.
    bool shown(ClickFrenzyMeter& meter, const char* name) {
        engine::Component* const item = meter.getScreen()->getComponent(name, true);
        return item && !(item->suppressedFlags & engine::kFlagVisible);
    }

    testsupport::FakeVelmarisApp m_app;
    testsupport::FakeShellApp m_shell;
    testsupport::FakeGameMgr m_manager;
    testsupport::FakeGameAppServices m_services;
    testsupport::FakeGameLevel m_level;
    testsupport::FakeCoinFlightMaker m_flights;
    Ref<FocusPot> m_midPot{new FocusPot()};
    Ref<Theme> m_theme;
    ClickFrenzyMeterClass m_class;
};

// A twelve-slot row shows the names go "starslot10", not a single digit or letter, and that three
// saved stars fill slots 0 to 2.
TEST_F(ClickFrenzyMeterTest, SlotsAreNumberedInDecimalAndStartFromTheSavedStarCount) {
    addLayout(kLayout, meterLayout(12));
    m_class.starCount = 12;
    Ref<ClickFrenzyMeter> meter = build(3);
    ASSERT_EQ(meter->getSlotCount(), 12);
    EXPECT_EQ(meter->getSlot(10).holder->getName(), "starslot10");
    EXPECT_EQ(meter->getFilledCount(), 3);
    EXPECT_TRUE(meter->getSlot(2).holdsStar());
    EXPECT_FALSE(meter->getSlot(3).holdsStar());
    EXPECT_EQ(meter->getState(), &meter->notReadyState);

    // A layout with fewer slots than the class asks for limits the row, and the saved count to it.
    addLayout(kLayout, meterLayout(4));
    meter = build(9);
    EXPECT_EQ(meter->getSlotCount(), 4);
    EXPECT_EQ(meter->getFilledCount(), 4);
}

// Each of these items is required: leaving one out makes the build throw with the item's name in
// double quotes and the layout path.
TEST_F(ClickFrenzyMeterTest, AMissingItemTheMeterUsesIsADataErrorNamingItAndTheLayout) {
    for (const char* item :
         {"bar_ready", "button_active", "normalslots", "frenzyslots", "overflowstars", "starslot0"}) {
        SCOPED_TRACE(item);
        addLayout(kLayout, meterLayout(5, item));
        const std::string error = buildError();
        EXPECT_NE(error.find(std::string("\"") + item + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(kLayout), std::string::npos) << error;
    }
    // Leaving out these items, even the fourth star slot, still lets the build finish without an
    // exception.
    for (const char* item : {"scoremultgroup", "tooltipfocus", "starslot3"}) {
        SCOPED_TRACE(item);
        addLayout(kLayout, meterLayout(5, item));
        EXPECT_EQ(buildError(), "");
    }
}

TEST_F(ClickFrenzyMeterTest, TheStateMachineRunsFromNotReadyThroughAFrenzyAndBack) {
    Ref<ClickFrenzyMeter> meter = build(3);
    Counter started;
    Counter ended;
    meter->frenzyStarted.connect(&started, &Counter::onSignal);
    meter->frenzyEnded.connect(&ended, &Counter::onSignal);

    // Not ready until the level is active; then ready with the ready event at its button.
    meter->update(0.1f);
    EXPECT_EQ(meter->getState(), &meter->notReadyState);
    EXPECT_TRUE(shown(*meter, "bar_notready"));
    EXPECT_FALSE(shown(*meter, "bar_ready"));
    meter->setLevelActive(true);
    size_t mark = m_manager.fired.size();
    meter->update(0.1f);
    EXPECT_EQ(meter->getState(), &meter->readyState);
    EXPECT_EQ(firedSince(mark), std::vector<std::string>{"ready"});
    // The ready event is fired at the ready button: (100 + 124, 50 + 12).
    EXPECT_EQ(m_manager.fired[mark].position, kMeterAt + Vector2<float>(124.0f, 12.0f));
    EXPECT_TRUE(shown(*meter, "button_ready"));
    // No tooltip is offered while the level has not allowed the frenzy.
    EXPECT_TRUE(m_manager.tooltipRequests.empty());

    // The button pressed while the level does not allow the frenzy: ready and armed, and the meter tooltip offered
    // once the frenzy is allowed.
    meter->getScreen()->fireAction("startfrenzy");
    EXPECT_TRUE(meter->readyState.activated);
    EXPECT_TRUE(shown(*meter, "button_active"));
    meter->update(0.1f);
    EXPECT_EQ(meter->getState(), &meter->readyState);
    // Allowing the frenzy asks for the meter tooltip at once, and the meter then reports it
    // pending.
    meter->setFrenzyAllowed(true);
    EXPECT_EQ(m_manager.tooltipRequests, std::vector<std::string>{"clickfrenzymetertooltip"});
    EXPECT_TRUE(meter->isTooltipPending());

    // The frenzy begins.
    mark = m_manager.fired.size();
    // Multipliers are switched on here to show that the frenzy's start turns them off and its end
    // turns them back on.
    m_manager.multipliersActive = true;
    // This one update starts the frenzy: the intro tooltip, the music pushed, the cursor and Midas
    // conditions set, the "active" and splat events in that order, one started signal and the
    // frenzy pictures in the slots.
    meter->update(0.1f);
    EXPECT_EQ(meter->getState(), &meter->introState);
    EXPECT_FALSE(m_manager.multipliersActive);
    EXPECT_EQ(m_manager.tooltipRequests.back(), "clickfrenzytooltip/ur");
    EXPECT_EQ(m_services.musicStack, std::vector<std::string>{"frenzymusic"});
    EXPECT_EQ(m_services.cursorModes.back(), std::make_pair(std::string("clickfrenzy"), true));
    EXPECT_EQ(m_manager.midasConditions.back(), std::make_pair(std::string("clickfrenzy"), true));
    EXPECT_EQ(firedSince(mark), (std::vector<std::string>{"active", "frenzysplat"}));
    EXPECT_EQ(m_manager.fired.back().position, Vector2<float>(500.0f, 300.0f));
    EXPECT_EQ(started.count, 1);
    EXPECT_FALSE(shown(*meter, "normalslots"));
    EXPECT_TRUE(shown(*meter, "frenzyslots"));
    EXPECT_TRUE(shown(*meter, "bar_active"));
    EXPECT_EQ(meter->getSlot(0).holder->getChild(0),
              static_cast<engine::Component*>(meter->getSlot(0).frenzyImage.get()));

    // The intro lasts until the level's first frenzy click.
    meter->update(0.5f);
    EXPECT_EQ(meter->getState(), &meter->introState);
    meter->getState()->onIntroDone();
    meter->update(0.1f);
    EXPECT_EQ(meter->getState(), &meter->activeState);
    EXPECT_EQ(m_manager.progress[ClickFrenzyMeter::kStarCountValue], 0);

    // Three stars drain from the top, one a second, and a second more ends the frenzy.
    mark = m_manager.fired.size();
    // Sixteen quarter-second updates make four seconds. The end count is checked before every
    // update, so the frenzy may end only in the last one.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(ended.count, 0);
        meter->update(0.25f);
    }
    EXPECT_EQ(firedSince(mark), (std::vector<std::string>{"countdown", "countdown", "countdown"}));
    // The drain takes the top star first: slot 2, then 1, then 0.
    EXPECT_EQ(m_manager.fired[mark].position, slotPosition(2));
    EXPECT_EQ(m_manager.fired[mark + 2].position, slotPosition(0));
    EXPECT_EQ(meter->getState(), &meter->notReadyState);
    EXPECT_EQ(ended.count, 1);
    EXPECT_TRUE(m_manager.multipliersActive);
    EXPECT_TRUE(m_services.musicStack.empty());
    EXPECT_EQ(m_services.cursorModes.back(), std::make_pair(std::string("clickfrenzy"), false));
    EXPECT_EQ(m_manager.midasConditions.back(), std::make_pair(std::string("clickfrenzy"), false));
    EXPECT_TRUE(shown(*meter, "normalslots"));
    EXPECT_EQ(meter->getFilledCount(), 0);
    std::vector<std::string> sounds;
    for (const auto& sound : m_app.sounds) {
        sounds.push_back(sound.name);
    }
    EXPECT_EQ(sounds, (std::vector<std::string>{"go", "stop"}));
}

// Each case reaches the active state, then counts quarter-second steps. drainSteps lists the steps
// that fired exactly one countdown event, and endStep the step at which the meter went back to not
// ready.
TEST_F(ClickFrenzyMeterTest, AFrenzyDrainsAStarAPeriodAndTheFastDrainRunsTenTimesAsFast) {
    // Steps of a quarter second, exact in binary; the fast-drain countdown starts before the given active step.
    const struct {
        const char* what;
        int stars;
        int countdownAt;
        std::vector<int> drainSteps;
        int endStep;
    } cases[] = {
        {"three stars", 3, -1, {4, 8, 12}, 16},
        {"one star", 1, -1, {4}, 8},
        {"a perfect frenzy from the start", 3, 1, {4, 5, 6}, 7},
        {"a perfect frenzy after the first star", 3, 5, {4, 8, 9}, 10},
    };
    // One star to activate lets even a single saved star start a frenzy.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_class.starsToActivate = 1;
        Ref<ClickFrenzyMeter> meter = build(c.stars);
        meter->setLevelActive(true);
        meter->setFrenzyAllowed(true);
        meter->update(0.25f);
        meter->getScreen()->fireAction("go");
        meter->update(0.25f);
        meter->getState()->onIntroDone();
        meter->update(0.25f);
        ASSERT_EQ(meter->getState(), &meter->activeState);
        std::vector<int> drains;
        int end = -1;
        // The loop stops at the end, or after 20 steps with end left at -1.
        for (int step = 1; step <= 20 && end < 0; ++step) {
            // The 0.75 s countdown runs over three steps. In the fourth case it starts before step
            // 5, so steps 5 to 7 still drain at the normal pace, and from step 8 each step drains
            // a star.
            if (step == c.countdownAt) {
                meter->startFastDrainCountdown(0.75f);
            }
            const size_t before = m_manager.fired.size();
            meter->update(0.25f);
            if (firedSince(before) == std::vector<std::string>{"countdown"}) {
                drains.push_back(step);
            }
            if (meter->getState() == &meter->notReadyState) {
                end = step;
            }
        }
        EXPECT_EQ(drains, c.drainSteps);
        EXPECT_EQ(end, c.endStep);
        // The frenzy's end leaves the fast drain off.
        EXPECT_FALSE(meter->isFastDrain());
    }
}

// Three saved stars make slot 3 the lowest free one.
TEST_F(ClickFrenzyMeterTest, StarsFlyIntoTheLowestFreeSlotAndAStarBeyondTheRowVanishes) {
    Ref<ClickFrenzyMeter> meter = build(3);
    m_class.starCount = 5;
    // With launch speed 0, the speed is 2 * (170 - 40) = 260.
    meter->addStar(0.5f, 0.0f, {40.0f, 300.0f});
    ASSERT_EQ(m_flights.flights.size(), 1u);
    const testsupport::FakeCoinFlight& first = *m_flights.flights[0];
    EXPECT_TRUE(first.bounce);
    EXPECT_EQ(first.target, slotPosition(3));
    // No launch speed: the horizontal distance, times the speed factor.
    EXPECT_EQ(first.speed, 2.0f * (slotPosition(3).x - 40.0f));
    EXPECT_EQ(first.hops, 3);
    EXPECT_EQ(first.speedFactor, 0.5f);
    EXPECT_EQ(first.sound, "bounce");
    EXPECT_EQ(first.component->getName(), "StarBounce");
    EXPECT_EQ(first.component->getScale().x, 0.5f);
    // The target slot is reserved as filled while the star flies, but holds no star until it
    // lands.
    EXPECT_TRUE(meter->getSlot(3).isFilled());
    EXPECT_FALSE(meter->getSlot(3).holdsStar());

    // With a launch speed of 100, the flight speed is 100 times the speed factor of 2, so 200. The
    // second of these stars finds the row reserved and goes beyond it.
    meter->addStar(1.0f, 100.0f, {40.0f, 300.0f});
    meter->addStar(1.0f, 100.0f, {40.0f, 300.0f});
    ASSERT_EQ(m_flights.flights.size(), 3u);
    EXPECT_EQ(m_flights.flights[1]->target, slotPosition(4));
    EXPECT_EQ(m_flights.flights[1]->speed, 200.0f);
    EXPECT_EQ(m_flights.flights[2]->target, kMeterAt + Vector2<float>(140.0f, 10.0f));
    EXPECT_EQ(meter->getOverflowSlotCount(), 1);

    // Landing all three in one update fires points for each slot star and overflow points for the
    // third, in flight order. It also posts three shell events, the first of them the fill effect.
    const size_t mark = m_manager.fired.size();
    landAll();
    meter->update(0.1f);
    EXPECT_EQ(firedSince(mark), (std::vector<std::string>{"starpoints", "starpoints", "overflowpoints"}));
    EXPECT_EQ(m_manager.fired[mark].position, slotPosition(3));
    ASSERT_EQ(m_shell.events.size(), 3u);
    EXPECT_EQ(m_shell.events[0].name, "starfill");
    EXPECT_EQ(meter->getFilledCount(), 5);
    EXPECT_FALSE(meter->getOverflowSlot(0).isFilled());
    // The star beyond the row leaves its overflow slot empty, and the saved count equals the full
    // row of five.
    EXPECT_EQ(m_manager.progress[ClickFrenzyMeter::kStarCountValue], 5);
    EXPECT_EQ(meter->getSlot(4).holder->getChild(0),
              static_cast<engine::Component*>(meter->getSlot(4).restingImage.get()));
}

// The row's multiplier is 1 while not full and 2 when full, but the meter sets it only on updates
// with no star in flight.
TEST_F(ClickFrenzyMeterTest, AFullRowDoublesTheScoreOnlyInAFrameWithoutFlights) {
    Ref<ClickFrenzyMeter> meter = build(4);
    meter->update(0.1f);
    EXPECT_EQ(m_manager.multiplierCalls.back(), std::make_pair(std::string("clickfrenzymeter"), 1.0f));
    EXPECT_FALSE(shown(*meter, "scoremultgroup"));
    meter->addStar(1.0f, 100.0f, {0.0f, 0.0f});
    const size_t calls = m_manager.multiplierCalls.size();
    meter->update(0.1f);
    // A star in flight: no word on the multiplier.
    EXPECT_EQ(m_manager.multiplierCalls.size(), calls);
    // The landing update still counts as a frame with a flight, so the multiplier waits one more
    // update.
    landAll();
    meter->update(0.1f);
    EXPECT_EQ(m_manager.multiplierCalls.size(), calls);
    EXPECT_FALSE(meter->isMeterFull());
    meter->update(0.1f);
    EXPECT_TRUE(meter->isMeterFull());
    EXPECT_EQ(m_manager.multipliers["clickfrenzymeter"], 2.0f);
    EXPECT_TRUE(shown(*meter, "scoremultgroup"));
}

// A full row of five plus one star flying beyond it. flights[0] is that star, and the two acids
// follow in call order.
TEST_F(ClickFrenzyMeterTest, AcidTakesTheHighestStarAndAFreedSlotTakesAStarFromBeyondTheRow) {
    Ref<ClickFrenzyMeter> meter = build(5);
    meter->addStar(1.0f, 100.0f, {0.0f, 0.0f});
    ASSERT_EQ(meter->getOverflowSlotCount(), 1);
    meter->removeStar({300.0f, 200.0f});
    meter->removeStar({300.0f, 200.0f});
    ASSERT_EQ(m_flights.flights.size(), 3u);
    // Acid flies without bounces, at half scale, toward the highest star: 2 * (300 - 210) = 180.
    const testsupport::FakeCoinFlight& acid = *m_flights.flights[1];
    EXPECT_FALSE(acid.bounce);
    EXPECT_EQ(acid.component->getName(), "AcidBounce");
    EXPECT_EQ(acid.component->getScale().x, 0.5f);
    EXPECT_EQ(acid.target, slotPosition(4));
    EXPECT_EQ(acid.speed, 2.0f * (300.0f - slotPosition(4).x));
    // The star under acid is skipped.
    EXPECT_EQ(m_flights.flights[2]->target, slotPosition(3));

    // The lower acid lands first: the star under the other acid moves down with it, and the star flying beyond the
    // row turns to the freed top slot.
    m_flights.flights[2]->landNow = true;
    meter->update(0.1f);
    EXPECT_EQ(meter->getFilledCount(), 5);
    EXPECT_FALSE(meter->getOverflowSlot(0).isFilled());
    EXPECT_TRUE(meter->getSlot(3).holdsStar());
    EXPECT_EQ(meter->getSlot(3).acidFlight.get(), static_cast<ICoinFlip*>(m_flights.flights[1].get()));
    EXPECT_EQ(m_flights.flights[1]->retargets, std::vector<Vector2<float>>{slotPosition(3)});
    EXPECT_EQ(m_flights.flights[0]->retargets, std::vector<Vector2<float>>{slotPosition(4)});
    EXPECT_EQ(m_manager.progress[ClickFrenzyMeter::kStarCountValue], 4);

    // The second acid takes that one star only; the incoming star moves down once more and lands.
    m_flights.flights[1]->landNow = true;
    meter->update(0.1f);
    EXPECT_EQ(meter->getFilledCount(), 4);
    EXPECT_EQ(m_flights.flights[0]->retargets, (std::vector<Vector2<float>>{slotPosition(4), slotPosition(3)}));
    EXPECT_EQ(meter->getSlot(3).starFlight.get(), static_cast<ICoinFlip*>(m_flights.flights[0].get()));
    m_flights.flights[0]->landNow = true;
    meter->update(0.1f);
    EXPECT_EQ(meter->getFilledCount(), 4);
    EXPECT_TRUE(meter->getSlot(3).holdsStar());
    EXPECT_EQ(m_manager.fired.back().names, "starpoints");
    EXPECT_EQ(m_manager.progress[ClickFrenzyMeter::kStarCountValue], 4);
}

// The meter tells a star glob when it has no star left to give, so that the glob's attack can end there.
TEST_F(ClickFrenzyMeterTest, AcidIsRefusedOnceEveryStarHasAcidOnItsWay) {
    // Two stars take two acids; a third acid finds every star already targeted and makes no
    // flight.
    Ref<ClickFrenzyMeter> meter = build(2);
    EXPECT_TRUE(meter->removeStar({300.0f, 200.0f}));
    EXPECT_TRUE(meter->removeStar({300.0f, 200.0f}));
    EXPECT_FALSE(meter->removeStar({300.0f, 200.0f}));
    EXPECT_EQ(m_flights.flights.size(), 2u);
    // The upper acid moves down with its star when the lower one lands, and lands a frame later.
    landAll();
    meter->update(0.1f);
    meter->update(0.1f);
    EXPECT_EQ(meter->getFilledCount(), 0);
    EXPECT_FALSE(meter->removeStar({300.0f, 200.0f}));
    EXPECT_EQ(m_flights.flights.size(), 2u);
}

// "numstars" and "minstarstoactivate" take any number: a row the layout cuts short, or a count to activate above
// it, leaves the meter never ready however full it is.
TEST_F(ClickFrenzyMeterTest, MoreStarsToActivateThanTheRowHoldsLeaveTheMeterNeverReady) {
    const struct {
        int starCount;
        int starsToActivate;
        bool ready;
    } cases[] = {{5, 5, true}, {5, 6, false}, {150, 6, false}, {150, 200, false}, {5, -3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.starCount) + " slots, " + std::to_string(c.starsToActivate) + " to activate");
        m_class.starCount = c.starCount;
        m_class.starsToActivate = c.starsToActivate;
        Ref<ClickFrenzyMeter> meter = build(5);
        ASSERT_EQ(meter->getSlotCount(), 5);
        meter->setLevelActive(true);
        // Several updates give the meter time to reach the ready state if it can.
        for (int frame = 0; frame < 3; ++frame) {
            meter->update(0.1f);
        }
        EXPECT_EQ(meter->getState() == &meter->readyState, c.ready);
        EXPECT_TRUE(meter->isMeterFull());
    }
}

// "throwstarnumbounces" takes any float; a flight makes at most a hundred hops of it, so that no star keeps its slot
// waiting for ever.
TEST_F(ClickFrenzyMeterTest, AnyBounceCountGivesAStarFlightOfBoundedHops) {
    Ref<ClickFrenzyMeter> meter = build();
    const struct {
        float bounceCount;
        int hops;
    } cases[] = {{3.0f, 3}, {100.0f, 100}, {1e30f, 100}, {0.5f, 0}, {-7.0f, 0}, {-1e30f, 0}, {NAN, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bounceCount);
        m_class.throwStarBounceCount = c.bounceCount;
        // The same meter serves every case; once the row is full, each added star still makes a
        // flight, beyond the row.
        meter->addStar(1.0f, 100.0f, {40.0f, 300.0f});
        ASSERT_FALSE(m_flights.flights.empty());
        EXPECT_EQ(m_flights.flights.back()->hops, c.hops);
    }
}

TEST_F(ClickFrenzyMeterTest, StarsBetweenFilledSlotsMoveDownInOrder) {
    Ref<ClickFrenzyMeter> meter = build(5);
    // Clearing slots 1 and 2 leaves stars at 0, 3 and 4. After compaction the three must sit in
    // slots 0 to 2 with nothing above.
    meter->getSlot(1).clear();
    meter->getSlot(2).clear();
    meter->compactSlots();
    meter->compactSlots();
    EXPECT_EQ(meter->getFilledCount(), 3);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(meter->getSlot(i).holdsStar(), i < 3) << i;
    }
}

// The click event is fired at the cell's position. The capped name is used only while the level
// has a meter whose last tier is full; without a meter it falls back to the plain name.
TEST_F(ClickFrenzyMeterTest, ACellClickFiresTheCappedEventWhileThePathMeterIsFull) {
    Ref<ClickFrenzyMeter> meter = build();
    Ref<testsupport::FakePotCell> cell(new testsupport::FakePotCell());
    cell->setPosition({70.0f, 80.0f});
    meter->fireCellClickEvent(cell.get());
    m_level.meter.lastTierFull = true;
    meter->fireCellClickEvent(cell.get());
    m_level.hasMeter = false;
    meter->fireCellClickEvent(cell.get());
    EXPECT_EQ(firedSince(0), (std::vector<std::string>{"click", "clickcapped", "click"}));
    EXPECT_EQ(m_manager.fired[0].position, Vector2<float>(70.0f, 80.0f));
}

TEST_F(ClickFrenzyMeterTest, TheFactoryMakesAMeterOfItsClass) {
    // Registration makes the class name "clickfrenzymeterclass" create a meter from the given
    // class data.
    ClickFrenzyMeter::registerFactory();
    const Ref<AbstractClassInstance> made(
        InstanceFactoryRegistry::instance().createInstance("clickfrenzymeterclass", "std", m_class, nullptr));
    EXPECT_NE(dynamic_cast<ClickFrenzyMeter*>(made.get()), nullptr);
}

// Three stars in the ready state, drawn headless.
TEST_F(ClickFrenzyMeterTest, AMeterWithSomeStarsMatchesTheGoldenPicture) {
    Ref<ClickFrenzyMeter> meter = build(3);
    meter->setLevelActive(true);
    meter->update(0.1f);
    meter->update(0.1f);
    ASSERT_EQ(meter->getState(), &meter->readyState);
    // The meter is moved to the origin so that it fits inside the 150 by 40 picture.
    meter->getComponent()->setPosition(0.0f, 0.0f);
    const auto picture = testsupport::renderTree(meter->getComponent(), 150, 40, engine::Color(0.05f, 0.05f, 0.1f, 1));
    const testsupport::GoldenResult result =
        testsupport::compareWithGolden(*picture, QUILLAMOOR_FIXTURES "/game/frenzy_meter.png", ".", "frenzy_meter");
    EXPECT_TRUE(result.same) << result.message;
}

} // namespace
} // namespace gametest
