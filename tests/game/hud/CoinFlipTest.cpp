// Coin flights: the arc's exactness, landing on the target in a long frame, retargeting, the scale on the way,
// flights without a distance or a speed, the trail effect, and bounces of several hops.
#include "game/hud/CoinFlip.h"

#include "engine/AnimatedImage.h"
#include "engine/Container.h"
#include "engine/Ref.h"
#include "tests/game/hud/HudFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::Ref;
using engine::Vector2;

class CoinFlipTest : public HudFixture {
protected:
    CoinFlipTest() {
        m_root->setFlags(engine::kFlagCoordinateRoot);
        m_root->addChild(m_parent.get());
    }

    Ref<CoinFlip> flight(const Vector2<float>& start, const Vector2<float>& target, float speed,
                         float endScale = 1.0f) {
        const Ref<CoinFlip> made(new CoinFlip(m_coin.get(), 1, m_parent.get(), speed, start, target, endScale));
        made->landed.connect(&m_landings, &Landings::onLanded);
        return made;
    }

    struct Landings : sigslot::HasSlots {
        void onLanded(int kind) { kinds.push_back(kind); }
        std::vector<int> kinds;
    } m_landings;

    Ref<engine::Container> m_root{new engine::Container("root")};
    Ref<engine::Container> m_parent{new engine::Container("parent")};
    Ref<engine::Container> m_coin{new engine::Container("coin")};
};

TEST_F(CoinFlipTest, TheArcIsExactAndTheLandingIsOnTheTarget) {
    const struct {
        Vector2<float> start, target;
        float speed;
        float flightTime;
        Vector2<float> velocity;
        // Where the coin is halfway through the flight time.
        Vector2<float> halfway;
    } cases[] = {
        // 300 pixels at 300 a second: 1 s, starting upwards at 750 and peaking 187.5 above the start.
        {{0, 0}, {300, 0}, 300.0f, 1.0f, {300, -750}, {150, -187.5f}},
        {{300, 100}, {0, 100}, 300.0f, 1.0f, {-300, -750}, {150, -87.5f}},
        {{0, 0}, {200, 100}, 400.0f, 0.5f, {400, -175}, {100, 3.125f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.x);
        m_landings.kinds.clear();
        const Ref<CoinFlip> coin = flight(c.start, c.target, c.speed);
        EXPECT_FLOAT_EQ(coin->getFlightTime(), c.flightTime);
        EXPECT_FLOAT_EQ(coin->getVelocity().x, c.velocity.x);
        EXPECT_FLOAT_EQ(coin->getVelocity().y, c.velocity.y);
        EXPECT_FALSE(coin->update(c.flightTime / 2.0f));
        EXPECT_FLOAT_EQ(m_coin->getPosition().x, c.halfway.x);
        EXPECT_FLOAT_EQ(m_coin->getPosition().y, c.halfway.y);
        EXPECT_TRUE(m_landings.kinds.empty());
        // A frame longer than the rest of the flight ends it in that frame, exactly on the target.
        EXPECT_TRUE(coin->update(10.0f));
        EXPECT_EQ(m_coin->getPosition().x, c.target.x);
        EXPECT_EQ(m_coin->getPosition().y, c.target.y);
        EXPECT_TRUE(coin->update(0.1f));
        EXPECT_EQ(m_landings.kinds, std::vector<int>{1});
    }
    // The peak of the first arc is at half the flight time.
    const Ref<CoinFlip> coin = flight({0, 0}, {300, 0}, 300.0f);
    float highest = 0.0f;
    for (int i = 0; i < 100; ++i) {
        coin->update(0.01f);
        highest = std::min(highest, m_coin->getPosition().y);
    }
    EXPECT_FLOAT_EQ(highest, -187.5f);
}

TEST_F(CoinFlipTest, ARetargetedCoinEndsOnTheNewTarget) {
    // The parent sits at (100, 50) on the screen; targets come in screen coordinates.
    m_parent->setPosition(100.0f, 50.0f);
    const Ref<CoinFlip> coin = flight({100, 50}, {300, 0}, 300.0f);
    coin->update(0.5f);
    const Vector2<float> before = m_coin->getPosition();
    coin->retarget({400.0f, 110.0f});
    // Half the flight is left, so the whole correction of 60 comes in twice as fast.
    coin->update(0.25f);
    // At the top of the arc the coin falls 46.875 in a quarter second, and half the correction comes on top.
    EXPECT_FLOAT_EQ(m_coin->getPosition().y - before.y, 46.875f + 30.0f);
    EXPECT_FLOAT_EQ(coin->getTarget().y, 30.0f);
    EXPECT_TRUE(coin->update(1.0f));
    EXPECT_EQ(m_coin->getPosition().x, 300.0f);
    EXPECT_EQ(m_coin->getPosition().y, 60.0f);
}

TEST_F(CoinFlipTest, TheScaleIsSetFromTheTimeBeforeEachStep) {
    // The component's flight shrinks from 1 toward its end scale.
    const Ref<CoinFlip> shrinking = flight({0, 0}, {300, 0}, 300.0f, 0.5f);
    for (int i = 0; i < 4; ++i) {
        shrinking->update(0.25f);
    }
    EXPECT_FLOAT_EQ(m_coin->getScale().x, 0.625f);

    // The animation's flight grows from its start scale toward 1.
    const Ref<CoinFlip> growing(new CoinFlip("coin", "", 2, m_parent.get(), 300.0f, {0, 0}, {300, 0}, 0.5f));
    EXPECT_FLOAT_EQ(growing->getComponent()->getScale().x, 0.5f);
    for (int i = 0; i < 4; ++i) {
        growing->update(0.25f);
    }
    EXPECT_FLOAT_EQ(growing->getComponent()->getScale().x, 0.875f);
}

TEST_F(CoinFlipTest, AFlightWithoutDistanceOrSpeedLandsAtOnceOnItsTarget) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        Vector2<float> target;
        float speed;
    } cases[] = {{{0, 80}, 300.0f}, {{0.2f, -40}, 300.0f}, {{120, 0}, 0.0f}, {{120, 0}, -5.0f}, {{120, 0}, nan}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        m_landings.kinds.clear();
        const Ref<CoinFlip> coin = flight({0, 0}, c.target, c.speed, 0.5f);
        EXPECT_TRUE(coin->update(0.0f));
        EXPECT_EQ(m_coin->getPosition().x, c.target.x);
        EXPECT_EQ(m_coin->getPosition().y, c.target.y);
        EXPECT_EQ(m_coin->getScale().x, 0.5f);
        EXPECT_EQ(m_landings.kinds.size(), 1u);
    }
}

