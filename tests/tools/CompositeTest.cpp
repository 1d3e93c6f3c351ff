// Surface composites and the six pixel combiners: exact bytes, how layers meet the base, cycles,
// and the composite gallery drawn through the software renderer against its golden picture.
#include "dxdriver/EngineSurface.h"
#include "engine/Container.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/HeadlessRender.h"
#include "tests/tools/ThemeFixture.h"
#include "tools/SurfaceCombiner.h"
#include "tools/ThemeSurfaceComposite.h"
#include "tools/ThemedImage.h"

#include <cstdio>
#include <gmock/gmock.h>
#include <string>

namespace toolstest {
namespace {

using testing::HasSubstr;

// One destination pixel combined with one source pixel, both as stored words 0xAARRGGBB, by the
// per-pixel float path and by the whole-row path; 1 when the two disagree.
uint32_t combineOne(const char* action, uint32_t dst, uint32_t src) {
    // Checks the six pixel combiners byte by byte, builds theme composites and reads their pixels
    // back, and compares a rendered gallery with a golden picture. combineOne applies one combiner
    // to a 1 x 1 destination twice, once through applyFx and once through combineInto, each on its
    // own copy of the destination so that both start from the same pixel. The byte-pair sweep does
    // the same with two 256 x 256 surfaces against whole-number formulas. The theme tests add
    // pictures and an XML theme through ThemeFixture, then fetch surfaces by name. The gallery
    // renders six composites through the software renderer and hands the picture to
    // compareWithGolden, whose mismatch output the last test checks.
    const engine::Ref<dxdriver::EngineSurface> perPixel = testsupport::solidPicture(1, 1, dst);
    const engine::Ref<dxdriver::EngineSurface> rows = testsupport::solidPicture(1, 1, dst);
    const engine::Ref<dxdriver::EngineSurface> source = testsupport::solidPicture(1, 1, src);
    // Looked up by action name; an unknown name yields null, as the "Overwrite" check below shows.
    const engine::Ref<SurfaceCombiner::IPixelCombiner> rule(createPixelCombiner(action));
    const engine::Ref<SurfaceCombiner> combiner(new SurfaceCombiner(source.get(), rule.get()));
    perPixel->applyFx(combiner.get());
    combiner->combineInto(rows.get());
    const uint32_t result = testsupport::pixelsOf(*perPixel).front();
    // Returns 1 when the two paths disagree; none of the expected values here is 1.
    return result == testsupport::pixelsOf(*rows).front() ? result : 1u;
}

// Worked cases: add of opaque gives 200+10=210 (0xd2), 100+20=120 (0x78) and 50+30=80 (0x50).
// Multiply of opaque gives 200*10/255, 100*20/255 and 50*30/255, truncated to 7, 7 and 5. Blend of
// half gives red (127*200+128*64)/255 = 131 (0x83) and alpha 191 (0xbf).
TEST(PixelCombinerTest, SixCombinersOnOpaqueHalfAndTransparentPixels) {
    constexpr uint32_t dst = 0xffc86432u;    // opaque (200, 100, 50)
    constexpr uint32_t opaque = 0xff0a141eu; // (10, 20, 30, 255)
    constexpr uint32_t half = 0x80402010u;   // (64, 32, 16, 128), premultiplied
    constexpr uint32_t clear = 0x00000000u;
    const struct {
        const char* action;
        uint32_t src;
        uint32_t expected;
    } cases[] = {
        {"overwrite", opaque, opaque},
        {"overwrite", half, half},
        {"overwrite", clear, clear},
        {"add", opaque, 0xffd27850u},
        {"add", half, 0xffff8442u},
        {"add", clear, dst},
        {"multiply", opaque, 0xff070705u},
        {"multiply", half, 0x80320c03u},
        {"multiply", clear, 0x00000000u},
        {"mask", opaque, dst},
        {"mask", half, 0x80643219u},
        {"mask", clear, 0x00000000u},
        {"blend", opaque, opaque},
        {"blend", half, 0xbf834120u},
        {"blend", clear, dst},
        {"antimask", opaque, 0x00000000u},
        {"antimask", half, 0x7f633118u},
        {"antimask", clear, dst},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(combineOne(c.action, dst, c.src), c.expected)
            << c.action << std::hex << " src 0x" << c.src << " gave 0x" << combineOne(c.action, dst, c.src);
    }
    // Two half-white pixels add up to full white.
    EXPECT_EQ(combineOne("add", 0x80808080u, 0x80808080u), 0xffffffffu);
    // Action names are matched by case: "Overwrite" is unknown.
    EXPECT_EQ(createPixelCombiner("Overwrite"), nullptr);
}

// Every byte pair against the formulas in whole numbers, through the per-pixel float path (the
// reference) and the whole-row path: the float channels must not lose a byte to rounding.
TEST(PixelCombinerTest, FormulasAreExactOnEveryBytePair) {
    const struct {
        const char* action;
        int (*expected)(int d, int s, int sa);
    } rules[] = {
        {"overwrite", [](int, int s, int) { return s; }},
        {"add", [](int d, int s, int) { return std::min(d + s, 255); }},
        {"multiply", [](int d, int s, int) { return d * s / 255; }},
        {"mask", [](int d, int, int sa) { return d * sa / 255; }},
        {"blend", [](int d, int s, int sa) { return ((255 - sa) * d + sa * s) / 255; }},
        {"antimask", [](int d, int, int sa) { return d * (255 - sa) / 255; }},
    };
    for (const auto& rule : rules) {
        // A row of destination values against a column of sources: red runs over every byte,
        // alpha too, so each channel path meets all 65536 pairs.
        const engine::Ref<dxdriver::EngineSurface> target(new dxdriver::EngineSurface());
        const engine::Ref<dxdriver::EngineSurface> source(new dxdriver::EngineSurface());
        target->resize(256, 256);
        source->resize(256, 256);
        const dxdriver::LockedArea t = *target->lockAll();
        const dxdriver::LockedArea s = *source->lockAll();
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                // Target pixel: alpha x, red x, green 255-x, blue y. Source pixel: alpha y, red y,
                // green 255-y, blue x. Over the grid, each channel therefore meets every (d, s)
                // byte pair.
                t.row(y)[x] = static_cast<uint32_t>(x << 24 | x << 16 | (255 - x) << 8 | y);
                s.row(y)[x] = static_cast<uint32_t>(y << 24 | y << 16 | (255 - y) << 8 | x);
            }
        }
        target->unlock();
        source->unlock();
        // Copied before either path runs, so that both start from the same bytes.
        const engine::Ref<engine::Surface> rowsTarget(target->copy());
        const engine::Ref<SurfaceCombiner::IPixelCombiner> combinerRule(createPixelCombiner(rule.action));
        const engine::Ref<SurfaceCombiner> combiner(new SurfaceCombiner(source.get(), combinerRule.get()));
        target->applyFx(combiner.get());
        combiner->combineInto(rowsTarget.get());
        const std::vector<uint32_t> out = testsupport::pixelsOf(*target);
        EXPECT_EQ(testsupport::pixelsOf(*dynamic_cast<dxdriver::EngineSurface*>(rowsTarget.get())), out)
            << rule.action << ": rows and pixels differ";
        int wrong = 0;
        // Stops after five wrong channels to keep the failure output short.
        for (int y = 0; y < 256 && wrong < 5; ++y) {
            for (int x = 0; x < 256 && wrong < 5; ++x) {
                const uint32_t p = out[static_cast<size_t>(y) * 256 + x];
                const int sa = y;
                // Per channel (alpha, red, green, blue), the (destination, source) pairs are (x,
                // y), (x, y), (255-x, 255-y) and (y, x). The source alpha is always y. For
                // example, multiply at x=200, y=10 wants 200*10/255 = 7 for alpha and red.
                const int want[4] = {rule.expected(x, y, sa), rule.expected(x, y, sa),
                                     rule.expected(255 - x, 255 - y, sa), rule.expected(y, x, sa)};
                const int have[4] = {static_cast<int>(p >> 24), static_cast<int>(p >> 16 & 0xff),
                                     static_cast<int>(p >> 8 & 0xff), static_cast<int>(p & 0xff)};
                for (int c = 0; c < 4; ++c) {
                    if (want[c] != have[c]) {
                        ADD_FAILURE() << rule.action << " dst " << x << " src " << y << " channel " << c << ": "
                                      << have[c] << " instead of " << want[c];
                        ++wrong;
                    }
                }
            }
        }
    }
}

