// Images and clip panes in a drawn tree: what reaches the draw context, restricted mode, pixel
// effects on shared surfaces, and clipping to a pane in scene coordinates.
#include "engine/Image.h"

#include "engine/ClipPane.h"
#include "engine/PixelFx.h"
#include "engine/Scene.h"
#include "engine/UpdateContext.h"
#include "tests/support/MemorySurface.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {

using engine::Rect;
using engine::Ref;
using testsupport::MemorySurface;
using testsupport::RecordingDrawContext;

// A memory surface that records every applyFx rectangle. Its copy has the same size and origin but
// an empty record, so a test can tell which surface an effect reached.
class FxSurface : public MemorySurface {
public:
    using MemorySurface::MemorySurface;
    engine::Surface* copy() override {
        auto* twin = new FxSurface(getWidth(), getHeight());
        twin->setOrigin(getOrigin()[0], getOrigin()[1]);
        return twin;
    }
    void applyFx(engine::PixelFx*, const Rect<int>& rect) override { applied.push_back(rect); }
    std::vector<Rect<int>> applied;
};

TEST(ImageTest, DrawsWholeOrPartAndOnlyCaptureFlaggedInRestrictedMode) {
    Ref<MemorySurface> surface(new MemorySurface(8, 8));
    surface->setName("gem");
    Ref<engine::Image> image(new engine::Image(surface.get()));
    EXPECT_EQ(image->getName(), "gem");
    EXPECT_EQ(image->getClassName(), "Image");
    Ref<engine::Container> root(new engine::Container);
    root->addChild(image.get());
    image->setPosition(3.0f, 4.0f);

    Ref<RecordingDrawContext> ctx(new RecordingDrawContext);
    root->draw(ctx.get());
    image->setSourceRect({1, 1, 4, 4});
    root->draw(ctx.get());
    ctx->setRestrictedMode(true);
    root->draw(ctx.get());
    image->setFlags(engine::kFlagRestrictedDraw);
    root->draw(ctx.get());

    // Four draws yield three images: the restricted-mode draw made before the flag was set
    // recorded nothing, and images[2] is the flagged draw.
    const auto images = ctx->images();
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0]->surface, surface.get());
    EXPECT_FALSE(images[0]->hasSource);
    EXPECT_EQ(images[0]->state.translation, (engine::Vector2<float>(3.0f, 4.0f)));
    EXPECT_TRUE(images[1]->hasSource);
    EXPECT_EQ(images[1]->source, (Rect<int>(1, 1, 4, 4)));
    EXPECT_TRUE(images[2]->restricted);

    image->setSurface(nullptr);
    // With no surface the image records no draw.
    root->draw(ctx.get());
    EXPECT_EQ(ctx->images().size(), 3u);
}

TEST(ImageTest, PixelEffectsGoToAnOwnCopyOfASharedSurface) {
    Ref<FxSurface> shared(new FxSurface(64, 32));
    shared->setOrigin(32.6f, 16.2f);
    Ref<engine::Image> image(new engine::Image(shared.get()));
    image->setPosition(100.0f, 50.0f);

    // The test still holds a reference to the surface, so the effect goes to a copy. Trace: minus
    // the position (100, 50) the rectangle is -9.5, -10, 10, 10.9; truncated it is -9, -10, 10,
    // 10; then the truncated origin 32, 16 is added.
    image->applyPixelFx(nullptr, {90.5f, 40.0f, 110.0f, 60.9f});
    EXPECT_TRUE(shared->applied.empty());
    auto* own = dynamic_cast<FxSurface*>(image->getSurface());
    ASSERT_NE(own, shared.get());
    ASSERT_EQ(own->applied.size(), 1u);
    // Each edge truncated toward zero relative to the position, then the origin (truncated) added.
    EXPECT_EQ(own->applied[0], (Rect<int>(-9 + 32, -10 + 16, 10 + 32, 10 + 16)));

    // The image keeps the copy it made, so the second effect goes to it without another copy.
    image->applyPixelFx(nullptr, {100.0f, 50.0f, 101.0f, 51.0f});
    EXPECT_EQ(image->getSurface(), own);
    EXPECT_EQ(own->applied.size(), 2u);

    // Containers pass the rectangle on in their children's space.
    Ref<engine::Container> box(new engine::Container);
    box->setPosition(100.0f, 0.0f);
    box->addChild(image.get());
    // Less the container's 100, 0, the rectangle becomes 100, 50 .. 101, 51. That is 0, 0 .. 1, 1
    // from the image's position, plus the origin 32, 16.
    box->applyPixelFx(nullptr, {200.0f, 50.0f, 201.0f, 51.0f});
    EXPECT_EQ(own->applied.back(), (Rect<int>(32, 16, 33, 17)));
}

TEST(ClipPaneTest, ChildrenAreClippedToThePaneInSceneCoordinates) {
    testsupport::TestEngine engine;
    Ref<engine::Scene> scene(new engine::Scene);
    Ref<engine::Container> holder(new engine::Container);
    Ref<engine::ClipPane> pane(new engine::ClipPane);
    Ref<MemorySurface> surface(new MemorySurface(500, 500));
    Ref<engine::Image> content(new engine::Image(surface.get()));
    scene->addChild(holder.get());
    holder->addChild(pane.get());
    pane->addChild(content.get());
    holder->setPosition(5.0f, 5.0f);
    pane->setPosition(10.0f, 20.0f);
    pane->setLocalBounds(0.0f, 0.0f, 100.0f, 50.0f);

    engine::UpdateContext uctx;
    scene->update(&uctx);
    // After update the clip rectangle is in scene coordinates: holder 5, 5 plus pane 10, 20 puts
    // the 100 by 50 bounds at 15, 25 .. 115, 75.
    EXPECT_EQ(pane->getClipRect(), (Rect<float>(15, 25, 115, 75)));

    Ref<RecordingDrawContext> ctx(new RecordingDrawContext);
    scene->draw(ctx.get());
    auto images = ctx->images();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->clip, std::vector<Rect<int>>{Rect<int>(15, 25, 115, 75)});
    // The draw must leave no clip queued on the context afterwards.
    EXPECT_EQ(ctx->getClipRegion().getQueueLength(), 0);

    // A pane with no area shows nothing, rather than everything.
    pane->setLocalBounds(0.0f, 0.0f, 0.0f, 50.0f);
    scene->draw(ctx.get());
    EXPECT_EQ(ctx->images().size(), 1u);

    // Mirrored local bounds are put in order.
    pane->setScale(-1.0f, 1.0f);
    pane->setLocalBounds(0.0f, 0.0f, 30.0f, 10.0f);
    // Scale -1 maps local x 0..30 to -30..0, which is put in order and moved by the pane's 10 to
    // -20..10; the clip then adds the holder's 5, 5.
    EXPECT_EQ(pane->getBounds(), (Rect<float>(-20, 20, 10, 30)));
    EXPECT_EQ(pane->getClipRect(), (Rect<float>(-15, 25, 15, 35)));
}

} // namespace
