// The draw context base: the state stack and its clip bookkeeping, the mode word, rotation-aware
// translation and the layout of text into glyph draws.
#include "engine/DrawContext.h"

#include "engine/Font.h"
#include "tests/support/MemorySurface.h"
#include "tests/support/RecordingDrawContext.h"

#include <gtest/gtest.h>
#include <numbers>

namespace {

using engine::Rect;
using engine::RectList;
using testsupport::RecordingDrawContext;

// A state is pushed over a base state that already holds one intersecting clip rect, so that
// popping can be checked against a known clip queue and mask reference count.
TEST(DrawContextTest, PoppingRestoresTheStateAndItsClip) {
    engine::Ref<RecordingDrawContext> ctx(new RecordingDrawContext);
    engine::Ref<engine::Surface> mask(new testsupport::MemorySurface(4, 4));
    ctx->addClipRect(RectList::kIntersect, {0, 0, 100, 100});

    ctx->pushState();
    ctx->getState().opacity = 0.5f;
    ctx->setMask(mask.get(), {1.0f, 2.0f});
    ctx->addClipRect(RectList::kSubtract, {10, 10, 20, 20});
    EXPECT_EQ(mask->getRefCount(), 2); // ours and the pushed state's
    EXPECT_EQ(ctx->getClipRegion().getQueueLength(), 2);
    // The pushed state's clip count matches the two queued rects. After the pop, the queue is cut
    // back to the single rect the base state added.
    EXPECT_EQ(ctx->getState().clipCount, 2);

    ctx->popState();
    // Popping discards the opacity, mask and clip changes made since the push. The mask drops back
    // to the test's own reference.
    EXPECT_EQ(ctx->getStateDepth(), 1);
    EXPECT_EQ(ctx->getState().opacity, 1.0f);
    EXPECT_FALSE(ctx->getState().mask);
    EXPECT_EQ(mask->getRefCount(), 1);
    EXPECT_EQ(ctx->getClipRegion().getQueueLength(), 1);

    // The first state stays, however unbalanced the caller.
    ctx->popState();
    // A pop at depth one changes neither the depth nor the clip queue.
    EXPECT_EQ(ctx->getStateDepth(), 1);
    EXPECT_EQ(ctx->getClipRegion().getQueueLength(), 1);
}

// Each setter writes only its own bits of the mode word, so the expected word is the OR of the
// four field values.
TEST(DrawContextTest, ModeWordFieldsAndColorMode) {
    engine::Ref<RecordingDrawContext> ctx(new RecordingDrawContext);
    engine::DrawState& s = ctx->getState();
    s.setHAlign(engine::kAlignFar);
    s.setVAlign(engine::kAlignCenter);
    s.setSmoothing(true);
    s.setColorModeBits(engine::kColorModeMask);
    EXPECT_EQ(s.mode, 0x02u | 0x04u | 0x10u | 0xA0u);
    // The mask colour mode is reported only while a mask is set. Without one, the context reports
    // multiply.
    EXPECT_EQ(ctx->getColorMode(), engine::kColorModeMultiply); // mask mode without a mask

    engine::Ref<engine::Surface> mask(new testsupport::MemorySurface(1, 1));
    ctx->setMask(mask.get(), {});
    EXPECT_EQ(ctx->getColorMode(), engine::kColorModeMask);

    // 7 is cut down to the field's width, which reads back as 3, and the vertical field beside it
    // keeps its value.
    s.setHAlign(7); // out-of-range values stay inside their field
    EXPECT_EQ(s.getHAlign(), 3);
    EXPECT_EQ(s.getVAlign(), engine::kAlignCenter);
}

// Rotation is a quarter turn. Without the rotate flag, translate(10, 0) adds the offset as given.
TEST(DrawContextTest, TranslationTurnsOnlyWithTheRotateFlag) {
    engine::Ref<RecordingDrawContext> ctx(new RecordingDrawContext);
    ctx->getState().rotation = std::numbers::pi_v<float> / 2;
    ctx->translate(10.0f, 0.0f);
    EXPECT_EQ(ctx->getState().translation, (engine::Vector2<float>(10.0f, 0.0f)));

    // With the flag set, (10, 0) is turned to (0, 10) before it is added, giving (10, 10).
    ctx->setRotateFlag(true);
    ctx->translate(10.0f, 0.0f);
    EXPECT_NEAR(ctx->getState().translation.x, 10.0f, 1e-5f);
    EXPECT_NEAR(ctx->getState().translation.y, 10.0f, 1e-5f);

    // setTranslation replaces the translation rather than adding to it, and it is still turned:
    // (0, 4) becomes (-4, 0).
    ctx->setTranslation(0.0f, 4.0f);
    EXPECT_NEAR(ctx->getState().translation.x, -4.0f, 1e-5f);
    EXPECT_NEAR(ctx->getState().translation.y, 0.0f, 1e-5f);
}

// Each recorded draw must carry its own translation, scale, rotation and opacity, while the colour
// comes from the state the caller set.
TEST(DrawContextTest, ABatchDrawsEachImageUnderItsOwnValuesAndRestoresTheState) {
    engine::Ref<RecordingDrawContext> ctx(new RecordingDrawContext);
    engine::Ref<engine::Surface> a(new testsupport::MemorySurface(2, 2));
    engine::Ref<engine::Surface> b(new testsupport::MemorySurface(3, 3));
    ctx->getState().translation = {5.0f, 6.0f};
    ctx->getState().opacity = 0.5f;
    ctx->getState().color = {0.1f, 0.2f, 0.3f, 1.0f};
    const engine::ImageDraw draws[] = {{a.get(), {1.0f, 2.0f}, {2.0f, 3.0f}, 0.5f, 0.25f},
                                       {b.get(), {-4.0f, 0.0f}, {1.0f, 1.0f}, 0.0f, 1.0f}};
    ctx->drawImages(draws, 2);
    const auto images = ctx->images();
    ASSERT_EQ(images.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const engine::DrawState& state = images[i]->state;
        EXPECT_EQ(images[i]->surface, draws[i].surface);
        EXPECT_EQ(state.translation, draws[i].translation);
        EXPECT_EQ(state.scale, draws[i].scale);
        EXPECT_EQ(state.rotation, draws[i].rotation);
        EXPECT_EQ(state.opacity, draws[i].opacity);
        EXPECT_EQ(state.color.b, 0.3f); // the rest of the state is shared
    }
    // After the batch, all four per-image values are back to what the caller had. This includes
    // scale (1, 1) and rotation 0, which the batch had overridden.
    EXPECT_EQ(ctx->getState().translation, (engine::Vector2<float>(5.0f, 6.0f)));
    EXPECT_EQ(ctx->getState().scale, (engine::Vector2<float>(1.0f, 1.0f)));
    EXPECT_EQ(ctx->getState().rotation, 0.0f);
    EXPECT_EQ(ctx->getState().opacity, 0.5f);
}

class DrawTextTest : public testing::Test {
protected:
    // The font is built with no source, and its image and metrics are then set directly so that
    // every pen position can be worked out by hand.
    DrawTextTest() : font(new engine::Font(nullptr)) {
        font->image = new testsupport::MemorySurface(256, 256);
        font->height = 10;
        font->spaceWidth = 4;
        font->leftOverlap = 1;
        font->rightOverlap = 2;
        font->topOverlap = 3;
        font->addGlyph('A', 2, 6, 1); // width 2 + 6 + 1 - 1 - 2 = 6
        font->addGlyph('B', 0, 8, 0); // width 8 - 3 = 5
        ctx->getState().font = font;
    }

