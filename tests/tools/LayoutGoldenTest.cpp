// Layouts drawn through the software renderer and compared exactly with golden pictures: a static
// layout (pivots, alpha types, clones, rectangles, texts and a text substitution), a structure
// layout (nested groups, a clip group, a composite group, a selector and a detail selector drawn at
// detail levels 0, 1 and 2) and a screen fading in, a quarter of the way through its fade.
#include "dxdriver/DXDrawContext.h"
#include "dxdriver/EngineSurface.h"
#include "engine/Font.h"
#include "engine/Selector.h"
#include "engine/UpdateContext.h"
#include "tests/support/HeadlessRender.h"
#include "tests/tools/LayoutFixture.h"
#include "tests/tools/PixelFont.h"
#include "tools/GenericScreen.h"
#include "tools/Transition.h"

#include <cstdint>
#include <string>

namespace toolstest {
namespace {

using engine::Ref;

class LayoutGoldenTest : public LayoutFixture {
protected:
    LayoutGoldenTest() {
        addPicture("img/red.png", 16, 16, 0xffe02020u);
        addPicture("img/green.png", 12, 8, 0xff20c040u);
        addPicture("img/blue.png", 8, 8, 0xff3050f0u);
        // Half-transparent teal, stored premultiplied.
        addPicture("img/half.png", 10, 10, 0x80006060u);
        // The layouts name this font as font="pixel".
        m_engine.fontCache.insert("pixel", m_font.get());
    }

    // Draws root at its position into target at a detail level, as a scene draws it: after an
    // update, which places clip panes.
    static void drawAt(engine::Component& root, dxdriver::EngineSurface& target, int detailLevel) {
        // The update runs first, with the same detail level that the context gets below, so that
        // update and draw both use that level.
        engine::UpdateContext update;
        update.detailLevel = detailLevel;
        root.update(&update);
        const Ref<dxdriver::DXDrawContext> ctx(new dxdriver::DXDrawContext(&target));
        ctx->setDetailLevel(detailLevel);
        // The push and pop keep the state of the root's draw inside this call.
        ctx->pushState();
        root.prepareDraw(ctx.get());
        root.draw(ctx.get());
        ctx->popState();
    }

    void expectGolden(dxdriver::EngineSurface& frame, const std::string& name) {
        const testsupport::GoldenResult result =
            testsupport::compareWithGolden(frame, QUILLAMOOR_FIXTURES "/layouts/" + name + ".png", ".", name);
        EXPECT_TRUE(result.same) << result.message;
    }

