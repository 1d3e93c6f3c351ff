// The game scene: layer order and kinds, camera slides between regions with their distances and
// signals, input blocked while sliding, darkening overlays, the shake, and the fatal look-ups.
#include "engine/ClipPane.h"
#include "engine/Random.h"
#include "tests/support/HeadlessRender.h"
#include "tests/tools/SceneFixture.h"
#include "tools/RectangleItem.h"

#include <cmath>
#include <utility>

namespace toolstest {
namespace {

using Regions = std::vector<std::pair<std::string, std::string>>;

// Adds to SceneFixture a recorder for the scene's region signals and a hit-test helper. Each test
// adds layers and regions to the class record first, then builds the scene with makeScene.
class VelmarisSceneTest : public SceneFixture {
protected:
    // Records every regionChanged of the scene.
    struct Listener : sigslot::HasSlots {
        // Stores each change as the (region, previous) pair the signal sends. onStarted stores
        // (target, current) the same way.
        void onChanged(const std::string& region, const std::string& previous) { seen.emplace_back(region, previous); }
        void onStarted(const std::string& target, const std::string& current) { started.emplace_back(target, current); }
        Regions seen;
        Regions started;
    };

    // Hit-tests only components carrying kFlagVisible, at a point in scene coordinates. It returns
    // null where nothing is hit.
    engine::Component* hitAt(float x, float y) {
        engine::Vector2<float> p(x, y);
        return m_scene->hitTest(engine::kFlagVisible, p);
    }
};

// Layers become children of the screen container in layerOrder, so later layers draw on top and
// are hit first. The menu rectangle (20x20) sits over main (50x50), which sits over background
// (100x100). (10,10) lies inside all three and gives menu. (30,30) lies only in main and
// background and gives main. (70,70) gives background, and (170,70) hits nothing.
TEST_F(VelmarisSceneTest, LayersDrawInOrderAndTheTopmostIsHitFirst) {
    addLayer("background");
    addLayer("main");
    addLayer("menu");
    VelmarisScene& scene = makeScene();
    engine::Container* screen = scene.getScreenContainer();
    ASSERT_EQ(screen->getChildCount(), 3);
    const char* names[] = {"background", "main", "menu"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(screen->getChild(i), scene.getLayer(names[i])) << names[i];
        EXPECT_EQ(screen->getChild(i)->getName(), std::string("Scene Layer: ") + names[i]);
    }
    RectangleItem* back = addRect(scene.getLayer("background"), 0, 0, 100, 100, 255, 0, 0);
    RectangleItem* main = addRect(scene.getLayer("main"), 0, 0, 50, 50, 0, 255, 0);
    RectangleItem* menu = addRect(scene.getLayer("menu"), 0, 0, 20, 20, 0, 0, 255);
    step(0.01f);
    EXPECT_EQ(hitAt(10, 10), menu);
    EXPECT_EQ(hitAt(30, 30), main);
    EXPECT_EQ(hitAt(70, 70), back);
    EXPECT_EQ(hitAt(170, 70), nullptr);
    EXPECT_EQ(scene.getClassName(), "Scene");
    EXPECT_TRUE(scene.getCameraContainer()->getOwnFlags() & engine::kFlagCoordinateRoot);
}

// Only a clip rectangle with positive width and height makes a ClipPane with the "(Clipped)" name.
// A zero height (flat) or a right edge left of the left edge (inverted) gives a plain layer, as
// does an all-zero rectangle.
TEST_F(VelmarisSceneTest, LayerKindsAndLookUps) {
    struct Case {
        const char* name;
        engine::Rect<float> clip;
        bool clipped;
    } const cases[] = {
        {"noclip", {0, 0, 0, 0}, false},
        {"flat", {0, 0, 800, 0}, false},
        {"inverted", {800, 0, 0, 600}, false},
        {"screen", {0, 0, 800, 600}, true},
    };
    for (const Case& c : cases) {
        addLayer(c.name).clip = c.clip;
    }
    // Darken layers, a layer added with false, and an order entry with no record all end up with
    // no container, so getLayer returns null for each.
    addDarkenLayer("darken");
    addLayer("unordered", false);
    m_class->layerOrder.push_back("norecord");
    // The base offset (5,7) is added to the land region's offset, which gives (5,607). The camera
    // stands at (0,-600) over land in the slide test, which puts land 600 below sky.
    addLayer("placed").baseOffset = {5, 7};
    m_class->layers["placed"]->baseRegion = "land";
    // An unknown base region leaves the layer at (0,0).
    addLayer("stray").baseRegion = "nowhere";
    VelmarisScene& scene = makeScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Container* layer = scene.getLayer(c.name);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(dynamic_cast<engine::ClipPane*>(layer) != nullptr, c.clipped);
        EXPECT_EQ(layer->getName(), (c.clipped ? "Scene Layer (Clipped): " : "Scene Layer: ") + std::string(c.name));
    }
    EXPECT_EQ(scene.getLayer("darken"), nullptr);
    EXPECT_EQ(scene.getLayer("unordered"), nullptr);
    EXPECT_EQ(scene.getLayer("norecord"), nullptr);
    EXPECT_EQ(scene.getLayer("placed")->getPosition(), engine::Vector2<float>(5, 607));
    EXPECT_EQ(scene.getLayer("stray")->getPosition(), engine::Vector2<float>(0, 0));
    // errorOf captures the fatal message text. Unknown layers and regions are each reported by
    // name.
    EXPECT_NE(errorOf([&] { scene.getLayer("missing"); }).find("REFERENCING A NON EXISTENT SCENE LAYER!"),
              std::string::npos);
    EXPECT_NE(errorOf([&] { scene.setRegion("moon"); }).find("NO UI REGION NAMED moon"), std::string::npos);
    EXPECT_NE(errorOf([&] { scene.slideToRegion(1.0f, "moon"); }).find("NO UI REGION NAMED moon"), std::string::npos);
}

// Over a 1-second slide from sky to land, sky's distance rises linearly from 0 to 1 while land's
// falls from 1 to 0. At 0.25 s sky is 0.25 and land is 0.75. Sea takes no part and stays at
// exactly 1. The slide asks for full frame rate when it starts and releases it when it ends. Each
// signal fires once, with (land, sky).
TEST_F(VelmarisSceneTest, RegionDistancesDuringASlideAndNoHitWhileSliding) {
    addLayer("main");
    addRegion("sea", 800, 0);
    VelmarisScene& scene = makeScene();
    addRect(scene.getLayer("main"), -1000, -1000, 1000, 2000, 1, 2, 3);
    Listener listener;
    scene.regionChanged.connect(&listener, &Listener::onChanged);
    scene.regionSlideStarted.connect(&listener, &Listener::onStarted);
    scene.setRegion("sky");
    step(0.0f);
    ASSERT_NE(hitAt(10, 10), nullptr);
    scene.slideToRegion(1.0f, "land");
    EXPECT_EQ(m_app.fullFrameRate, std::vector<bool>{true});

    struct Expect {
        float after; // seconds since the slide started
        float sky, land, sea;
    } const expects[] = {{0.0f, 0.0f, 1.0f, 1.0f},
                         {0.25f, 0.25f, 0.75f, 1.0f},
                         {0.5f, 0.5f, 0.5f, 1.0f},
                         {0.75f, 0.75f, 0.25f, 1.0f},
                         {1.0f, 1.0f, 0.0f, 1.0f}};
    float elapsed = 0.0f;
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.after);
        // Steps only by the gap since the last check, so the first row is checked at the slide's
        // start with no time passed.
        if (e.after > elapsed) {
            step(e.after - elapsed);
            elapsed = e.after;
        }
        EXPECT_NEAR(scene.getRegionDistance("sky"), e.sky, 1e-5f);
        EXPECT_NEAR(scene.getRegionDistance("land"), e.land, 1e-5f);
        EXPECT_EQ(scene.getRegionDistance("sea"), e.sea);
        // Null on every frame until the update that ends the slide.
        EXPECT_EQ(hitAt(10, 10) == nullptr, e.after < 1.0f);
    }
    EXPECT_EQ(listener.seen, (Regions{{"land", "sky"}}));
    EXPECT_EQ(listener.started, (Regions{{"land", "sky"}}));
    EXPECT_EQ(scene.getCurrentRegion(), "land");
    // After the slide the camera rests at land's offset and carries no modifiers from the slide.
    EXPECT_EQ(scene.getCameraContainer()->getPosition(), engine::Vector2<float>(0, -600));
    EXPECT_EQ(scene.getCameraContainer()->getModifierCount(), 0);
    EXPECT_EQ(m_app.fullFrameRate, (std::vector<bool>{true, false}));

    // A request for the region the camera rests at is over on the next update.
    scene.slideToRegion(1.0f, "land");
    step(0.001f);
    EXPECT_EQ(listener.seen.back(), (std::pair<std::string, std::string>("land", "land")));
}

