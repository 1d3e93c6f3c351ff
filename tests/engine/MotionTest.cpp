// Time drivers at their ends, ease curves and key interpolators: hand-worked values of the curves
// as tables, segment changes in both directions and keys added between evaluations.
#include "engine/EaseCurve.h"
#include "engine/KeyInterpolator.h"
#include "engine/Ref.h"
#include "engine/TimeDriver.h"

#include <gtest/gtest.h>

namespace {

using engine::InterpolatorKey;
using engine::KeyInterpolator;
using engine::Ref;
using engine::TimeDriver;
using engine::Vector2;

struct DriverCase {
    int mode;
    int direction;
    float time;
    float dt;
    float wantTime;
    int wantDirection;
};

TEST(TimeDriverTest, EndsStopTurnBackOrWrap) {
    const DriverCase cases[] = {
        {TimeDriver::kModePingPong, 1, 1.9f, 0.3f, 1.8f, -1},
        {TimeDriver::kModeLoop, 1, 1.9f, 0.3f, 0.2f, 1},
        {TimeDriver::kModeOnce, -1, 0.1f, 0.3f, 0.0f, 0},
        {TimeDriver::kModeOnce, 1, 1.9f, 0.3f, 2.0f, 0},
        {TimeDriver::kModePingPong, -1, 0.1f, 0.3f, 0.2f, 1},
        {TimeDriver::kModeLoop, -1, 0.1f, 0.3f, 1.8f, -1},
        {TimeDriver::kModeLoop, 1, 0.5f, 0.25f, 0.75f, 1},
        {TimeDriver::kModeOnce, 0, 0.5f, 0.3f, 0.5f, 0},
        // One end per update: an overshoot beyond a whole run stays outside until the next.
        {TimeDriver::kModeLoop, 1, 1.0f, 5.0f, 4.0f, 1},
    };
    for (const DriverCase& c : cases) {
        TimeDriver driver;
        driver.duration = 2.0f;
        driver.inverseDuration = 0.5f;
        driver.mode = c.mode;
        driver.direction = c.direction;
        driver.time = c.time;
        driver.update(c.dt);
        EXPECT_NEAR(driver.time, c.wantTime, 1e-5f) << c.mode << " " << c.direction << " " << c.time;
        EXPECT_EQ(driver.direction, c.wantDirection) << c.mode << " " << c.direction << " " << c.time;
    }
}

TEST(EaseCurveTest, SetUpAndPositionsMatchTheProfile) {
    engine::EaseCurve eased;
    eased.init(0.0f, 0.0f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(eased.vm, 2.0f);
    EXPECT_FLOAT_EQ(eased.a1, 2.0f);
    EXPECT_FLOAT_EQ(eased.a2, -2.0f);
    EXPECT_FLOAT_EQ(eased.p1, 0.5f);
    EXPECT_FLOAT_EQ(eased.p2, 0.5f);

    struct Point {
        float x;
        float eased;
    };
    for (const Point& p :
         {Point{0.0f, 0.0f}, Point{0.25f, 0.125f}, Point{0.5f, 0.5f}, Point{0.75f, 0.875f}, Point{1.0f, 1.0f}}) {
        EXPECT_FLOAT_EQ(eased.evaluate(p.x), p.eased) << p.x;
    }

    // Start and end speed 1 with no acceleration phase: the identity.
    engine::EaseCurve linear;
    linear.init(1.0f, 1.0f, 0.3f, 0.3f);
    for (float x : {0.0f, 0.1f, 0.3f, 0.65f, 1.0f}) {
        EXPECT_NEAR(linear.evaluate(x), x, 1e-6f) << x;
    }

    // A cruise between the phases still covers exactly the whole segment.
    engine::EaseCurve cruise;
    cruise.init(0.5f, 2.0f, 0.2f, 0.9f);
    EXPECT_NEAR(cruise.evaluate(1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(cruise.evaluate(0.2f), cruise.p1, 1e-6f);
}

// One value a key interpolator must give at a time.
struct Sample {
    KeyInterpolator<float>* interpolator;
    float time;
    float value;
};

TEST(KeyInterpolatorTest, LinearAndEasedSegmentsGiveTheDesignNumbers) {
    Ref<KeyInterpolator<float>> linear(new KeyInterpolator<float>());
    linear->addKey(0.0f, InterpolatorKey<float>::linear(0.0f));
    linear->addKey(1.0f, InterpolatorKey<float>::linear(10.0f));

    Ref<KeyInterpolator<float>> eased(new KeyInterpolator<float>());
    eased->addKey(0.0f, {0.0f, 0.0f, 1.0f, 0.5f, 0.0f});
    eased->addKey(1.0f, {10.0f, 0.5f, 0.0f, 0.0f, 1.0f});

    const Sample samples[] = {
        {linear.get(), 0.25f, 2.5f}, {linear.get(), -1.0f, 0.0f}, {linear.get(), 5.0f, 10.0f},
        {linear.get(), 1.0f, 10.0f}, {eased.get(), 0.25f, 1.25f}, {eased.get(), 0.5f, 5.0f},
        {eased.get(), 0.75f, 8.75f}, {eased.get(), -0.5f, 0.0f},
    };
    for (const Sample& s : samples) {
        EXPECT_FLOAT_EQ(s.interpolator->getValue(s.time), s.value) << s.time;
    }
}

TEST(KeyInterpolatorTest, EasesLongerThanTheirSegmentAreCutToIt) {
    // A start from rest whose ease (1 s) outlasts its 0.5 s segment: it accelerates over the
    // whole segment and arrives exactly at the next key.
    Ref<KeyInterpolator<float>> outEase(new KeyInterpolator<float>());
    outEase->addKey(0.0f, {0.0f, 0.0f, 1.0f, 1.0f, 0.0f});
    outEase->addKey(0.5f, InterpolatorKey<float>::linear(10.0f));
    // Both eases outlast the segment; the arrival is also from rest.
    Ref<KeyInterpolator<float>> bothEases(new KeyInterpolator<float>());
    bothEases->addKey(0.0f, {0.0f, 0.0f, 1.0f, 1.0f, 0.0f});
    bothEases->addKey(0.5f, {10.0f, 1.0f, 0.0f, 0.0f, 1.0f});

    const Sample samples[] = {
        {outEase.get(), 0.25f, 2.5f},   {outEase.get(), 0.4999f, 9.996f}, {outEase.get(), 0.5f, 10.0f},
        {outEase.get(), 0.75f, 10.0f},  {bothEases.get(), 0.25f, 2.5f},   {bothEases.get(), 0.4999f, 9.996f},
        {bothEases.get(), 0.5f, 10.0f},
    };
    for (const Sample& s : samples) {
        EXPECT_NEAR(s.interpolator->getValue(s.time), s.value, 1e-3f) << s.time;
    }
}

TEST(KeyInterpolatorTest, SegmentsFollowTheTimeBothWaysAndNewKeysSplitThem) {
    Ref<KeyInterpolator<Vector2<float>>> path(new KeyInterpolator<Vector2<float>>());
    EXPECT_EQ(path->getValue(3.0f), (Vector2<float>(0.0f, 0.0f)));
    EXPECT_EQ(path->getStartTime(), 0.0f);
    EXPECT_EQ(path->getEndTime(), 0.0f);

    path->addKey(2.0f, InterpolatorKey<Vector2<float>>::linear({20.0f, 0.0f}));
    path->addKey(0.0f, InterpolatorKey<Vector2<float>>::linear({0.0f, 0.0f}));
    // An eased arrival at the last key: this segment's curve differs from the first one's.
    path->addKey(4.0f, {{20.0f, 40.0f}, 2.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(path->getStartTime(), 0.0f);
    EXPECT_EQ(path->getEndTime(), 4.0f);

    EXPECT_EQ(path->getValue(1.0f), (Vector2<float>(10.0f, 0.0f)));
    EXPECT_NEAR(path->getValue(3.0f).y, 30.0f, 1e-4f); // vs 1, ve 0, t1 0, t2 0: eased past the middle
    EXPECT_EQ(path->getValue(1.0f), (Vector2<float>(10.0f, 0.0f)));
    EXPECT_EQ(path->getValue(4.0f), (Vector2<float>(20.0f, 40.0f)));

    // A key added at an existing time keeps the existing one; a key between splits the segment.
    path->addKey(2.0f, InterpolatorKey<Vector2<float>>::linear({-99.0f, -99.0f}));
    EXPECT_EQ(path->getValue(2.0f), (Vector2<float>(20.0f, 0.0f)));
    path->addKey(3.0f, InterpolatorKey<Vector2<float>>::linear({20.0f, 10.0f}));
    EXPECT_FLOAT_EQ(path->getValue(2.5f).y, 5.0f);

    path->clearKeys();
    EXPECT_EQ(path->getEndTime(), 0.0f);
    path->addKey(1.0f, InterpolatorKey<Vector2<float>>::linear({7.0f, 7.0f}));
    EXPECT_EQ(path->getValue(0.0f), (Vector2<float>(7.0f, 7.0f)));
    EXPECT_EQ(path->getValue(9.0f), (Vector2<float>(7.0f, 7.0f)));
}

} // namespace
