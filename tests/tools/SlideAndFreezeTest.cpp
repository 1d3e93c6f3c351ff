// The menu slide's eased motion and the freezable container's cached picture.
#include "ThemeFixture.h"
#include "engine/ComponentStats.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/UpdateContext.h"
#include "tests/support/HeadlessRender.h"
#include "tools/FreezableContainer.h"
#include "tools/VelmarisMenuSlideTransition.h"

#include <gtest/gtest.h>
#include <limits>

namespace toolstest {
namespace {

using SlideAndFreezeTest = ThemeFixture;

// Builds a fresh context whose dt is the given seconds and applies the transition to the target
// once, so each call is one update of that length.
void run(Transition& transition, engine::Component& target, float seconds) {
    engine::UpdateContext ctx;
    ctx.dt = seconds;
    transition.apply(&ctx, &target);
}

TEST_F(SlideAndFreezeTest, SlideEasesOutCruisesAndEasesIn) {
    engine::Ref<engine::Container> camera(new engine::Container());
    engine::Ref<VelmarisMenuSlideTransition> slide(new VelmarisMenuSlideTransition(1.0f));
    slide->setup(0.0f, 0.0f, 0.0f, -600.0f);
    slide->attach(camera.get());
    slide->start(Transition::kForward);
    // Lowered before the first update so that the check below shows that every update puts the
    // target back at full opacity.
    camera->setOpacity(0.2f);
    struct Step {
        float dt, y;
        bool finished;
    } steps[] = {{0.25f, -62.5f, false}, {0.25f, -250.0f, false}, {0.2f, -450.0f, false}, {0.3f, -600.0f, true}};
    for (const Step& s : steps) {
        run(*slide, *camera, s.dt);
        EXPECT_NEAR(camera->getPosition().y, s.y, 0.01f);
        // Start and end x are both 0, so the horizontal position must not drift while y moves.
        EXPECT_EQ(camera->getPosition().x, 0.0f);
        // Only the last step, which reaches the full 1 s, reports the slide as finished.
        EXPECT_EQ(slide->isFinished(), s.finished);
        EXPECT_EQ(camera->getOpacity(), 1.0f);
    }

    // Start equals end, so four 0.3 s updates, 1.2 s in all and longer than the slide, must leave
    // the target exactly on (30, 40).
    slide->setup(30.0f, 40.0f, 30.0f, 40.0f);
    slide->start(Transition::kForward);
    for (int i = 0; i < 4; ++i) {
        run(*slide, *camera, 0.3f);
        EXPECT_EQ(camera->getPosition(), engine::Vector2<float>(30.0f, 40.0f));
    }
}

// The components the scene statistics count in a tree.
size_t countedComponents(engine::Component& root) {
    // Gathers the statistics from the root down and counts the entries, so a frozen container that
    // draws from its cache shows up as one entry.
    engine::ComponentStats stats;
    root.gatherStats(stats, 0);
    return stats.entries.size();
}

class FreezeTest : public ThemeFixture {
protected:
    // Places the container at (5, 7) and gives it three solid images of different sizes and
    // colours, so the rendered picture depends on each child's place.
    FreezeTest() {
        m_container->setPosition(5.0f, 7.0f);
        addImage(0xffff0000u, 10, 10, 3.0f, 4.0f);
        addImage(0xff00ff00u, 12, 6, 8.0f, 9.0f);
        addImage(0xff0000ffu, 4, 4, 20.0f, 2.0f);
    }

    engine::Image* addImage(uint32_t pixel, int w, int h, float x, float y) {
        engine::Ref<engine::Image> image(new engine::Image(testsupport::solidPicture(w, h, pixel).get()));
        // Sets the anchor before the position, and the bounds are refreshed afterwards so that the
        // container's child extent sees the new place.
        image->getSurface()->setAnchor(0);
        image->setPosition(x, y);
        image->updateBounds();
        m_container->addChild(image.get());
        return image.get();
    }