// The camera has moved 0.3 s toward land when the slide is reversed. The way back takes about that
// same 0.3 s, not the full second: still sliding after 0.29 s, done by 0.31 s. Target and current
// both read sky at once, and the single change signal is (sky, sky).
TEST_F(VelmarisSceneTest, BackSlideTakesTheWayAlreadyMade) {
    makeScene();
    Listener listener;
    m_scene->regionChanged.connect(&listener, &Listener::onChanged);
    m_scene->setRegion("sky");
    m_scene->slideToRegion(1.0f, "land");
    step(0.3f);
    m_scene->slideToRegion(1.0f, "sky");
    EXPECT_EQ(m_scene->getTargetRegion(), "sky");
    EXPECT_EQ(m_scene->getCurrentRegion(), "sky");
    step(0.29f);
    EXPECT_TRUE(m_scene->isSliding());
    step(0.02f);
    EXPECT_FALSE(m_scene->isSliding());
    EXPECT_EQ(listener.seen, (Regions{{"sky", "sky"}}));
    EXPECT_EQ(m_scene->getCameraContainer()->getPosition(), engine::Vector2<float>(0, 0));
}

// setRegion in the middle of a slide drops it with no change signal. A further second of updates
// leaves the camera and sky's distance at rest.
TEST_F(VelmarisSceneTest, SetRegionDropsASlideAndFinishingIsBounded) {
    addLayer("hud").followCamera = true;
    makeScene();
    Listener listener;
    m_scene->regionChanged.connect(&listener, &Listener::onChanged);
    m_scene->setRegion("sky");
    m_scene->slideToRegion(1.0f, "land");
    step(0.5f);
    m_scene->setRegion("sky");
    EXPECT_FALSE(m_scene->isSliding());
    step(1.0f);
    EXPECT_EQ(m_scene->getCameraContainer()->getPosition(), engine::Vector2<float>(0, 0));
    EXPECT_EQ(m_scene->getRegionDistance("sky"), 0.0f);
    EXPECT_TRUE(listener.seen.empty());

    m_scene->slideToRegion(5.0f, "land");
    // While updatesAllowed is false, finishRegionSlide leaves the slide running. Once updates are
    // allowed it ends the slide at once and signals (land, sky).
    m_scene->updatesAllowed = false;
    m_scene->finishRegionSlide();
    EXPECT_TRUE(m_scene->isSliding());
    m_scene->updatesAllowed = true;
    m_scene->finishRegionSlide();
    EXPECT_FALSE(m_scene->isSliding());
    EXPECT_EQ(listener.seen, (Regions{{"land", "sky"}}));
    // The follow-camera layer stays still on screen.
    EXPECT_EQ(m_scene->getLayer("hud")->getPosition(), engine::Vector2<float>(0, 600));
}