    // Collects the x of each recorded image draw in call order, which for text is one entry per
    // glyph drawn.
    std::vector<float> glyphXs() const {
        std::vector<float> xs;
        for (const auto* call : ctx->images()) {
            xs.push_back(call->x);
        }
        return xs;
    }

    engine::Ref<engine::Font> font;
    engine::Ref<RecordingDrawContext> ctx{new RecordingDrawContext};
};

TEST_F(DrawTextTest, LeftTopTextPlacesEachGlyph) {
    ctx->drawText("AB", 100.0f, 50.0f);
    const auto images = ctx->images();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0]->surface, font->image.get());
    EXPECT_EQ(images[0]->source, font->glyphRects['A']);
    // The first glyph lands at 100 + 2 - 1 = 101.
    EXPECT_FLOAT_EQ(images[0]->x, 100.0f + 2 - 1); // pen + a - left overlap
    EXPECT_FLOAT_EQ(images[0]->y, 50.0f - 3);      // top alignment lifts by the top overlap
    // From A's x, the pen moves by A's b + c - right overlap (6 + 1 - 2), then B is offset by its
    // own a - left overlap (0 - 1), giving 105.
    EXPECT_FLOAT_EQ(images[1]->x, 101.0f + 6 + 1 - 2 + 0 - 1);
}

