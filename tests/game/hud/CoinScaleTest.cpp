// The coin scale on a small layout: a tray with two stacks 44 pixels apart and a travel of 50. Its build errors,
// the tray's equilibrium and fixed steps, throwing and landing coins, the stack pickers, taking coins off, acid
// that eats one coin a bite, the tooltip, and a golden picture of a scale with coins.
#include "game/hud/CoinScale.h"

#include "engine/Image.h"
#include "engine/Ref.h"
#include "game/hud/CoinFlip.h"
#include "game/hud/CoinScaleStack.h"
#include "tests/game/hud/HudFixture.h"
#include "tools/FreezableContainer.h"
#include "tools/GenericScreen.h"
#include "tools/TextItem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::Ref;
using engine::Vector2;

// The group names are the ones the fixture's class looks up: "tray" is the tray group, "left" and
// "right" are the stack attach points, "lower" is the tray's lower bound and "count" is the text
// that shows the landed count, such as "3" after three coins land.
const char* const kScaleLayout = R"(<group name="tray">)"
                                 R"(<rect bounds="-45,0,45,3" color="150,110,50"/>)"
                                 R"(<group name="left" x="-22"></group><group name="right" x="22"></group>)"
                                 R"(</group><group name="lower" y="50"></group>)"
                                 R"(<text name="count" font="pixel" x="-40" y="56" string="0"/>)";

// Capacity is ten compartments, so the left stack (2 coins a compartment) holds 20 coins and the
// right stack holds 10. At 4 pixels a coin, the right pile is drawn at most 40 pixels high.
CoinScaleStackClass stackAt(const char* attach, int compartmentSize) {
    CoinScaleStackClass stack;
    stack.layoutAttach = attach;
    stack.compartmentSize = compartmentSize;
    stack.capacity = 10 * compartmentSize;
    stack.itemHeight = 4;
    return stack;
}

class CoinScaleTest : public HudFixture {
protected:
    // Every name the scale resolves at build time is filled in here. The sound and effect names
    // come back in the assertions: clink on landing, sizzle while acid eats, chomp at each bite,
    // acidtrail when acid is thrown and bubbles when it lands.
    CoinScaleTest() {
        addLayout("layouts/scale.xml", kScaleLayout);
        m_class.name = "test";
        m_class.layout = "layouts/scale.xml";
        m_class.trayGroup = "tray";
        m_class.trayLowerBound = "lower";
        m_class.coinsTextItem = "count";
        m_class.coinLandSound = "clink";
        m_class.acidLandSound = "splash";
        m_class.acidEatSound = "sizzle";
        m_class.acidChompSound = "chomp";
        m_class.acidOnCoinsImage = "acidglob";
        m_class.acidEffect = "bubbles";
        m_class.acidThrowEffect = "acidtrail";
        m_class.stacks = {stackAt("left", 2), stackAt("right", 1)};
        m_root->setFlags(engine::kFlagCoordinateRoot);
    }

    // Builds from m_class as it stands at the call, so a test changes m_class before calling this.
    // The scale sits at (80, 30) under the root.
    Ref<CoinScale> make() {
        const Ref<CoinScale> scale(new CoinScale(&m_class));
        scale->getComponent()->setPosition(80.0f, 30.0f);
        m_root->addChild(scale->getComponent());
        return scale;
    }

    // Frames of 1/60 s until nothing flies to the scale; false when something still does after 5 s.
    static bool landAll(CoinScale& scale) {
        // 300 frames of 1/60 s make the 5-second limit.
        for (int frame = 0; frame < 300; ++frame) {
            scale.update(1.0f / 60.0f);
            // Landed equals landed-plus-flying only when no coin is still in the air; acid globs
            // in flight are counted per stack and must also be zero.
            if (scale.getLandedCoins() == scale.getLandedPlusFlying() && flyingAcid(scale) == 0) {
                return true;
            }
        }
        return false;
    }

    // Sums the acid globs still flying to every stack, because the scale's coin totals leave acid
    // out.
    static int flyingAcid(CoinScale& scale) {
        int flying = 0;
        for (int i = 0; i < scale.getStackCount(); ++i) {
            flying += scale.getStack(i)->getAcidFlightCount();
        }
        return flying;
    }