class CompositeTest : public ThemeFixture {};

TEST_F(CompositeTest, LayersCombineWithoutTouchingTheirSources) {
    // A 4 x 4 base with a 2 x 2 layer: pixels the layer does not cover stay as they were.
    addPicture("base.png", 4, 4, 0xff808080u);
    // The 2 x 2 layer covers only the top-left corner of the 4 x 4 base, so pixels 0 and 5 lie
    // under it and pixels 2 and 15 do not.
    addPicture("small.png", 2, 2, 0xff101010u);
    loadTheme(*m_theme, "themes/t.xml", R"(<theme>
      <image name="base" fullPath="base.png"/><image name="small" fullPath="small.png"/>
      <composite name="one"><surface image="base"/></composite>
      <composite name="sum" trim="true"><surface image="base" alphatype="add" scale="1"/>
        <surface image="small" action="add"/><surface image="small" action="nonsense"/></composite>
    </theme>)");
    engine::Surface* const base = m_theme->getSurface("base", false);
    engine::Surface* const one = m_theme->getSurface("one", false);
    EXPECT_NE(one, base);
    EXPECT_EQ(one->getPixelKind(), engine::kPixelAlphaBlend);
    EXPECT_EQ(one->getOrigin()[0], 2.0f);
    auto* const sum = dynamic_cast<dxdriver::EngineSurface*>(m_theme->getSurface("sum", false));
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->getPixelKind(), engine::kPixelAlphaAdd);
    const std::vector<uint32_t> pixels = testsupport::pixelsOf(*sum);
    // 0x80+0x10 gives 0x90. The layer with an unknown action does not add a second 0x10.
    EXPECT_EQ(pixels[0], 0xff909090u);
    EXPECT_EQ(pixels[5], 0xff909090u);
    EXPECT_EQ(pixels[2], 0xff808080u);
    EXPECT_EQ(pixels[15], 0xff808080u);
    const std::vector<uint32_t> basePixels = testsupport::pixelsOf(*dynamic_cast<dxdriver::EngineSurface*>(base));
    // Building the composite leaves the base and layer pictures unchanged.
    EXPECT_EQ(basePixels, std::vector<uint32_t>(16, 0xff808080u));
    EXPECT_EQ(firstPixel(m_theme->getSurface("small", false)), 0xff101010u);
}