// The plain darken layer rises 0.2 per 0.15 s, about 1.333 per second, and is capped at 0.6. After
// 0.3 s it reads 0.4, after 0.4 s 0.5333, and from 0.45 s on it holds 0.6. The layer made with
// 0.0f and 0.5f jumps straight to 0.5, and it drops straight to 0 when undarkened.
TEST_F(VelmarisSceneTest, DarkeningRunsAtItsRateAndFollowsItsRegion) {
    addDarkenLayer("darken");
    addDarkenLayer("instant", 0.0f, 0.5f);
    addDarkenLayer("skydark").tieToRegion = "sky";
    VelmarisScene& scene = makeScene();
    scene.setRegion("sky");
    auto opacity = [&](const char* name) { return scene.findDarkenLayer(name)->overlay->getOpacity(); };
    EXPECT_EQ(scene.findDarkenLayer("darken")->overlay->getName(), "Scene Layer: Darken Layer: darken");

    scene.setLayerDarkened("", true);
    scene.setLayerDarkened("instant", true);
    scene.setLayerDarkened("skydark", true);
    scene.setLayerDarkened("nosuch", true);
    struct Expect {
        float dt, darken;
    } const darkening[] = {{0.15f, 0.2f}, {0.15f, 0.4f}, {0.1f, 0.533333f}, {0.05f, 0.6f}, {0.2f, 0.6f}};
    for (const Expect& e : darkening) {
        step(e.dt);
        EXPECT_NEAR(opacity("darken"), e.darken, 1e-5f);
        EXPECT_EQ(opacity("instant"), 0.5f);
    }
    EXPECT_EQ(opacity("darken"), 0.6f);
    EXPECT_EQ(opacity("skydark"), 0.6f);

    // Lightening runs at the same rate: 0.6 over 0.45 s reaches 0. The extra 0.01 s shows the
    // opacity is held at exactly 0 and goes no lower.
    scene.setLayerDarkened("darken", false);
    scene.setLayerDarkened("instant", false);
    step(0.0f);
    EXPECT_EQ(opacity("instant"), 0.0f);
    step(0.45f);
    EXPECT_NEAR(opacity("darken"), 0.0f, 1e-6f);
    step(0.01f);
    EXPECT_EQ(opacity("darken"), 0.0f);

    // The tied overlay fades as the camera leaves its region.
    scene.slideToRegion(1.0f, "land");
    step(0.5f);
    EXPECT_NEAR(opacity("skydark"), 0.3f, 1e-5f);
    scene.finishRegionSlide();
    EXPECT_EQ(opacity("skydark"), 0.0f);
    EXPECT_EQ(scene.findDarkenLayer("skydark")->current, 0.6f);
}

