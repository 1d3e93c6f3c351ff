// The game-scene tests' fixture.
#include "tests/tools/SceneFixture.h"

#include "engine/Exception.h"
#include "tools/RectangleItem.h"

namespace toolstest {

// The scene itself is made only by makeScene, so tests can add layers and regions to m_class
// first; "sky" is the default region, at the origin.
SceneFixture::SceneFixture() {
    m_class->name = "testscene";
    m_class->defaultRegion = "sky";
    addRegion("sky", 0.0f, 0.0f);
    addRegion("land", 0.0f, 600.0f);
}

// m_app.scene is a plain pointer set by makeScene; it is cleared here, before any member, the
// scene's Ref included, is destroyed.
SceneFixture::~SceneFixture() {
    m_app.scene = nullptr;
}

// The map keeps one record per name, so a repeated name replaces the record but is appended to
// layerOrder again.
VelmarisSceneLayerClass& SceneFixture::addLayer(const std::string& name, bool ordered) {
    engine::Ref<VelmarisSceneLayerClass> layer(new VelmarisSceneLayerClass());
    m_class->layers[name] = layer;
    if (ordered) {
        m_class->layerOrder.push_back(name);
    }
    return *layer;
}

VelmarisSceneLayerClass& SceneFixture::addDarkenLayer(const std::string& name, float darkenTime, float opacity) {
    VelmarisSceneLayerClass& layer = addLayer(name);
    layer.darkenLayer = true;
    layer.darkenTime = darkenTime;
    layer.darkenOpacity = opacity;
    // Only the first darkening layer becomes the default; later ones leave it unchanged.
    if (m_class->defaultDarkenLayer.empty()) {
        m_class->defaultDarkenLayer = name;
    }
    return layer;
}

void SceneFixture::addRegion(const std::string& name, float x, float y) {
    engine::Ref<VelmarisSceneRegionClass> region(new VelmarisSceneRegionClass());
    region->position = {x, y};
    m_class->regions[name] = region;
}

// Each call replaces m_scene and the application's pointer with a new scene.
VelmarisScene& SceneFixture::makeScene() {
    m_scene = new VelmarisScene(m_class.get());
    m_app.scene = m_scene.get();
    return *m_scene;
}

// Needs makeScene first, since the update goes to m_scene.
void SceneFixture::step(float dt) {
    engine::UpdateContext ctx;
    ctx.dt = dt;
    m_scene->update(&ctx);
}

RectangleItem* SceneFixture::addRect(engine::Container* container, float left, float top, float right, float bottom,
                                     int r, int g, int b) {
    engine::Ref<RectangleItem> rect(new RectangleItem(left, top, right, bottom));
    // Channels are scaled to 0..1, so 255 becomes 1.0 and 51 becomes 0.2.
    rect->setColor(engine::Color(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f));
    container->addChild(rect.get());
    return rect.get();
}

// Only engine::Exception is caught; any other exception passes on to the test.
std::string SceneFixture::errorOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const engine::Exception& e) {
        return e.what();
    }
    return std::string();
}

} // namespace toolstest