TEST_F(CompositeTest, BuiltOnceWithItsScaleAppliedOnce) {
    addPicture("a.png", 3, 3, 0xff000000u);
    loadTheme(*m_theme, "themes/t.xml", R"(<theme><image name="a" fullPath="a.png"/>
      <composite name="big" lazy="true"><surface image="a" scale="2"/></composite></theme>)");
    engine::Surface* const first = m_theme->getSurface("big", false);
    // The look-up ignores case, and the lazy composite is built once: the second fetch returns the
    // same surface.
    EXPECT_EQ(m_theme->getSurface("BIG", false), first);
    // A scale of 2 on a 3-wide layer gives 6, applied once and not twice.
    EXPECT_EQ(first->getWidth(), 6);
    ThemeSurfaceComposite empty("empty");
    // A composite with no layers builds nothing.
    EXPECT_EQ(empty.build(*m_theme), nullptr);
}

TEST_F(CompositeTest, CircularCompositesAreNamedErrors) {
    addPicture("a.png", 1, 1, 0xff000000u);
    loadTheme(*m_theme, "themes/t.xml", R"(<theme><image name="a" fullPath="a.png"/>
      <composite name="Self" lazy="true"><surface image="a"/><surface image="self" action="add"/></composite>
      <composite name="ping" lazy="true"><surface image="pong"/></composite>
      <composite name="pong" lazy="true"><surface image="ping"/></composite></theme>)");
    // "Self" refers to itself as "self", and the error quotes the lower-case name. The ping/pong
    // pair is a two-step cycle.
    EXPECT_THAT(errorOf([&] { m_theme->getSurface("self", true); }), HasSubstr("CIRCULAR COMPOSITE \"self\""));
    EXPECT_THAT(errorOf([&] { m_theme->getSurface("ping", false); }), HasSubstr("CIRCULAR COMPOSITE \"ping\""));
    // The failed build leaves nothing half-built behind: the same error comes again.
    EXPECT_THAT(errorOf([&] { m_theme->getSurface("pong", false); }), HasSubstr("CIRCULAR COMPOSITE \"pong\""));
    // A missing layer is the look-up's error even for an optional composite.
    loadTheme(
        *m_theme, "themes/u.xml",
        R"(<theme><composite name="hole" lazy="true"><surface image="a"/><surface image="gone"/></composite></theme>)");
    EXPECT_THAT(errorOf([&] { m_theme->getSurface("hole", true); }), HasSubstr("COULDN'T LOAD SURFACE \"gone\""));
}