    // Coins added straight to a stack skip any flight and count as landed at once, as the pile
    // test shows with 14 landed right after adding.
    static void fill(CoinScale& scale, int stack, int coins) {
        for (int i = 0; i < coins; ++i) {
            scale.getStack(stack)->addCoin("coin", 9, 1.0f);
        }
    }

    // The scale is built with this object's address. Changes made after make(), such as
    // acidTimePerCoin in the permission test, still reach a live scale.
    CoinScaleClass m_class;
    Ref<engine::Container> m_root{new engine::Container("root")};
};

TEST_F(CoinScaleTest, AScaleThatCannotWorkIsRefusedWithTheItemToBlame) {
    addLayout("layouts/flat.xml", R"(<group name="tray"><group name="left"></group><group name="right"></group>)"
                                  R"(</group><group name="lower" y="0"></group>)");
    // Each case breaks one thing in the class and gives the text the build error must contain.
    const struct {
        const char* what;
        void (*change)(CoinScaleClass&);
        const char* error;
    } cases[] = {
        {"no stacks", [](CoinScaleClass& c) { c.stacks.clear(); },
         "COIN SCALE CLASS test HAS NO \"stack\": THERE IS NOTHING TO THROW COINS AT"},
        {"a weightless tray", [](CoinScaleClass& c) { c.trayWeight = 0.0f; },
         "COIN SCALE CLASS test: trayweight 0 MUST BE A NUMBER ABOVE 0"},
        {"a tray without travel", [](CoinScaleClass& c) { c.layout = "layouts/flat.xml"; },
         "COIN SCALE CLASS test: THE TRAY'S LOWER BOUND \"lower\" IN \"layouts/flat.xml\" LIES AT 0"},
        {"no tray group", [](CoinScaleClass& c) { c.trayGroup = "pan"; }, "no item named \"pan\" in scale.xml"},
        {"no lower bound", [](CoinScaleClass& c) { c.trayLowerBound = "floor"; },
         "no item named \"floor\" in scale.xml"},
        {"no stack attach", [](CoinScaleClass& c) { c.stacks[1].layoutAttach = "middle"; },
         "no item named \"middle\" in scale.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The copy is restored after each case, so every case breaks exactly one thing.
        const CoinScaleClass kept = m_class;
        c.change(m_class);
        // errorOf runs the build and returns the error text it raised. The full text is printed if
        // the expected part is missing.
        const std::string error = errorOf([&] { make(); });
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        m_class = kept;
    }
}

TEST_F(CoinScaleTest, TheTrayRestsWhereTheGoalsCoinsPullIt) {
    const struct {
        float goal;
        float coins;
        float rest;
    } cases[] = {
        // At the goal the tray sits a fifth of its travel down: 500 M / k with k = (goal + 1) / 50 x 2500.
        {100.0f, 100.0f, 10.0f},
        {20.0f, 10.0f, 500.0f * 11.0f / 1050.0f},
        {0.0f, 0.0f, 10.0f},
        // Far past the goal the spring cannot hold it: it stops at the end of its travel.
        {0.0f, 30.0f, 50.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goal);
        // k works out to (goal + 1) x 50. Goal 100 with 100 coins gives mass 101 and k 5050, so
        // 500 x 101 / 5050 = 10. Goal 0 with 30 coins gives 500 x 31 / 50 = 310, which is past the
        // travel of 50, so the tray clamps there.
        const float k = (c.goal + 1.0f) / 50.0f * 5.0f * 500.0f;
        float x = 0.0f;
        float v = 0.0f;
        for (int step = 0; step < 3000; ++step) {
            // The mass is the coins plus one for the tray, and 50 is the travel. After 3000 steps
            // the tray must be at rest within 1e-3.
            CoinScale::stepSpring(x, v, c.coins + 1.0f, k, 50.0f);
        }
        EXPECT_NEAR(x, c.rest, 1e-3f);
        EXPECT_NEAR(v, 0.0f, 1e-3f);
    }
    // Overshooting either end stops the tray there.
    float x = 49.0f;
    float v = 1000.0f;
    // From 49 at speed 1000, one step crosses 50: the position is clamped to 50 and the velocity
    // zeroed. The second call checks the same thing at 0.
    CoinScale::stepSpring(x, v, 1.0f, 50.0f, 50.0f);
    EXPECT_EQ(x, 50.0f);
    EXPECT_EQ(v, 0.0f);
    x = 1.0f;
    v = -1000.0f;
    CoinScale::stepSpring(x, v, 1.0f, 50.0f, 50.0f);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(v, 0.0f);
}

TEST_F(CoinScaleTest, AFrameOfATenthRunsThreeStepsAndCarriesTheRest) {
    const Ref<CoinScale> scale = make();
    EXPECT_EQ(scale->getTravel(), 50.0f);
    EXPECT_EQ(scale->getGoal(), 100.0f);
    // A negative goal is clamped to 0. The spring constant then follows the formula used above: (0
    // + 1) x 50 = 50.
    scale->setGoal(-5.0f);
    EXPECT_EQ(scale->getGoal(), 0.0f);
    EXPECT_FLOAT_EQ(scale->getSpringConstant(), 50.0f);

    // The test replays the scale's steps by hand with no coins (mass 1, k 50). Exact equality
    // holds only if the scale runs the same float steps in the same order.
    float x = 0.0f;
    float v = 0.0f;
    float carried = 0.0f;
    // Each 0.1 s frame must run exactly three kSteps and keep the rest. A leftover after two
    // frames that is above 0 but below 1e-6 means 6 kStep falls just short of 0.2.
    for (int frame = 0; frame < 2; ++frame) {
        scale->update(0.1f);
        carried += 0.1f;
        for (int step = 0; step < 3; ++step) {
            CoinScale::stepSpring(x, v, 1.0f, 50.0f, 50.0f);
            carried -= CoinScale::kStep;
        }
        EXPECT_EQ(scale->getTrayDrop(), x);
        EXPECT_EQ(scale->getTrayVelocity(), v);
        EXPECT_EQ(scale->getAccumulator(), carried);
        // The flight container moves down with the tray, so coins in the air follow it.
        EXPECT_EQ(scale->getFlightContainer()->getPosition().y, x);
    }
    EXPECT_GT(carried, 0.0f);
    EXPECT_LT(carried, 1e-6f);
}

TEST_F(CoinScaleTest, AnEndlessOrBrokenFrameStepsTheTrayABoundedNumberOfTimes) {
    const float inf = std::numeric_limits<float>::infinity();
    // Infinite, NaN, huge and negative frame times must not run away or leave the tray outside its
    // range.
    for (const float dt : {inf, std::numeric_limits<float>::quiet_NaN(), 1e9f, -3.0f}) {
        SCOPED_TRACE(dt);
        const Ref<CoinScale> scale = make();
        // The coins give the tray weight, so an unbounded step count would show up as movement.
        fill(*scale, 0, 3);
        scale->update(dt);
        // A normal frame afterwards checks that the scale recovers: drop within [0, travel] and
        // the leftover within [0, kStep).
        scale->update(0.1f);
        EXPECT_TRUE(std::isfinite(scale->getTrayDrop()));
        EXPECT_GE(scale->getTrayDrop(), 0.0f);
        EXPECT_LE(scale->getTrayDrop(), scale->getTravel());
        EXPECT_TRUE(std::isfinite(scale->getTrayVelocity()));
        EXPECT_GE(scale->getAccumulator(), 0.0f);
        EXPECT_LT(scale->getAccumulator(), CoinScale::kStep);
    }
}

TEST_F(CoinScaleTest, ThrownCoinsFlyToTheEmptiestStacksAndLand) {
    const Ref<CoinScale> scale = make();
    for (int i = 0; i < 3; ++i) {
        // Each coin is worth 2, so three coins make a total value of 6. The start points differ
        // only in height.
        scale->throwCoin("coin", 2, {300.0f, 10.0f * static_cast<float>(i)}, 0.5f, "");
    }
    // Coins in flight count only in landed-plus-flying.
    EXPECT_EQ(scale->getLandedCoins(), 0.0f);
    EXPECT_EQ(scale->getLandedPlusFlying(), 3.0f);
    // The first coin goes to either empty stack; the next ones to whichever fills fewer compartments.
    ASSERT_TRUE(landAll(*scale));
    EXPECT_EQ(scale->getLandedCoins(), 3.0f);
    EXPECT_EQ(scale->getTotalValue(), 6.0f);
    EXPECT_EQ(scale->getScreen()->getTextItem("count", true)->getString(), "3");
    int onLeft = scale->getStack(0)->getCoinCount();
    EXPECT_EQ(onLeft + scale->getStack(1)->getCoinCount(), 3);
    // Tracing the picker: if the first coin goes left, one compartment there sends the second coin
    // right. If it goes right, the second goes left. Either way the left stack gets at least one
    // coin.
    EXPECT_GE(onLeft, 1);
    for (int s = 0; s < 2; ++s) {
        const std::vector<CoinScaleStack::Coin>& coins = scale->getStack(s)->getCoins();
        for (size_t n = 0; n < coins.size(); ++n) {
            EXPECT_TRUE(coins[n].frame == 9 || coins[n].frame == 3);
            EXPECT_EQ(coins[n].value, 2.0f);
            // Each coin lies one item height above the one before, from the bottom of the coin container.
            EXPECT_EQ(coins[n].image->getPosition().y, 400.0f - 4.0f * static_cast<float>(n));
        }
    }
    // Each landing plays clink once, at a pitch within 10% of 1.
    ASSERT_EQ(m_app.sounds.size(), 3u);
    for (const auto& sound : m_app.sounds) {
        EXPECT_EQ(sound.name, "clink");
        EXPECT_GE(sound.pitch, 0.9f);
        EXPECT_LE(sound.pitch, 1.1f);
    }
}

TEST_F(CoinScaleTest, ThePickersChooseByFilledCompartments) {
    const int none = CoinScale::kNoStack;
    // The no-stack sentinel is a fixed value that both pickers return.
    EXPECT_EQ(none, static_cast<int>(0xFEEDBEEFu));
    const struct {
        const char* what;
        int left, right;
        float goal;
        int leftMinGoal, rightMinGoal;
        std::set<int> forCoin, toTakeFrom;
    } cases[] = {
        {"an empty scale", 0, 0, 100.0f, 0, 0, {0, 1}, {none}},
        // Left holds 2 coins a compartment: one coin fills one, as does one coin on the right.
        {"one compartment against none", 1, 0, 100.0f, 0, 0, {1}, {0}},
        {"one compartment each", 2, 1, 100.0f, 0, 0, {0, 1}, {0, 1}},
        {"the fuller stack to take from", 1, 3, 100.0f, 0, 0, {0}, {1}},
        // A stack whose minimum goal lies above the goal takes no coins; it can still be emptied.
        {"a stack kept for larger goals", 3, 0, 10.0f, 0, 50, {0}, {0}},
        {"no stack usable", 0, 2, 10.0f, 50, 50, {none}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The minimum goals must be set before make() so the new scale sees them.
        m_class.stacks[0].minGoalCoinsToUse = c.leftMinGoal;
        m_class.stacks[1].minGoalCoinsToUse = c.rightMinGoal;
        const Ref<CoinScale> fresh = make();
        fresh->setGoal(c.goal);
        fill(*fresh, 0, c.left);
        fill(*fresh, 1, c.right);
        std::set<int> forCoin, toTakeFrom;
        // Ties are broken at random, so 20 draws collect every stack either picker can return. A
        // set of {0, 1} means both came up.
        for (int draw = 0; draw < 20; ++draw) {
            forCoin.insert(fresh->pickStackForCoin());
            toTakeFrom.insert(fresh->pickStackToTakeFrom());
        }
        EXPECT_EQ(forCoin, c.forCoin);
        EXPECT_EQ(toTakeFrom, c.toTakeFrom);
    }
    // With no stack to pick, a throw lands on a random one all the same.
    m_class.stacks[0].minGoalCoinsToUse = 50;
    // Both stacks need a goal of 50, above the goal of 10 set below, so pickStackForCoin has
    // nothing to offer.
    m_class.stacks[1].minGoalCoinsToUse = 50;
    const Ref<CoinScale> kept = make();
    kept->setGoal(10.0f);
    kept->throwCoin("coin", 1, {0.0f, 0.0f}, 1.0f, "");
    ASSERT_TRUE(landAll(*kept));
    EXPECT_EQ(kept->getLandedCoins(), 1.0f);
}

TEST_F(CoinScaleTest, TakingTheTopCoinGivesItsAnimationPlaceAndWholeValue) {
    const Ref<CoinScale> scale = make();
    CoinScaleStack& left = *scale->getStack(0);
    std::string animation;
    Vector2<float> place;
    int value = 0;
    // Taking from an empty stack returns false.
    EXPECT_FALSE(left.takeTopCoin(animation, place, value));
    left.addCoin("coin", 3, 1.0f);
    left.addCoin("coin", 9, 2.75f);
    // The place is read before the take, since the top image leaves the container. The top coin is
    // the last one added, worth 2.75, and its value comes back as the whole number 2.
    const Vector2<float> expected = left.getCoins().back().image->getOffsetTo(nullptr);
    ASSERT_TRUE(left.takeTopCoin(animation, place, value));
    EXPECT_EQ(animation, "coin");
    EXPECT_EQ(value, 2);
    EXPECT_EQ(place.x, expected.x);
    EXPECT_EQ(place.y, expected.y);
    // Taking a coin also lowers the scale's landed count, from 2 to 1.
    EXPECT_EQ(scale->getLandedCoins(), 1.0f);
    EXPECT_EQ(left.getCoinContainer()->getChildCount(), 1);
}

TEST_F(CoinScaleTest, APileStopsGrowingAtItsCapacityAndStillCountsEveryCoin) {
    // The right stack holds ten coins of four pixels one above the other.
    const Ref<CoinScale> scale = make();
    // The right stack has a capacity of 10, so the last four of 14 coins go past it.
    CoinScaleStack& right = *scale->getStack(1);
    for (int i = 0; i < 14; ++i) {
        right.addCoin("coin", 9, 1.0f);
    }
    // A zero-length update is enough for the coin positions checked below.
    scale->update(0.0f);
    const std::vector<CoinScaleStack::Coin>& coins = right.getCoins();
    ASSERT_EQ(coins.size(), 14u);
    const float bottom = coins[0].image->getPosition().y;
    for (std::size_t i = 0; i < coins.size(); ++i) {
        // Coins past the tenth sit at the tenth coin's height, hence min(i, 9).
        EXPECT_EQ(coins[i].image->getPosition().y, bottom - 4.0f * static_cast<float>(std::min<std::size_t>(i, 9)))
            << "coin " << i;
    }
    // 3 coins x 4 pixels = 12. 14 coins are capped at 10 x 4 = 40.
    EXPECT_EQ(right.pileHeight(3), 12.0f);
    EXPECT_EQ(right.pileHeight(14), 40.0f);
    EXPECT_EQ(scale->getLandedCoins(), 14.0f);
    // An acid glob sits on the drawn pile.
    right.setAcidEnabled(true);
    // The glob sits at -40, the top of the drawn pile rather than of all 14 coins.
    right.placeAcidGlob();
    EXPECT_EQ(right.getAcidGlob()->getPosition().y, -40.0f);
}

TEST_F(CoinScaleTest, ACoinWithoutItsAnimationStillCounts) {
    const Ref<CoinScale> scale = make();
    // The unknown animation "oldcoin" gets an image with no surface and its name in the log. The
    // coin still counts, with its value of 3.
    scale->getStack(1)->addCoin("oldcoin", 9, 3.0f);
    auto* const placeholder = dynamic_cast<engine::Image*>(scale->getStack(1)->getCoins()[0].image.get());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->getSurface(), nullptr);
    EXPECT_NE(m_engine.log.find("\"oldcoin\""), std::string::npos);
    EXPECT_EQ(scale->getLandedCoins(), 1.0f);
    EXPECT_EQ(scale->getTotalValue(), 3.0f);
}

TEST_F(CoinScaleTest, AcidEatsOneCoinABiteAndStopsItsSoundWhenItIsGone) {
    // Four bites per glob; the glob lands on the left, the only stack with coins.
    m_class.acidCoinsEaten = 4;
    const Ref<CoinScale> scale = make();
    scale->setAcidEnabled(true);
    fill(*scale, 0, 3);
    scale->throwAcidGlob("coin", {200.0f, 0.0f});
    ASSERT_TRUE(landAll(*scale));
    CoinScaleStack& left = *scale->getStack(0);
    ASSERT_TRUE(left.hasAcidGlob());
    // -12 is the top of a 3-coin pile at 4 pixels a coin. The same rule puts it at -8 after one
    // bite.
    EXPECT_EQ(left.getAcidGlob()->getPosition().y, -12.0f);
    EXPECT_EQ(left.getBiteCount(), 4);
    EXPECT_EQ(m_services.shownEffects, (std::vector<std::string>{"acidtrail", "bubbles"}));
    // One held sizzle loops for as long as the acid stays.
    ASSERT_EQ(m_services.heldSounds.size(), 1u);
    const testsupport::FakeSoundHandle& eating = *m_services.heldSounds[0];
    EXPECT_EQ(eating.name, "sizzle");
    EXPECT_TRUE(eating.looping);
    EXPECT_EQ(eating.fadeOut, 0.0f);

    // The glob lands with its sound twice, the second time at pitch 1; then one bite each half second.
    m_app.sounds.clear();
    // Two quarter-second frames make the first half second, and the first bite falls on the second
    // of them.
    scale->update(0.25f);
    EXPECT_EQ(left.getCoinCount(), 3);
    scale->update(0.25f);
    EXPECT_EQ(left.getCoinCount(), 2);
    EXPECT_EQ(left.getAcidGlob()->getPosition().y, -8.0f);
    // However long the frame, one bite.
    scale->update(100.0f);
    EXPECT_EQ(left.getCoinCount(), 1);
    scale->update(0.5f);
    EXPECT_EQ(left.getCoinCount(), 0);
    // While coins remain the sizzle is never stopped. It stops only once the pile is empty.
    EXPECT_EQ(m_app.sounds.size(), 3u);
    EXPECT_EQ(m_app.sounds[0].name, "chomp");
    EXPECT_EQ(eating.stops, 0);
    // With the stack empty the acid goes, and its sound fades out.
    scale->update(0.5f);
    EXPECT_FALSE(left.hasAcidGlob());
    EXPECT_EQ(left.getBiteCount(), 0);
    // The next frame after the last coin goes removes the glob, clears the remaining bite and
    // fades the sound out over 0.25 s.
    EXPECT_EQ(eating.stops, 1);
    EXPECT_EQ(eating.fadeOut, 0.25f);
    EXPECT_FALSE(scale->isAcidSoundPlaying());
    EXPECT_EQ(scale->getLandedCoins(), 0.0f);
}

TEST_F(CoinScaleTest, AcidLeavesWhenTheLevelIsDoneOrGoneOrAcidIsSwitchedOff) {
    // Each case ends the acid in a different way and expects the glob gone with all 5 coins kept.
    for (const char* what : {"level done", "no level", "acid off", "all acid removed"}) {
        SCOPED_TRACE(what);
        const std::string end = what;
        // The level state is reset for each case, because two of the cases change it.
        m_level.done = false;
        m_manager.currentLevel = &m_level;
        const Ref<CoinScale> scale = make();
        scale->setAcidEnabled(true);
        fill(*scale, 1, 5);
        scale->throwAcidGlob("coin", {200.0f, 0.0f});
        ASSERT_TRUE(landAll(*scale));
        ASSERT_TRUE(scale->getStack(1)->hasAcidGlob());
        if (end == "level done") {
            m_level.done = true;
        } else if (end == "no level") {
            m_manager.currentLevel = nullptr;
        } else if (end == "acid off") {
            scale->setAcidEnabled(false);
        } else {
            scale->removeAllAcid();
        }
        // One 0.01 s frame, far shorter than a bite, is enough for the acid to leave.
        scale->update(0.01f);
        EXPECT_FALSE(scale->getStack(1)->hasAcidGlob());
        EXPECT_EQ(scale->getStack(1)->getCoinCount(), 5);
    }
}

TEST_F(CoinScaleTest, AGlobWithoutPermissionIsDroppedAndOneOnAcidAddsItsBites) {
    const Ref<CoinScale> scale = make();
    fill(*scale, 1, 4);
    // Acid is not enabled yet, so the glob that lands is discarded and leaves no bites.
    scale->throwAcidGlob("coin", {200.0f, 0.0f});
    ASSERT_TRUE(landAll(*scale));
    EXPECT_FALSE(scale->getStack(1)->hasAcidGlob());
    EXPECT_EQ(scale->getStack(1)->getBiteCount(), 0);

    scale->setAcidEnabled(true);
    // At 100 s per coin no bite happens while landAll runs, so the bite count stays whole to
    // check.
    m_class.acidTimePerCoin = 100.0f;
    scale->throwAcidGlob("coin", {200.0f, 0.0f});
    ASSERT_TRUE(landAll(*scale));
    // The only stack with coins carries acid already: the next glob adds its bites there.
    scale->throwAcidGlob("coin", {200.0f, 0.0f});
    ASSERT_TRUE(landAll(*scale));
    // The second glob lands on the stack that already carries acid, and its bites add up with the
    // first's to 8.
    EXPECT_EQ(scale->getStack(1)->getBiteCount(), 8);
    // The second glob starts no second eating sound.
    EXPECT_EQ(m_services.heldSounds.size(), 1u);
}

TEST_F(CoinScaleTest, TheTooltipIsOfferedOnceEnoughCoinsHaveLandedAndHoldsTheTray) {
    m_class.tooltip = "scaletip";
    m_class.tooltipCoinCount = 2;
    const Ref<CoinScale> scale = make();
    scale->throwCoin("coin", 1, {0.0f, 0.0f}, 1.0f, "");
    ASSERT_TRUE(landAll(*scale));
    // After one of the two required coins the tooltip is only armed. The second landing requests
    // it once and disarms it.
    EXPECT_TRUE(scale->isTooltipArmed());
    EXPECT_TRUE(m_manager.tooltipRequests.empty());
    scale->throwCoin("coin", 1, {0.0f, 0.0f}, 1.0f, "");
    ASSERT_TRUE(landAll(*scale));
    EXPECT_EQ(m_manager.tooltipRequests, std::vector<std::string>{"scaletip"});
    EXPECT_FALSE(scale->isTooltipArmed());

    // While the tooltip shows, the tray (which the new coin has just set moving) stands still; the tooltip points
    // just inside the tray's corner.
    const Ref<testsupport::FakeTooltip> tooltip(new testsupport::FakeTooltip(scale.get()));
    scale->attachTooltip(tooltip.get());
    tooltip->show();
    const float drop = scale->getTrayDrop();
    scale->update(1.0f);
    EXPECT_EQ(scale->getTrayDrop(), drop);
    const Vector2<float> anchor = scale->getTooltipAnchor(tooltip.get());
    EXPECT_EQ(anchor.x, 90.0f);
    // The anchor moves down with the tray's drop.
    EXPECT_FLOAT_EQ(anchor.y, 40.0f + drop);
    tooltip->dismiss();
    EXPECT_FALSE(scale->isTooltipShown());
    scale->update(1.0f);
    // After dismissal the tray, still set moving by the last coin, moves again.
    EXPECT_NE(scale->getTrayDrop(), drop);
}

TEST_F(CoinScaleTest, AScaleWithCoinsMatchesTheGoldenPicture) {
    // Only the left stack scatters its coins sideways, by up to 2 pixels.
    m_class.stacks[0].coinXOffsetRange = engine::RandomRange(-2.0f, 2.0f);
    const Ref<CoinScale> scale = make();
    scale->setGoal(10.0f);
    for (int i = 0; i < 9; ++i) {
        // Nine coins with values 1, 2, 3 in turn, thrown from points spread along x above the
        // scale.
        scale->throwCoin("coin", 1 + i % 3, {40.0f + 20.0f * static_cast<float>(i), -60.0f}, 0.5f, "");
    }
    ASSERT_TRUE(landAll(*scale));
    // Three more seconds let the tray settle. The settled tray node reports frozen before the
    // picture is taken.
    for (int frame = 0; frame < 180; ++frame) {
        scale->update(1.0f / 60.0f);
    }
    EXPECT_TRUE(scale->getTrayNode()->isFrozen());
    // Compares a 160 by 100 render of the root with the golden image "coin_scale".
    expectGolden(m_root.get(), 160, 100, "coin_scale");
}

} // namespace
} // namespace gametest
