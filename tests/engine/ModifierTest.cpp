// Modifiers over time: waves that add only their change of offset, scales set absolutely, and
// rotations that wrap every turn.
#include "engine/Modifier.h"

#include "engine/Angles.h"
#include "engine/UpdateContext.h"
#include "tests/engine/ProbeComponent.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using engine::Ref;
using enginetest::ProbeComponent;

constexpr float kPi = std::numbers::pi_v<float>;

void step(engine::Component* c, float dt) {
    engine::UpdateContext ctx;
    ctx.dt = dt;
    c->update(&ctx);
}

TEST(WaveModifierTest, SwingsAroundTheStartAndLeavesOtherMovesAlone) {
    Ref<ProbeComponent> c(new ProbeComponent("c"));
    c->setPosition(100.0f, 50.0f);
    c->addModifier(Ref<engine::Modifier>(new engine::WaveModifier(2.0f, 1.0f, 10.0f, 0.0f, 0.0f)).get());

    step(c.get(), 0.25f);
    EXPECT_NEAR(c->getPosition().x, 100.0f + std::sin(kPi * 0.25f) * 10.0f, 1e-4f);
    EXPECT_EQ(c->getPosition().y, 50.0f);

    c->setPosition(c->getPosition().x + 7.0f, 50.0f); // someone else moves it meanwhile
    for (int i = 0; i < 7; ++i) {
        step(c.get(), 0.25f); // back to time 2: a whole period
    }
    EXPECT_NEAR(c->getPosition().x, 107.0f, 1e-3f);
}

TEST(WaveModifierTest, SharedModifierAdvancesOncePerComponentAndZeroPeriodsAreSafe) {
    Ref<engine::WaveModifier> wave(new engine::WaveModifier(0.0f, 0.0f, 4.0f, 4.0f, 0.0f));
    Ref<ProbeComponent> first(new ProbeComponent("first"));
    Ref<ProbeComponent> second(new ProbeComponent("second"));
    first->addModifier(wave.get());
    second->addModifier(wave.get());

    step(first.get(), 0.25f); // clock 0.25 with period 1: offset 4 on both axes
    EXPECT_NEAR(first->getPosition().x, 4.0f, 1e-4f);
    step(second.get(), 0.25f); // clock 0.5: offset 0, minus the first component's last offset
    EXPECT_NEAR(second->getPosition().x, -4.0f, 1e-4f);

    wave->setX(0.0f, 4.0f); // a setter keeps the 0: the wave then stands still
    step(first.get(), 0.1f);
    EXPECT_TRUE(std::isfinite(first->getPosition().x));
}

TEST(ScaleModifierTest, ScaleIsSetBetweenItsBoundsEveryFrame) {
    Ref<ProbeComponent> c(new ProbeComponent("c"));
    Ref<engine::ScaleModifier> pulse(new engine::ScaleModifier(1.0f, 2.0f, 2.0f, 4.0f, 1.0f, 3.0f, 0.0f));
    c->addModifier(pulse.get());
    step(c.get(), 1.0f); // y at time 1 of 4: the crest
    EXPECT_EQ(c->getScale().x, 2.0f);
    EXPECT_NEAR(c->getScale().y, 3.0f, 1e-5f);
    step(c.get(), 2.0f); // time 3 of 4: the trough
    EXPECT_EQ(c->getScale().x, 2.0f);
    EXPECT_NEAR(c->getScale().y, 1.0f, 1e-5f);

    pulse->setY(0.0f, 1.0f, 3.0f); // no period: the middle, never NaN
    step(c.get(), 0.5f);
    EXPECT_EQ(c->getScale().y, 2.0f);
}

TEST(RotateModifierTest, TurnsAtItsRateAndWrapsEachTurn) {
    Ref<ProbeComponent> c(new ProbeComponent("c"));
    c->addModifier(Ref<engine::Modifier>(new engine::RotateModifier(0.5f, 90.0f, 0.0f)).get());
    const uint32_t flags = c->getOwnFlags();
    for (float t : {0.5f, 1.0f, 1.5f}) {
        step(c.get(), 0.5f);
        EXPECT_NEAR(c->rotation, kPi / 2 + kPi * t, 1e-5f) << t;
    }
    step(c.get(), 0.5f);
    EXPECT_NEAR(c->rotation, kPi / 2, 1e-5f);
    EXPECT_EQ(c->getOwnFlags(), flags);

    Ref<ProbeComponent> backwards(new ProbeComponent("backwards"));
    backwards->addModifier(Ref<engine::Modifier>(new engine::RotateModifier(-0.25f, 0.0f, 1.0f)).get());
    step(backwards.get(), 0.0f);
    EXPECT_NEAR(backwards->rotation, -kPi / 2, 1e-5f); // the fraction keeps its sign
}

// Degrees become radians through the program's one factor, so a layout's angle and a modifier's agree bit for bit
// (359 degrees is where the factor and a division by 180 in single precision part).
TEST(RotateModifierTest, ItsStartAngleTurnsThroughTheProgramsDegreeFactor) {
    for (const float degrees : {90.0f, 359.0f, -45.0f}) {
        Ref<ProbeComponent> c(new ProbeComponent("c"));
        c->addModifier(Ref<engine::Modifier>(new engine::RotateModifier(0.0f, degrees, 0.0f)).get());
        step(c.get(), 0.0f);
        EXPECT_EQ(c->rotation, degrees * engine::kDegreesToRadians) << degrees;
    }
    EXPECT_EQ(90.0f * engine::kDegreesToRadians, static_cast<float>(std::numbers::pi / 2));
}

} // namespace
