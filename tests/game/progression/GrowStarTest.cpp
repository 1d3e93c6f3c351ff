// A grow star's fixed steps: it swells past 1.45 of its size, settles back and leaves within 1.05 of it, unless it
// is held, in which case it waits there until released.
#include "game/progression/GrowStar.h"

#include "engine/Image.h"

#include <gtest/gtest.h>

namespace {

using engine::Ref;

// The step in which the star leaves, or 0 when it does not within limit steps.
int leavingStep(GrowStar& star, float dt, int limit = 200) {
    for (int frame = 0; frame < limit; ++frame) {
        if (star.advance(dt, 5.0f)) {
            return star.getSteps();
        }
    }
    return 0;
}

TEST(GrowStarTest, AStarOfSizeOneLeavesInItsThirtyEighthStepWhateverTheFrameTime) {
    struct Case {
        float baseScale;
        float dt;
        int step;
    };
    // A frame of two steps runs both; the answer comes at the end of the frame in which the star leaves.
    for (const Case& c :
         {Case{1.0f, GrowStar::kStep, 38}, Case{2.0f, GrowStar::kStep, 41}, Case{1.0f, 2.0f * GrowStar::kStep, 38}}) {
        const Ref<engine::Image> image(new engine::Image());
        image->setScale(GrowStar::kStartScale);
        GrowStar star(image.get(), false, c.baseScale);
        EXPECT_EQ(leavingStep(star, c.dt), c.step) << c.baseScale << " " << c.dt;
        EXPECT_LT(image->getScale().x / c.baseScale, 1.05f);
    }
}

TEST(GrowStarTest, AFrameShorterThanAStepChangesNothing) {
    const Ref<engine::Image> image(new engine::Image());
    image->setScale(GrowStar::kStartScale);
    GrowStar star(image.get(), false, 1.0f);
    EXPECT_FALSE(star.advance(0.01f, 5.0f));
    EXPECT_EQ(star.getSteps(), 0);
    EXPECT_FLOAT_EQ(image->getScale().x, GrowStar::kStartScale);
}

TEST(GrowStarTest, AHeldStarWaitsJustBelowItsSettledSizeUntilReleased) {
    const Ref<engine::Image> image(new engine::Image());
    image->setScale(GrowStar::kStartScale);
    GrowStar star(image.get(), true, 1.0f);
    EXPECT_EQ(leavingStep(star, GrowStar::kStep, 100), 0);
    EXPECT_TRUE(star.isShrinking());
    EXPECT_LT(image->getScale().x, 1.05f);
    EXPECT_GT(image->getScale().x, 1.0f);
    star.release();
    EXPECT_TRUE(star.advance(GrowStar::kStep, 5.0f));
}

} // namespace