TEST_F(CoinFlipTest, ABrokenPlaceOrFrameNeverMovesTheCoinToNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        Vector2<float> start, target, retarget;
        float dt;
    } cases[] = {
        {"a start of NaN", {nan, nan}, {120, 0}, {120, 0}, 1.0f / 60.0f},
        {"an endless target", {0, 0}, {inf, 40}, {inf, 40}, 1.0f / 60.0f},
        {"a target of NaN height", {0, 0}, {120, nan}, {120, nan}, 1.0f / 60.0f},
        {"a retarget to NaN", {0, 0}, {120, 0}, {nan, 10}, 1.0f / 60.0f},
        {"frames of NaN", {0, 0}, {120, 0}, {120, 0}, nan},
        {"backward frames", {0, 0}, {120, 0}, {120, 0}, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_landings.kinds.clear();
        m_coin->setPosition(0.0f, 0.0f);
        const Ref<CoinFlip> coin = flight(c.start, c.target, 300.0f);
        coin->update(c.dt);
        coin->retarget(c.retarget);
        for (int frame = 0; frame < 120; ++frame) {
            coin->update(c.dt);
            ASSERT_TRUE(std::isfinite(m_coin->getPosition().x) && std::isfinite(m_coin->getPosition().y));
        }
        // Whatever the frames, a sound frame afterwards ends the flight once.
        for (int frame = 0; frame < 120 && !coin->update(1.0f / 60.0f); ++frame) {
        }
        EXPECT_TRUE(std::isfinite(m_coin->getPosition().x) && std::isfinite(m_coin->getPosition().y));
        EXPECT_EQ(m_landings.kinds.size(), 1u);
    }
}