// Six composites of one base and one layer, one per action, drawn side by side.
TEST_F(CompositeTest, GalleryMatchesGolden) {
    // The base: a colour ramp, opaque. The layer: an opaque band, a half-covered band and a
    // clear band, premultiplied.
    engine::Ref<dxdriver::EngineSurface> base(new dxdriver::EngineSurface());
    engine::Ref<dxdriver::EngineSurface> layer(new dxdriver::EngineSurface());
    base->resize(48, 48);
    layer->resize(48, 48);
    const dxdriver::LockedArea b = *base->lockAll();
    const dxdriver::LockedArea l = *layer->lockAll();
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            // The base is a ramp: red x*5 (0 to 235), green y*5, blue 0x60, all opaque.
            b.row(y)[x] = 0xff000000u | static_cast<uint32_t>(x * 5) << 16 | static_cast<uint32_t>(y * 5) << 8 | 0x60u;
            // Rows 0–15 are opaque, rows 16–31 are alpha 128 and rows 32–47 are clear. Each
            // channel is multiplied by a/255, so red 240 at alpha 128 becomes 120.
            const uint32_t a = y < 16 ? 255u : y < 32 ? 128u : 0u;
            const uint32_t r = (x < 24 ? 240u : 40u) * a / 255;
            const uint32_t g = 180u * a / 255;
            l.row(y)[x] = a << 24 | r << 16 | g << 8 | (x % 12 < 6 ? 200u * a / 255 : 0u);
        }
    }
    base->unlock();
    layer->unlock();
    // Registered with the engine under the file names that the theme's fullPath attributes use.
    m_engine.addPixelImage("base.png", base.get());
    m_engine.addPixelImage("layer.png", layer.get());
    const char* const actions[] = {"overwrite", "add", "multiply", "mask", "blend", "antimask"};
    std::string text = R"(<theme><image name="base" fullPath="base.png"/><image name="layer" fullPath="layer.png"/>)";
    for (const char* action : actions) {
        text += std::string("<composite name=\"") + action +
                "\"><surface image=\"base\"/><surface image=\"layer\" action=\"" + action + "\"/></composite>";
    }
    loadTheme(*m_theme, "themes/gallery.xml", text + "</theme>");

    testsupport::FakeVelmarisApp app(m_theme.get());
    const engine::Ref<engine::Container> frame(new engine::Container());
    for (int i = 0; i < 6; ++i) {
        engine::Ref<ThemedImage> image(new ThemedImage(actions[i]));
        // The 48-wide images are placed 56 apart, leaving 8 pixels between neighbours.
        image->setPosition(static_cast<float>(32 + i * 56), 32.0f);
        frame->addChild(image.get());
    }
    const engine::Ref<dxdriver::EngineSurface> picture =
        testsupport::renderTree(frame.get(), 344, 64, engine::Color(0.25f, 0.25f, 0.25f, 1.0f));
    const testsupport::GoldenResult result = testsupport::compareWithGolden(
        *picture, QUILLAMOOR_FIXTURES "/composite_gallery.png", QUILLAMOOR_TEST_OUTPUT, "composite_gallery");
    EXPECT_TRUE(result.same) << result.message;
}

// The golden comparison itself: one changed pixel is found, and the actual and diff pictures are
// written for the developer to look at.
TEST(HeadlessRenderTest, MismatchWritesActualAndDiff) {
    const engine::Ref<dxdriver::EngineSurface> golden =
        testsupport::loadPng(QUILLAMOOR_FIXTURES "/composite_gallery.png");
    ASSERT_NE(golden, nullptr);
    // Always written, so never into the folder the tests happen to be run from.
    const std::string out = QUILLAMOOR_TEST_OUTPUT;
    EXPECT_TRUE(
        testsupport::compareWithGolden(*golden, QUILLAMOOR_FIXTURES "/composite_gallery.png", out, "same").same);
    // Flips the lowest red bit of pixel 5, which makes exactly one pixel differ.
    golden->lockAll()->bits[5] ^= 0x00010000u;
    golden->unlock();
    // Old files are removed first, so the loads below can only find files written by this
    // comparison.
    std::remove((out + "/changed_actual.png").c_str());
    std::remove((out + "/changed_diff.png").c_str());
    const testsupport::GoldenResult result =
        testsupport::compareWithGolden(*golden, QUILLAMOOR_FIXTURES "/composite_gallery.png", out, "changed");
    EXPECT_FALSE(result.same);
    EXPECT_THAT(result.message, HasSubstr("1 pixels differ"));
    const engine::Ref<dxdriver::EngineSurface> diff = testsupport::loadPng(out + "/changed_diff.png");
    ASSERT_NE(diff, nullptr);
    // The diff marks the changed pixel in opaque pure red.
    EXPECT_EQ(testsupport::pixelsOf(*diff)[5], 0xffff0000u);
    const engine::Ref<dxdriver::EngineSurface> actual = testsupport::loadPng(out + "/changed_actual.png");
    ASSERT_NE(actual, nullptr);
    // The actual picture written is the surface that was compared, change included.
    EXPECT_EQ(testsupport::pixelsOf(*actual), testsupport::pixelsOf(*golden));
}

} // namespace
} // namespace toolstest