    std::vector<uint32_t> render() {
        // Renders the whole tree into a 48 by 40 picture over a fixed background colour and
        // returns its pixels, so two renders can be compared exactly.
        return testsupport::pixelsOf(*testsupport::renderTree(m_container.get(), 48, 40, {0.1f, 0.2f, 0.3f, 1.0f}));
    }

    engine::Ref<FreezableContainer> m_container{new FreezableContainer()};
};

// The live render is taken before freezing; after freezing, the statistics collapse to one entry
// and the picture must match pixel for pixel.
TEST_F(FreezeTest, FrozenPictureEqualsTheLiveChildren) {
    const auto live = render();
    m_container->freeze();
    ASSERT_TRUE(m_container->isFrozen());
    EXPECT_EQ(countedComponents(*m_container), 1u);
    EXPECT_EQ(render(), live);
}

// A second freeze with unchanged children must keep the same surface and draw context, while
// moving child 0 from x 3 to x 2 changes the extent and so needs a new context.
TEST_F(FreezeTest, CacheIsReusedUntilTheExtentChanges) {
    m_container->freeze();
    engine::Surface* surface = m_container->getCacheSurface();
    // Held, so that a new context cannot be made at the old one's address.
    const engine::Ref<engine::DrawContext> context = m_container->getCacheContext();
    m_container->freeze();
    EXPECT_EQ(m_container->getCacheSurface(), surface);
    EXPECT_EQ(m_container->getCacheContext(), context.get());
    m_container->getChild(0)->setPosition(2.0f, 4.0f);
    m_container->freeze();
    EXPECT_NE(m_container->getCacheContext(), context.get());
    // The other children sit at x 8 and 20, so the moved child at 2 now sets the left edge,
    // measured without the container's own offset of 5.
    EXPECT_EQ(m_container->getChildBounds().left, 2.0f);
}

// A wave modifier added after the freeze must not move the container, and freezing again while
// frozen keeps it still on the next update too.
TEST_F(FreezeTest, FrozenChildrenAndModifiersStandStill) {
    m_container->freeze();
    m_container->addModifier(new engine::WaveModifier(1.0f, 1.0f, 5.0f, 5.0f, 0.0f));
    engine::UpdateContext ctx;
    ctx.dt = 0.25f;
    m_container->update(&ctx);
    EXPECT_EQ(m_container->getPosition(), engine::Vector2<float>(5.0f, 7.0f));
    m_container->freeze(); // still frozen: the wave waits
    m_container->update(&ctx);
    EXPECT_EQ(m_container->getPosition(), engine::Vector2<float>(5.0f, 7.0f));
}

// A container with no children has no extent and so must stay live.
TEST_F(FreezeTest, EmptyOrUnboundedExtentsStayLive) {
    engine::Ref<FreezableContainer> empty(new FreezableContainer());
    empty->freeze();
    EXPECT_FALSE(empty->isFrozen());

    const auto live = render();
    engine::Image* far = addImage(0xffffffffu, 2, 2, 0.0f, 0.0f);
    // A child at the largest float makes the extent unbounded, so the container must refuse to
    // freeze.
    far->setPosition(std::numeric_limits<float>::max(), 0.0f);
    far->updateBounds();
    m_container->freeze();
    EXPECT_FALSE(m_container->isFrozen());
    // Even a finite but very wide extent, out to x 100000, keeps the container live, and the
    // statistics still list five entries, one more than the four images.
    far->setPosition(100000.0f, 0.0f);
    m_container->freeze();
    EXPECT_FALSE(m_container->isFrozen());
    EXPECT_EQ(countedComponents(*m_container), 5u);
    // With the far image gone, the three original children freeze again and the cached picture
    // must equal the render taken before the far image was added.
    m_container->removeChild(far);
    m_container->freeze();
    EXPECT_TRUE(m_container->isFrozen());
    EXPECT_EQ(render(), live);
}

} // namespace
} // namespace toolstest
