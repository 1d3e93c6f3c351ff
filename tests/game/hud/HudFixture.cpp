// The HUD instruments' fixture.
#include "tests/game/hud/HudFixture.h"

#include "data/classes/SceneClasses.h"
#include "dxdriver/DXDrawContext.h"
#include "dxdriver/EngineSurface.h"
#include "engine/Random.h"
#include "tests/support/HeadlessRender.h"
#include "tests/support/TheoraWriter.h"
#include "tests/tools/PixelFont.h"
#include "tools/VelmarisScene.h"

#include <vector>

namespace gametest {

namespace {

// Builds a scene class named "hudscene" with five empty layers. Each name goes both into the layer
// map and onto layerOrder, so the drawing order is the order of this list. The new object is
// returned bare and m_sceneClass takes ownership of it.
VelmarisSceneClass* hudSceneClass() {
    auto* const sceneClass = new VelmarisSceneClass();
    sceneClass->name = "hudscene";
    for (const char* layer : {"main", "coins", "fx", "underhud", "midas"}) {
        sceneClass->layers[layer] = new VelmarisSceneLayerClass();
        sceneClass->layerOrder.push_back(layer);
    }
    return sceneClass;
}

} // namespace

// Members initialise in declaration order, so m_sceneClass exists before m_scene is built from its
// pointer, and m_app receives the scene that was just made.
HudFixture::HudFixture()
    : m_sceneClass(hudSceneClass()), m_scene(new VelmarisScene(m_sceneClass.get())),
      m_font(toolstest::pixelFont(m_engine, toolstest::pixelGlyphs("0123456789:"), 32)),
      m_app(m_theme.get(), m_scene.get()) {
    // A fixed seed makes every random throw and pick in a test replay exactly.
    engine::srand(7);
    m_engine.fontCache.insert("pixel", m_font.get());
    // Twelve frames of a coin turning, each a shade lighter, so the frame a coin shows tells it apart.
    std::vector<testsupport::YuvFrame> frames;
    // The first channel is 70 + 12·i, so frame 0 is 70 and frame 11 is 202, which stays inside a
    // byte.
    for (int i = 0; i < 12; ++i) {
        frames.push_back(testsupport::flatFrame(16, 16, static_cast<uint8_t>(70 + i * 12), 40, 170));
    }
    m_engine.addFile("anim/coin.tfr", testsupport::writeTheoraFile(frames));
    // The descriptor points at the encoded file and plays frames 0 to 11 at 12 frames a second, so
    // one full spin takes one second.
    m_engine.addFile("anim/coin.xml", "<animations fileName='anim/coin.tfr'>"
                                      "<animation name='spin' startFrame='0' endFrame='11' frameRate='12'/>"
                                      "</animations>");
    addPicture("face_sun.png", 24, 24, 0xfff0c020u);
    addPicture("face_moon.png", 24, 24, 0xff3040a0u);
    addPicture("acid_glob.png", 12, 6, 0xff40e040u);
    // Loaded only after the animation and picture files are stored, because the theme names them
    // by fullPath.
    loadTheme(*m_theme, "themes/hud.xml",
              "<theme><animdata name=\"coin\" fullPath=\"anim/coin.xml\" pivot=\"center\"/>"
              "<image name=\"face_sun\" fullPath=\"face_sun.png\"/>"
              "<image name=\"face_moon\" fullPath=\"face_moon.png\"/>"
              "<image name=\"acidglob\" fullPath=\"acid_glob.png\" pivot=\"center\"/></theme>");
    // Code that asks the manager for its level reaches the fake level the tests inspect.
    m_manager.currentLevel = &m_level;
}

HudFixture::~HudFixture() = default;

// Stores a file under the name so layouts can find it, and registers a solid picture of the given
// size and colour under the same name.
void HudFixture::addImageFile(const std::string& name, int width, int height, uint32_t pixel) {
    m_engine.addFile(name, "png");
    addPicture(name, width, height, pixel);
}

void HudFixture::addLayout(const std::string& file, const std::string& body) {
    m_engine.addFile(file, "<screen>" + body + "</screen>");
}

engine::Container* HudFixture::sceneLayer(const char* name) {
    return m_scene->getLayer(name);
}

// Draws onto a dark blue-grey background. pushState and popState bracket the drawing, and
// prepareDraw runs before draw. A mismatch is a non-fatal failure that carries the comparison's
// message.
void HudFixture::expectGolden(engine::Component* root, int width, int height, const std::string& name) {
    const engine::Ref<dxdriver::EngineSurface> picture =
        testsupport::blankSurface(width, height, engine::Color(0.1f, 0.1f, 0.15f, 1.0f));
    const engine::Ref<dxdriver::DXDrawContext> ctx(new dxdriver::DXDrawContext(picture.get()));
    ctx->pushState();
    root->prepareDraw(ctx.get());
    root->draw(ctx.get());
    ctx->popState();
    const testsupport::GoldenResult result =
        testsupport::compareWithGolden(*picture, QUILLAMOOR_FIXTURES "/game/" + name + ".png", ".", name);
    EXPECT_TRUE(result.same) << result.message;
}

} // namespace gametest