// Scale 2 doubles the text width of 11 to 22. Centring then starts the pen half of that, 11, left
// of x.
TEST_F(DrawTextTest, CentredTextAtScaleTwoStartsAtMinusTheWidth) {
    ctx->getState().scale = {2.0f, 2.0f};
    ctx->getState().setHAlign(engine::kAlignCenter);
    ctx->getState().setVAlign(engine::kAlignFar);
    const float w = static_cast<float>(font->getTextWidth("AB")); // 11
    ctx->drawText("AB", 100.0f, 50.0f);
    const auto images = ctx->images();
    ASSERT_EQ(images.size(), 2u);
    // 100 - 11 + 2 = 91.
    EXPECT_FLOAT_EQ(images[0]->x, 100.0f - w + 2.0f * (2 - 1));
    // Far alignment lifts by the scaled height of 20 and adds back the scaled top overlap of 6, so
    // y is 36.
    EXPECT_FLOAT_EQ(images[0]->y, 50.0f - 10.0f * 2.0f + 3.0f * 2.0f);
}

// Only the horizontal scale, 3, applies to the advance.
TEST_F(DrawTextTest, MissingCharactersAdvanceByTheScaledSpaceWidth) {
    ctx->getState().scale = {3.0f, 1.0f};
    ctx->drawText("A\xE9"
                  "A");
    const std::vector<float> xs = glyphXs();
    ASSERT_EQ(xs.size(), 2u);
    // A character without a glyph draws nothing but moves the pen by the scaled space width. The
    // gap is 15 for A's tail, 12 for the space and 3 for the next A's offset, 30 in all.
    EXPECT_FLOAT_EQ(xs[1] - xs[0], 3.0f * (6 + 1 - 2) + 3.0f * 4 + 3.0f * (2 - 1));
}

// Metrics read from a font file may be absurd: the pen moves by their true sum, without overflowing.
TEST_F(DrawTextTest, AbsurdMetricsMoveThePenWithoutOverflowing) {
    // The right overlap is the lowest int, and C's three metrics are the highest, so b + c - right
    // overlap is far outside the int range.
    font->rightOverlap = -2147483647 - 1;
    font->addGlyph('C', 2147483647, 2147483647, 2147483647);
    ctx->drawText("CA");
    const std::vector<float> xs = glyphXs();
    ASSERT_EQ(xs.size(), 2u);
    // The first glyph sits at a - left overlap. The next one follows after the full sum 4294967294
    // + 2147483648 and A's offset of 1.
    EXPECT_FLOAT_EQ(xs[1], (2147483647.0f - 1.0f) + (4294967294.0f + 2147483648.0f) + (2 - 1));
}

TEST_F(DrawTextTest, NoFontOrNoTextDrawsNothing) {
    // With a font set, a single character is drawn once.
    ctx->drawChar('A');
    EXPECT_EQ(ctx->images().size(), 1u);
    ctx->getState().font = nullptr;
    // With the font cleared, and again with null text, nothing more is recorded.
    ctx->drawText("AB", 1.0f, 1.0f);
    ctx->drawText(nullptr);
    EXPECT_EQ(ctx->images().size(), 1u);
}

} // namespace
