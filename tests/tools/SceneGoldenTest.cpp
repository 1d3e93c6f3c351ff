// The game scene drawn through the software renderer and compared exactly with golden pictures:
// three layers (one clipping its picture at x = 100), a darkened layer at 0.6, a popup over a menu
// with its darkening, and the camera half-way through a slide between two regions.
#include "dxdriver/EngineSurface.h"
#include "engine/Image.h"
#include "tests/support/HeadlessRender.h"
#include "tests/tools/SceneFixture.h"
#include "tools/GenericScreen.h"
#include "tools/MenuStack.h"
#include "tools/RectangleItem.h"

#include <string>

namespace toolstest {
namespace {

using engine::Ref;

class SceneGoldenTest : public SceneFixture {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    // Renders the scene tree at kWidth x kHeight over dark grey (0.1 per channel) and compares it
    // with the PNG of that name under the scene fixtures; on a mismatch the result's message is
    // printed.
    void expectGolden(const std::string& name) {
        const Ref<dxdriver::EngineSurface> frame =
            testsupport::renderTree(m_scene.get(), kWidth, kHeight, engine::Color(0.1f, 0.1f, 0.1f, 1.0f));
        const testsupport::GoldenResult result =
            testsupport::compareWithGolden(*frame, QUILLAMOOR_FIXTURES "/scene/" + name + ".png", ".", name);
        EXPECT_TRUE(result.same) << result.message;
    }

    // Background, a main layer clipped at x = 100 and a menu layer, each with one rectangle.
    void threeLayers(bool darken) {
        // Each addLayer appends to the layer order, so the darkening layer, when present, lies
        // between main and menu.
        addLayer("background");
        addLayer("main").clip = {0, 0, 100, 120};
        if (darken) {
            addDarkenLayer("darken");
        }
        addLayer("menu");
        makeScene();
        m_scene->setRegion("sky");
        addRect(m_scene->getLayer("background"), 10, 10, 150, 110, 200, 40, 40);
        // A picture: rectangles are filled without regard to the clip.
        const Ref<engine::Image> picture(new engine::Image(testsupport::solidPicture(90, 60, 0xff28b43cu).get()));
        // Placed at x = 40, the 90-pixel-wide picture reaches x = 130, past the main layer's clip
        // at 100; updateBounds follows the position change.
        picture->getSurface()->setAnchor(0);
        picture->setPosition(40.0f, 30.0f);
        picture->updateBounds();
        m_scene->getLayer("main")->addChild(picture.get());
        addRect(m_scene->getLayer("menu"), 60, 50, 140, 70, 50, 80, 240);
    }

    Ref<GenericScreen> screen(float left, float top, float right, float bottom, int r, int g, int b) {
        Ref<GenericScreen> made(new GenericScreen());
        addRect(made.get(), left, top, right, bottom, r, g, b);
        return made;
    }
};

TEST_F(SceneGoldenTest, ThreeLayers) {
    threeLayers(false);
    // One update with dt 0 runs before the frame is drawn, advancing no timed change.
    step(0.0f);

    expectGolden("three_layers");
}

TEST_F(SceneGoldenTest, DarkenedLayerAtSixTenths) {
    threeLayers(true);
    // Two steps of 0.3 s give 0.6 s of darkening; the ASSERT stops the test before any picture is
    // compared unless the overlay's opacity is then exactly 0.6.
    m_scene->setLayerDarkened("darken", true);
    step(0.3f);
    step(0.3f);
    ASSERT_EQ(m_scene->findDarkenLayer("darken")->overlay->getOpacity(), 0.6f);
    expectGolden("darkened_layer");
}

TEST_F(SceneGoldenTest, PopupOverAMenuWithItsDarkening) {
    for (const char* name : {"menu_under", "darken", "menu", "darkenpopup", "menupopup"}) {
        // rfind at 0 is a prefix test, so "darken" and "darkenpopup" become darkening layers with
        // the default 0.75 s and 0.6; "darken", added first, is the default darken layer.
        if (std::string(name).rfind("darken", 0) == 0) {
            addDarkenLayer(name);
        } else {
            addLayer(name);
        }
    }
    makeScene();
    m_scene->setRegion("sky");
    const Ref<MenuStack> stack(new MenuStack("menu", "menu_under", "darken", "menupopup", "darkenpopup"));
    const Ref<GenericScreen> base = screen(0, 0, 160, 120, 220, 200, 120);
    const Ref<GenericScreen> menu = screen(20, 15, 140, 105, 60, 120, 200);
    const Ref<GenericScreen> popup = screen(50, 40, 110, 80, 240, 240, 240);
    stack->push(base.get(), true, false, true);
    stack->push(menu.get(), false, false, true);
    stack->push(popup.get(), false, true, true);
    // Four steps of 0.25 s make one second, longer than the 0.75 s darken time of both darkening
    // layers.
    for (int i = 0; i < 4; ++i) {
        step(0.25f);
    }
    expectGolden("popup_over_menu");
}

TEST_F(SceneGoldenTest, RegionSlideHalfWay) {
    // Region "shore" lies 120 below "sky", one frame height, and the shoreland layer takes it as
    // its base region.
    addRegion("shore", 0, 120);
    addLayer("skyland");
    addLayer("shoreland").baseRegion = "shore";
    makeScene();
    m_scene->setRegion("sky");
    addRect(m_scene->getLayer("skyland"), 0, 0, 160, 120, 90, 150, 230);
    addRect(m_scene->getLayer("skyland"), 70, 90, 90, 110, 250, 250, 80);
    addRect(m_scene->getLayer("shoreland"), 0, 0, 160, 120, 60, 160, 70);
    addRect(m_scene->getLayer("shoreland"), 20, 10, 60, 30, 120, 80, 40);
    m_scene->slideToRegion(1.0f, "shore");
    // Half of the one-second slide: the distance to "shore" must be 0.5 within 1e-6, so the frame
    // shows the camera between the two regions.
    step(0.5f);
    EXPECT_NEAR(m_scene->getRegionDistance("shore"), 0.5f, 1e-6f);
    expectGolden("region_slide_half");
}

} // namespace
} // namespace toolstest
