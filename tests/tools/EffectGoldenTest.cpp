// Golden strips of the effects with a fixed seed: a two-stream particle effect and splats along a
// spline with shadowed text, each at fixed times.
#include "ThemeFixture.h"
#include "engine/Font.h"
#include "engine/Random.h"
#include "engine/UpdateContext.h"
#include "tests/support/HeadlessRender.h"
#include "tools/ParticleSystem.h"
#include "tools/SplatFactory.h"
#include "tools/TextItem.h"

#include <gtest/gtest.h>

namespace toolstest {
namespace {

// runFor rounds seconds × 30: 0.25 s gives 8 frames, 0.5 s gives 15, 0.75 s gives 23, 1.5 s gives
// 45 and 2 s gives 60.
constexpr float kFrame = 1.0f / 30.0f;
const engine::Color kBackground{0.1f, 0.1f, 0.15f, 1.0f};

class EffectGoldenTest : public ThemeFixture {
protected:
    // Registers a square single-colour picture and an empty engine file under the same path.
    void addFrame(const std::string& name, int side, uint32_t pixel) {
        addPicture(name, side, side, pixel);
        m_engine.addFile(name, "");
    }

    // Runs in frames of 1/30 s up to seconds, with the container's offset as a scene would pass it.
    static void runFor(engine::Component& component, float seconds) {
        // The + 0.5 rounds to the nearest frame count rather than truncating; 7.5 becomes 8.
        const int frames = static_cast<int>(seconds * 30.0f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            engine::UpdateContext ctx;
            ctx.dt = kFrame;
            component.update(&ctx);
        }
    }

    // Digits as blocks whose height grows with the digit, so any change of text shows.
    engine::Ref<engine::Font> blockFont() {
        engine::Ref<engine::Font> font(new engine::Font(&m_engine));
        engine::Ref<dxdriver::EngineSurface> image = testsupport::solidPicture(128, 16, 0);
        image->setPixelKind(engine::kPixelAlphaBlend, 0);
        font->image = image;
        font->height = 10;
        font->spaceWidth = 4;
        font->gap = 1;
        for (int digit = 0; digit < 10; ++digit) {
            const auto code = static_cast<unsigned char>('0' + digit);
            font->addGlyph(code, 0, 5, 1);
            const engine::Rect<int>& cell = font->glyphRects[code];
            const dxdriver::LockedArea area = *image->lockAll();
            for (int y = 9 - digit; y < 10; ++y) {
                for (int x = 0; x < 5; ++x) {
                    area.row(cell.top + y)[cell.left + x] = 0xffffffffu;
                }
            }
        }
        return font;
    }

    // The tree is rendered headless onto the background colour and compared with the PNG of that
    // name in the fixtures directory. Any mismatch text goes into the failure message.
    void expectGolden(engine::Component& root, int width, int height, const char* name) {
        const auto frame = testsupport::renderTree(&root, width, height, kBackground);
        const testsupport::GoldenResult result =
            testsupport::compareWithGolden(*frame, std::string(QUILLAMOOR_FIXTURES "/") + name + ".png", ".", name);
        EXPECT_TRUE(result.same) << result.message;
    }
};

TEST_F(EffectGoldenTest, TwoStreamParticleEffect) {
    addFrame("fx/s0.png", 3, 0xffff9020u);
    addFrame("fx/s1.png", 3, 0xff20e0ffu);
    addFrame("fx/a0.png", 4, 0xffff3030u);
    addFrame("fx/a1.png", 4, 0xff30ff30u);
    addFrame("fx/a2.png", 4, 0xff3030ffu);
    m_engine.addFile("fx/effect.xml", R"x(<particleSystem warmup="0.25">
        <particleStream emitRate="20" sequence="sequential">
          <velocity startX="(-40, 40)" startY="(-60, -20)"/><extForce force="0, 30"/>
          <particleLife lifeTime="(0.8, 1.6)"/>
          <opacity startOp="1" endOp="0.2"/><resource path="fx/s" pivot="upperleft"/></particleStream>
        <particleStream emitRate="10" sequence="anim" animRate="6">
          <velocity startX="(30, 50)" startY="(-10, 10)"/><rotation degrees="(0, 6.28)"/>
          <blackHole pos="0, 0" accel="120"/><particleLife lifeTime="2"/>
          <resource path="fx/a"/></particleStream>
        </particleSystem>)x");
    engine::Ref<engine::Container> strip(new engine::Container());
    const float times[] = {0.5f, 1.0f, 2.0f};
    for (int panel = 0; panel < 3; ++panel) {
        // Reseeding per panel gives all three systems the same random draws, so the panels differ
        // only in running time: 0.5, 1 and 2 s.
        engine::srand(11);
        engine::Ref<ParticleSystem> system(new ParticleSystem());
        ASSERT_TRUE(system->load("fx/effect.xml"));
        // Centres at x = 60, 180 and 300 put one system in the middle of each 120-wide panel of
        // the 360-wide strip.
        system->setPosition(60.0f + 120.0f * static_cast<float>(panel), 50.0f);
        strip->addChild(system.get());
        // Independent particles lie in scene coordinates and the stream at the system's origin,
        // so the kill rectangle is given in the strip's coordinates: the panel less a margin.
        system->setBounds({120 * panel + 10, 12, 120 * panel + 110, 88});
        system->play();
        runFor(*system, times[panel]);
    }
    expectGolden(*strip, 360, 100, "particle_strip");
}

TEST_F(EffectGoldenTest, SplatsAlongASplineWithShadowedText) {
    m_engine.addFile("splats.xml", R"x(<splats><splat name="score" lifeTime="2">
        <splinePath><splineNode pos="0, 0"/><splineNode pos="30, -40"/><splineNode pos="80, -50"/></splinePath>
        <pathParams travelTime="1.5" travelType="easeInOut"/>
        <scale startAlpha="0" endAlpha="0.5" startScale="0.5" endScale="1.5"/><opacity startOp="1" endOp="0.3"/>
        </splat></splats>)x");
    const engine::Ref<engine::Font> font = blockFont();
    engine::Ref<engine::Container> strip(new engine::Container());
    const float times[] = {0.25f, 0.75f, 1.5f};
    for (int panel = 0; panel < 3; ++panel) {
        // As with the particles, each panel replays the same random sequence and only the run time
        // differs. At 1.5 s the last panel has used up the whole travel time of the path.
        engine::srand(5);
        engine::Ref<SplatFactory> factory(new SplatFactory());
        factory->setPosition(120.0f * static_cast<float>(panel), 0.0f);
        strip->addChild(factory.get());
        ASSERT_TRUE(factory->load("splats.xml"));
        for (int value : {123, 4567}) {
            Splat* splat =
                factory->createSplat("score", 20.0f + 0.01f * static_cast<float>(value), 80.0f, nullptr, value);
            ASSERT_NE(splat, nullptr);
            splat->setFont(font.get());
            splat->textShadow = true;
            splat->textShadowOffset = {2.0f, 2.0f};
            splat->textShadowOpacity = 0.6f;
            splat->color = {1.0f, 0.8f, 0.2f, 1.0f};
            splat->format = SplatFactory::checkFormat("%d");
            // With the "%d" format the text item shows the plain numbers, "123" and "4567".
            splat->createTextItem()->setString(splat->formatValue(value));
            splat->updateBounds();
        }
        runFor(*factory, times[panel]);
    }
    expectGolden(*strip, 360, 100, "splat_strip");
}

} // namespace
} // namespace toolstest