TEST_F(CoinFlipTest, TheFlyingPictureHasItsAnimationAndItsTrailEndsInTheEffectLayer) {
    const Ref<CoinFlip> coin(new CoinFlip("coin", "sparkles", 7, nullptr, 400.0f, {10, 20}, {90, 20}, 1.0f));
    auto* const flyer = dynamic_cast<engine::Container*>(coin->getComponent());
    ASSERT_NE(flyer, nullptr);
    EXPECT_EQ(flyer->getName(), "CoinFlip: coin/sparkles");
    // Without a parent the coin flies in the scene layer "coins".
    EXPECT_EQ(flyer->getParent(), sceneLayer("coins"));
    ASSERT_EQ(flyer->getChildCount(), 2);
    engine::Component* const trail = flyer->getChild(0);
    EXPECT_EQ(trail->getName(), "sparkles");
    auto* const image = dynamic_cast<engine::AnimatedImage*>(flyer->getChild(1));
    ASSERT_NE(image, nullptr);
    EXPECT_GE(image->getAnimationFrame(), 2);
    EXPECT_LE(image->getAnimationFrame(), 4);
    EXPECT_TRUE(image->isPlaying());
    // A kind outside 0 to 3 is only logged.
    EXPECT_NE(m_engine.log.find("WARNING VALUE OUTSIDE OF EXPECTED RANGE! coin: 7"), std::string::npos);

    ASSERT_TRUE(coin->update(1.0f));
    EXPECT_EQ(trail->getParent(), sceneLayer("fx"));
    EXPECT_EQ(trail->getPosition().x, 90.0f);
    EXPECT_EQ(trail->getPosition().y, 20.0f);
    EXPECT_NE(trail->getOwnFlags() & engine::kFlagRemoveWhenFinished, 0u);
    EXPECT_EQ(flyer->getChildCount(), 1);

    // A missing animation flies an empty picture; the coin still lands.
    const Ref<CoinFlip> bare(new CoinFlip("nosuchcoin", "", 1, m_parent.get(), 400.0f, {0, 0}, {40, 0}, 1.0f));
    EXPECT_EQ(dynamic_cast<engine::Container*>(bare->getComponent())->getChildCount(), 0);
    EXPECT_TRUE(bare->update(1.0f));
}

TEST_F(CoinFlipTest, ReleasingAFlightTakesItsPictureOutOfItsParentOnly) {
    Ref<CoinFlip> coin = flight({0, 0}, {100, 0}, 300.0f);
    EXPECT_EQ(m_coin->getParent(), m_parent.get());
    coin = nullptr;
    EXPECT_EQ(m_coin->getParent(), nullptr);

    // An owner that moved the picture on after the landing keeps it there.
    coin = flight({0, 0}, {100, 0}, 300.0f);
    coin->update(1.0f);
    m_root->addChild(m_coin.get());
    coin = nullptr;
    EXPECT_EQ(m_coin->getParent(), m_root.get());
}

class CoinBounceTest : public CoinFlipTest {
protected:
    Ref<CoinBounce> bounce(int hops, const Vector2<float>& target) {
        const Ref<CoinBounce> made(
            new CoinBounce(m_coin.get(), hops, 2.0f, "boing", 3, m_parent.get(), 300.0f, {0, 100}, target, 0.5f));
        made->landed.connect(&m_landings, &Landings::onLanded);
        return made;
    }

    // Updates of 1/60 s until the bounce has landed; the frames it took, or -1.
    int runToLanding(CoinBounce& coin) {
        for (int frame = 1; frame <= 2000; ++frame) {
            if (coin.update(1.0f / 60.0f)) {
                return frame;
            }
        }
        return -1;
    }
};