// Seeding the engine's random generator keeps the jitter directions fixed from run to run. Each
// frame's offset length checks only the magnitude, not the direction. A decay of 20 per second
// over a 0.15 s step takes 3 off the magnitude, giving 10, 7, 4.
TEST_F(VelmarisSceneTest, ShakeJittersByTheMagnitudeUntilItDecays) {
    makeScene();
    engine::srand(7);
    m_scene->shakeMagnitude = 10.0f;
    m_scene->shakeDecay = 20.0f;
    // The length is the magnitude before the frame's decay.
    const float radii[] = {10.0f, 7.0f, 4.0f};
    for (float radius : radii) {
        step(0.15f);
        const engine::Vector2<float> p = m_scene->getShakeContainer()->getPosition();
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), radius, 1e-4f);
    }
    // 1 - 3 falls below 0: back to rest in this frame.
    step(0.15f);
    EXPECT_EQ(m_scene->shakeMagnitude, 0.0f);
    EXPECT_EQ(m_scene->getShakeContainer()->getPosition(), engine::Vector2<float>(0, 0));

    // A decay that lands exactly on 0 leaves the picture at rest as well.
    m_scene->shakeMagnitude = 10.0f;
    // 10 − 0.25 × 20 − 0.25 × 20 lands exactly on 0.
    step(0.25f);
    step(0.25f);
    EXPECT_EQ(m_scene->shakeMagnitude, 0.0f);
    EXPECT_EQ(m_scene->getShakeContainer()->getPosition(), engine::Vector2<float>(0, 0));
}

// Hiding fullscreen-only layers suppresses both visible and interactive. Showing them clears both.
TEST_F(VelmarisSceneTest, FullscreenOnlyLayersShowAndHide) {
    addLayer("frame").fullScreenOnly = true;
    VelmarisScene& scene = makeScene();
    engine::Container* frame = scene.getLayer("frame");
    scene.setFullscreenLayersVisible(false);
    EXPECT_TRUE(frame->suppressedFlags & engine::kFlagVisible);
    EXPECT_TRUE(frame->suppressedFlags & engine::kFlagInteractive);
    scene.setFullscreenLayersVisible(true);
    EXPECT_FALSE(frame->suppressedFlags & (engine::kFlagVisible | engine::kFlagInteractive));
}

// With updatesAllowed false the scene draws nothing: the render matches a blank 8x8 surface.
// Darkening also stays at 0.
TEST_F(VelmarisSceneTest, WithoutUpdatesTheSceneNeitherDrawsNorStepsButTheTreeRuns) {
    addLayer("main");
    addDarkenLayer("darken");
    VelmarisScene& scene = makeScene();
    scene.setRegion("sky");
    addRect(scene.getLayer("main"), 0, 0, 8, 8, 255, 255, 255);
    const engine::Color background(0.0f, 0.0f, 0.0f, 1.0f);
    const auto blank = testsupport::pixelsOf(*testsupport::blankSurface(8, 8, background));
    EXPECT_NE(testsupport::pixelsOf(*testsupport::renderTree(&scene, 8, 8, background)), blank);
    scene.updatesAllowed = false;
    EXPECT_EQ(testsupport::pixelsOf(*testsupport::renderTree(&scene, 8, 8, background)), blank);
    scene.setLayerDarkened("darken", true);
    scene.slideToRegion(1.0f, "land");
    step(2.0f);
    // The slide's transition moved the camera, but only the scene's own update ends a slide.
    EXPECT_EQ(scene.getCameraContainer()->getPosition(), engine::Vector2<float>(0, -600));
    EXPECT_TRUE(scene.isSliding());
    EXPECT_EQ(scene.findDarkenLayer("darken")->current, 0.0f);
    scene.updatesAllowed = true;
    step(0.0f);
    EXPECT_FALSE(scene.isSliding());
}

// After registerFactory, the class record's createInstance yields a VelmarisScene tied to that
// record. Its layers are already built, and it is the engine's current scene.
TEST_F(VelmarisSceneTest, TheSceneRecordMakesTheSceneThroughTheRegistry) {
    addLayer("main");
    VelmarisScene::registerFactory();
    AbstractClassInstance* made = m_class->createInstance(nullptr);
    const engine::Ref<VelmarisScene> scene(dynamic_cast<VelmarisScene*>(made));
    ASSERT_NE(scene.get(), nullptr);
    EXPECT_EQ(scene->getDataClass(), m_class.get());
    EXPECT_NE(scene->getLayer("main"), nullptr);
    EXPECT_EQ(engine::Scene::getCurrentScene(), scene.get());
}

} // namespace
} // namespace toolstest