    // Capitals and digits the layouts write.
    Ref<engine::Font> m_font = pixelFont(m_engine, pixelGlyphs("ACEHLOPRSY024"), 32);
};

TEST_F(LayoutGoldenTest, StaticLayoutMatchesTheGoldenPicture) {
    bool loaded = false;
    const Ref<ScreenLayout> layout = loadBody(R"(
        <rect bounds="0,0,200,150" color="32,32,64"/>
        <image file="img/red.png" x="20" y="20" pivot="center"/>
        <image file="img/red.png" x="50" y="20" clone="true" pivot="upperleft"/>
        <image file="img/red.png" x="80" y="20" alphaType="keep" rotate="0" scale="0.5"/>
        <image file="img/half.png" x="100" y="10" alphaType="alphaBlend"/>
        <image file="img/half.png" x="115" y="10" clone="true" alphaType="alphaAdd"/>
        <image file="img/half.png" x="130" y="10" clone="true" alphaType="alphaTest" alphaThresh="100"/>
        <image file="img/half.png" x="145" y="10" clone="true" alphaType="alphaTest" alphaThresh="200"/>
        <image file="img/half.png" x="160" y="10" clone="true" alphaType="none"/>
        <image file="img/green.png" x="100" y="30" opacity="0.5"/>
        <rect bounds="10,60,60,90" color="255,200,0" opacity="0.5"/>
        <rect bounds="0,0,30,10" x="70" y="60" color="0,160,255"/>
        <text name="Title" font="pixel" string="HELLO" x="150" y="60" xAlign="center" color="0,255,255"/>
        <text name="Score" font="pixel" string="0" x="10" y="110" style="shadow underline" shadowOffset="1,1"/>
        <textSub name="score" string="SCORE 42"/>
        <text font="pixel" string="PLAY" x="190" y="140" xAlign="right" yAlign="bottom" scale="2"/>)",
                                              nullptr, &loaded);
    // Drawing would be meaningless if the layout failed to parse, so the test stops here.
    ASSERT_TRUE(loaded);
    const Ref<dxdriver::EngineSurface> frame =
        testsupport::blankSurface(200, 150, engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    drawAt(*layout, *frame, 0);
    expectGolden(*frame, "static_layout");
}

TEST_F(LayoutGoldenTest, StructureLayoutAtThreeDetailLevelsMatchesTheGoldenPicture) {
    bool loaded = false;
    const Ref<ScreenLayout> layout = loadBody(R"(
        <rect bounds="0,0,120,100" color="40,40,40"/>
        <group name="outer" x="10" y="10">
          <group name="inner" x="5" y="5">
            <image file="img/green.png"/>
            <group x="14" y="2" scaleX="2" scaleY="2"><image file="img/blue.png"/></group>
          </group>
          <clipGroup name="clip" x="50" y="0" bounds="0,0,20,20"><image file="img/red.png" x="10" y="10"/></clipGroup>
          <compositeGroup name="comp" x="80" y="0" opacity="0.75">
            <image file="img/half.png"/><image file="img/half.png" x="5" y="5"/><image file="img/blue.png" x="-4" y="8"/>
          </compositeGroup>
          <selector name="sel" x="0" y="40"><image file="img/red.png"/><image file="img/green.png"/></selector>
          <detailSelector name="ds" details="0,1,2">
            <group x="40" y="40"><image file="img/red.png"/></group>
            <group x="40" y="40"><image file="img/green.png"/></group>
            <compositeGroup x="40" y="40"><image file="img/blue.png"/><image file="img/half.png" x="4" y="4"/></compositeGroup>
          </detailSelector>
        </group>)",
                                              nullptr, &loaded);
    ASSERT_TRUE(loaded);
    // The lookup passes false where the other lookups pass true.
    auto* selector = dynamic_cast<engine::Selector*>(layout->getComponent("sel", false));
    ASSERT_NE(selector, nullptr);
    // Child index 1 is selected before drawing, so the selector does not draw its first child.
    selector->select(1, 0.0f, false);
    const Ref<dxdriver::EngineSurface> frame =
        testsupport::blankSurface(360, 100, engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    for (int level = 0; level < 3; ++level) {
        // Each detail level is drawn 120 pixels further right into the same frame, so the one
        // golden picture covers levels 0, 1 and 2 of the detail selector.
        layout->setPosition(120.0f * static_cast<float>(level), 0.0f);
        drawAt(*layout, *frame, level);
    }
    expectGolden(*frame, "structure_layout");
}

TEST_F(LayoutGoldenTest, FadeInAQuarterThroughMatchesTheGoldenPicture) {
    addLayout("layouts/fade.xml",
              R"(<rect bounds="10,10,90,50" color="255,255,255"/>)"
              R"(<image file="img/red.png" x="20" y="20"/><text font="pixel" string="HELLO" x="50" y="30"/>)");
    // No theme is passed, so the screen loads only the layout file stored above.
    const Ref<GenericScreen> screen(new GenericScreen("layouts/fade.xml", nullptr));
    const Ref<Transition> fade(new FadeTransition(1.0f));
    // The same one-second fade is used both for showing and for hiding.
    screen->setTransitions(fade.get(), fade.get());
    screen->show();
    engine::UpdateContext ctx;
    ctx.dt = 0.25f;
    // A quarter of a second into a one-second fade gives the 0.25 opacity checked next.
    screen->update(&ctx);
    EXPECT_FLOAT_EQ(screen->getOpacity(), 0.25f);
    const Ref<dxdriver::EngineSurface> frame =
        testsupport::blankSurface(100, 60, engine::Color(0.0f, 0.0f, 0.5f, 1.0f));
    drawAt(*screen, *frame, 0);
    expectGolden(*frame, "fade_quarter");
}

} // namespace
} // namespace toolstest