TEST_F(CoinBounceTest, ABounceHopsAlongTheBottomAndLandsOnceAfterItsLastHop) {
    const Ref<CoinBounce> coin = bounce(3, {300.0f, 40.0f});
    EXPECT_EQ(coin->getRemainingHops(), 2);
    // The first hop falls to the bottom of the screen a third of the way across.
    EXPECT_EQ(coin->getCurrentHop()->getTarget().x, 100.0f);
    EXPECT_EQ(coin->getCurrentHop()->getTarget().y, 600.0f);
    std::vector<int> remaining;
    for (int frame = 0; frame < 2000 && coin->getRemainingHops() >= 0; ++frame) {
        const int before = coin->getRemainingHops();
        coin->update(1.0f / 60.0f);
        if (coin->getRemainingHops() != before) {
            remaining.push_back(coin->getRemainingHops());
            if (coin->getRemainingHops() == 1) {
                EXPECT_EQ(coin->getCurrentHop()->getTarget().x, 200.0f);
                EXPECT_EQ(coin->getCurrentHop()->getTarget().y, 600.0f);
                // The hops after the first fly at twice its speed.
                EXPECT_EQ(coin->getCurrentHop()->getVelocity().x, 600.0f);
            }
        }
    }
    EXPECT_EQ(remaining, (std::vector<int>{1, 0, -1}));
    EXPECT_EQ(m_landings.kinds, std::vector<int>{3});
    EXPECT_EQ(m_coin->getPosition().x, 300.0f);
    EXPECT_EQ(m_coin->getPosition().y, 40.0f);
    // The last hop ends at the end scale; the bounce sound plays at the two intermediate landings.
    EXPECT_LT(m_coin->getScale().x, 1.0f);
    ASSERT_EQ(m_app.sounds.size(), 2u);
    EXPECT_EQ(m_app.sounds[0].name, "boing");
    EXPECT_TRUE(coin->update(1.0f));
    EXPECT_EQ(m_landings.kinds.size(), 1u);
}

TEST_F(CoinBounceTest, ABounceOfNoHopsFliesStraightToItsTarget) {
    for (const int hops : {1, 0, -4}) {
        SCOPED_TRACE(hops);
        m_landings.kinds.clear();
        const Ref<CoinBounce> coin = bounce(hops, {150.0f, 40.0f});
        EXPECT_EQ(coin->getRemainingHops(), 0);
        EXPECT_EQ(coin->getCurrentHop()->getTarget().y, 40.0f);
        EXPECT_GT(runToLanding(*coin), 0);
        EXPECT_EQ(m_coin->getPosition().x, 150.0f);
        EXPECT_EQ(m_coin->getPosition().y, 40.0f);
        EXPECT_EQ(m_landings.kinds.size(), 1u);
    }
    EXPECT_TRUE(m_app.sounds.empty());
}

TEST_F(CoinBounceTest, RetargetingMovesTheFinalTargetOrTheLastHop) {
    m_parent->setPosition(20.0f, 10.0f);
    const Ref<CoinBounce> coin = bounce(2, {300.0f, 40.0f});
    coin->retarget({220.0f, 90.0f});
    EXPECT_EQ(coin->getFinalTarget().x, 200.0f);
    EXPECT_EQ(coin->getFinalTarget().y, 80.0f);
    while (coin->getRemainingHops() > 0) {
        coin->update(1.0f / 60.0f);
    }
    coin->update(1.0f / 60.0f);
    coin->retarget({120.0f, 60.0f});
    ASSERT_GT(runToLanding(*coin), 0);
    EXPECT_FLOAT_EQ(m_coin->getPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(m_coin->getPosition().y, 50.0f);
}

TEST_F(CoinBounceTest, AStalledOrBrokenFrameCannotHangTheBounce) {
    const Ref<CoinBounce> coin = bounce(4, {300.0f, 40.0f});
    EXPECT_FALSE(coin->update(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(coin->update(-1.0f));
    // Ten seconds of hops at most; the rest of an endless frame is dropped.
    coin->update(std::numeric_limits<float>::infinity());
    EXPECT_GT(runToLanding(*coin), 0);
    EXPECT_TRUE(std::isfinite(m_coin->getPosition().x));
}

} // namespace
} // namespace gametest
