// VelmarisScene: layers built from the scene class, the camera's slides between regions, the shake,
// the darkening overlays, and the rules that keep input off the scene while the camera moves.
#include "tools/VelmarisScene.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "engine/ClipPane.h"
#include "engine/DrawContext.h"
#include "engine/ErrorReport.h"
#include "engine/UpdateContext.h"
#include "tools/IVelmarisApp.h"
#include "tools/RectangleItem.h"
#include "tools/VelmarisMenuSlideTransition.h"

#include <algorithm>

namespace {

constexpr const char* kSceneSourceFile = "source/tools/VelmarisScene.cpp";
// This floor keeps a slide's duration positive when time or distance is 0, so the slide still runs
// and ends on a later update.
constexpr float kShortestSlide = 0.00001f;
// Whole-second passes that finishRegionSlide makes at most: far beyond any slide the game asks for,
// but a bound all the same.
constexpr int kMaxFinishPasses = 10000;

// Without an application instance the frame-rate request is dropped.
void setFullFrameRate(bool full) {
    if (IVelmarisApp* app = IVelmarisApp::getInstance()) {
        app->setFullFrameRate(full);
    }
}

} // namespace

// The nesting of camera, shake and screen containers lets the shake offset ride inside the
// camera's position, and every layer hangs below the screen container.
VelmarisScene::VelmarisScene(VelmarisSceneClass* sceneClass) : VelmarisClassInstance(sceneClass) {
    cameraContainer = new engine::Container("Scene Camera Container");
    shakeContainer = new engine::Container("Scene Shake Container");
    screenContainer = new engine::Container("Scene Sceen Container");
    addChild(cameraContainer.get());
    cameraContainer->addChild(shakeContainer.get());
    shakeContainer->addChild(screenContainer.get());
    // Scene positions of game objects are measured from here, so they ignore the camera.
    cameraContainer->setFlags(engine::kFlagCoordinateRoot);
    // A null scene class leaves the containers built but marks the scene not ok; create discards
    // such a scene.
    if (!sceneClass) {
        setOk(false);
        return;
    }
    // Layers are added to the screen container in layerOrder, and buildLayer skips names without a
    // record.
    for (const std::string& name : sceneClass->layerOrder) {
        buildLayer(name);
    }
    // Null region records are left out, so regionPosition treats their names as unknown and fails.
    for (const auto& [name, region] : sceneClass->regions) {
        if (region) {
            regionPositions[name] = region->position;
        }
    }
}

VelmarisScene::~VelmarisScene() = default;

AbstractClassInstance* VelmarisScene::create(IBaseDataClass& dataClass, engine::PersistKey*) {
    auto* const sceneClass = dynamic_cast<VelmarisSceneClass*>(&dataClass);
    if (!sceneClass) {
        return nullptr;
    }
    auto* const made = new VelmarisScene(sceneClass);
    if (!made->isOk()) {
        // Putting the not-ok scene in a Ref that goes out of scope at once is what releases it.
        const engine::Ref<VelmarisScene> discarded(made);
        return nullptr;
    }
    return made;
}

void VelmarisScene::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<VelmarisSceneClass>(), &VelmarisScene::create);
}

void VelmarisScene::buildLayer(const std::string& name) {
    const VelmarisSceneClass* const sceneClass = getDataClass();
    const auto found = sceneClass->layers.find(name);
    if (found == sceneClass->layers.end() || !found->second) {
        return;
    }
    const VelmarisSceneLayerClass* const layerClass = found->second.get();
    // The position is the base offset plus the base region's position. An unknown base region adds
    // nothing. Example: offset (10, 0) and region (800, 0) give (810, 0).
    engine::Vector2<float> position = layerClass->baseOffset;
    if (!layerClass->baseRegion.empty()) {
        const auto region = sceneClass->regions.find(layerClass->baseRegion);
        if (region != sceneClass->regions.end() && region->second) {
            position += region->second->position;
        }
    }

    engine::Ref<engine::Component> layer;
    if (layerClass->darkenLayer) {
        // The overlay is a black 800 by 600 rectangle that starts transparent; stepDarkenLayer
        // fades it toward its target.
        engine::Ref<RectangleItem> overlay(new RectangleItem(0.0f, 0.0f, 800.0f, 600.0f));
        overlay->setColor(engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
        overlay->setOpacity(0.0f);
        overlay->setName("Scene Layer: Darken Layer: " + name);
        DarkenLayer& darken = darkenLayers[name];
        // A name repeated in layerOrder resets its darkening entry, which then starts again from
        // opacity 0.
        darken = DarkenLayer();
        darken.layerClass = layerClass;
        darken.darkenOpacity = layerClass->darkenOpacity;
        darken.tieRegion = layerClass->tieToRegion;
        darken.scene = this;
        darken.overlay = overlay.get();
        layer = overlay;
    } else {
        engine::Ref<engine::Container> container;
        if (layerClass->isClipping()) {
            const engine::Ref<engine::ClipPane> pane(new engine::ClipPane());
            pane->setLocalBounds(layerClass->clip);
            pane->setName("Scene Layer (Clipped): " + name);
            container = pane;
        } else {
            container = new engine::Container("Scene Layer: " + name);
        }
        // Entries are keyed by the layer class record, and getLayer finds containers through that
        // record.
        layerContainers[layerClass] = container;
        layer = container;
    }
    layer->setPosition(position);
    screenContainer->addChild(layer.get());
    if (layerClass->followCamera) {
        followCameraLayers.insert(layer.get());
    }
    if (layerClass->fullScreenOnly) {
        fullscreenOnlyLayers.insert(layer.get());
    }
}

engine::Container* VelmarisScene::getLayer(const std::string& name) {
    const VelmarisSceneClass* const sceneClass = getDataClass();
    const auto found = sceneClass->layers.find(name);
    // A darkening layer has a record but no container, so it gives null here.
    if (found != sceneClass->layers.end()) {
        const auto layer = layerContainers.find(found->second.get());
        return layer == layerContainers.end() ? nullptr : layer->second.get();
    }
    const auto& order = sceneClass->layerOrder;
    // A name in the order without a record gives null rather than a fatal error.
    if (std::find(order.begin(), order.end(), name) != order.end()) {
        return nullptr;
    }
    fatalErrorAt(kSceneSourceFile, __LINE__, "REFERENCING A NON EXISTENT SCENE LAYER! (%s)", name.c_str());
}

const engine::Vector2<float>& VelmarisScene::regionPosition(const std::string& name) {
    const auto found = regionPositions.find(name);
    if (found == regionPositions.end()) {
        fatalErrorAt(kSceneSourceFile, __LINE__, "NO UI REGION NAMED %s", name.c_str());
    }
    return found->second;
}

void VelmarisScene::placeFollowCameraLayers() {
    const engine::Vector2<float>& camera = cameraContainer->getPosition();
    for (engine::Component* layer : followCameraLayers) {
        // The negated camera position cancels the camera's move. Example: a camera at (-800, 0)
        // puts the layer at (800, 0), so the layer stays on screen apart from the shake.
        layer->setPosition(-camera.x, -camera.y);
    }
}

void VelmarisScene::dropSlide() {
    if (!slideTransition) {
        return;
    }
    cameraContainer->removeModifier(slideTransition.get());
    slideTransition = nullptr;
    setFullFrameRate(false);
}

void VelmarisScene::setRegion(const std::string& name) {
    // The lookup comes first, so an unknown name fails before any slide is dropped or any state
    // changes.
    const engine::Vector2<float> position = regionPosition(name);
    // A slide left running would move the camera away again and end on no region at all.
    dropSlide();
    targetRegion.clear();
    currentRegion = name;
    cameraContainer->setPosition(-position.x, -position.y);
    placeFollowCameraLayers();
}

void VelmarisScene::slideToRegion(float time, const std::string& name) {
    const engine::Vector2<float> position = regionPosition(name);
    // The distance is measured before the old slide is replaced. Example: time 0.8 while halfway
    // back toward this region gives distance 0.5 and a 0.4-second slide.
    const float duration = std::max(time * getRegionDistance(name), kShortestSlide);
    // This removes every modifier on the camera container, not only an earlier slide.
    cameraContainer->removeAllModifiers();
    slideTransition = new VelmarisMenuSlideTransition(duration);
    setFullFrameRate(true);
    // The slide starts from wherever the camera stands, so an interrupted slide turns smoothly
    // toward the new region.
    const engine::Vector2<float>& from = cameraContainer->getPosition();
    slideTransition->setup(from.x, from.y, -position.x, -position.y);
    slideTransition->attach(cameraContainer.get());
    slideTransition->start(Transition::kForward);
    cameraContainer->addModifier(slideTransition.get());
    targetRegion = name;
    // currentRegion still names the region being left; it changes only when stepSlide ends the
    // slide.
    regionSlideStarted.emit(targetRegion, currentRegion);
    placeFollowCameraLayers();
}

float VelmarisScene::getRegionDistance(const std::string& name) {
    // Example: sliding from A to B at progress 0.3 gives 0.7 for B, 0.3 for A and 1 for any other
    // region.
    if (name == currentRegion && targetRegion.empty()) {
        return 0.0f;
    }
    if (slideTransition) {
        if (name == targetRegion) {
            return 1.0f - slideTransition->getProgress();
        }
        if (name == currentRegion && !targetRegion.empty()) {
            return slideTransition->getProgress();
        }
    }
    return 1.0f;
}

void VelmarisScene::finishRegionSlide() {
    // Without updates the slide would never end.
    for (int pass = 0; slideTransition && updatesAllowed && pass < kMaxFinishPasses; ++pass) {
        engine::UpdateContext ctx;
        ctx.dt = 1.0f;
        ctx.frameNumber = 0;
        ctx.detailLevel = 10;
        update(&ctx);
    }
}

void VelmarisScene::setLayerDarkened(const std::string& name, bool darkened) {
    // An unknown name, or an empty default name, is ignored.
    const auto found = darkenLayers.find(name.empty() ? getDataClass()->defaultDarkenLayer : name);
    if (found == darkenLayers.end()) {
        return;
    }
    // Only the target is set here; stepDarkenLayer moves the opacity toward it over later updates.
    found->second.target = darkened ? found->second.darkenOpacity : 0.0f;
}

const VelmarisScene::DarkenLayer* VelmarisScene::findDarkenLayer(const std::string& name) const {
    const auto found = darkenLayers.find(name);
    return found == darkenLayers.end() ? nullptr : &found->second;
}

void VelmarisScene::setFullscreenLayersVisible(bool visible) {
    for (engine::Component* layer : fullscreenOnlyLayers) {
        // Hidden fullscreen-only layers also stop taking input.
        layer->setInteractive(visible);
        if (visible) {
            layer->suppressedFlags &= ~engine::kFlagVisible;
        } else {
            layer->suppressedFlags |= engine::kFlagVisible;
        }
    }
}

engine::Component* VelmarisScene::hitTest(uint32_t flags, engine::Vector2<float>& point) {
    // No component is hit while the camera slides, so input cannot reach the scene mid-move.
    if (slideTransition) {
        return nullptr;
    }
    return engine::Scene::hitTest(flags, point);
}

void VelmarisScene::draw(engine::DrawContext* ctx) {
    // With updates off, nothing at all is drawn.
    if (!updatesAllowed) {
        return;
    }
    ctx->setOverdrawFlag(debugOverdrawView);
    ctx->setImageBoxFlag(debugFlatFillView);
    if (debugOverdrawView) {
        // Clears the overdraw counts before the frame.
        ctx->pushState();
        ctx->getState().color = engine::Color(0.0f, 0.0f, 0.0f, 1.0f / 255.0f);
        ctx->fillAll();
        ctx->popState();
    }
    engine::Scene::draw(ctx);
}

void VelmarisScene::update(engine::UpdateContext* ctx) {
    // The base scene updates first whatever updatesAllowed says; only the shake, slide and
    // darkening steps are held back.
    engine::Scene::update(ctx);
    if (!updatesAllowed) {
        return;
    }
    stepShake(ctx->dt);
    stepSlide();
    for (auto& [name, layer] : darkenLayers) {
        stepDarkenLayer(layer, ctx->dt);
    }
}

void VelmarisScene::stepShake(float dt) {
    if (shakeMagnitude <= 0.0f) {
        return;
    }
    // The offset uses the magnitude before this frame's decay. Example: magnitude 4, decay 10 and
    // dt 0.1 leave 3 for the next frame.
    const engine::Vector2<float> offset = engine::getRandomDirection(shakeMagnitude);
    shakeMagnitude -= shakeDecay * dt;
    // Reaching exactly 0 ends the shake too: no later frame would put the picture back.
    if (shakeMagnitude <= 0.0f) {
        shakeMagnitude = 0.0f;
        shakeContainer->setPosition(0.0f, 0.0f);
    } else {
        shakeContainer->setPosition(offset);
    }
}

void VelmarisScene::stepSlide() {
    if (!slideTransition) {
        return;
    }
    placeFollowCameraLayers();
    if (!slideTransition->isFinished()) {
        return;
    }
    // The target region was checked by regionPosition when the slide began, so this lookup finds
    // it.
    const engine::Vector2<float> end = regionPositions[targetRegion];
    // The camera is set exactly on the region, whatever position the interpolator last applied.
    cameraContainer->setPosition(-end.x, -end.y);
    dropSlide();
    // The camera rests before anybody hears of it, so a slot that asks for distances or starts the
    // next slide finds the scene at its new region.
    const std::string left = currentRegion;
    currentRegion = targetRegion;
    targetRegion.clear();
    // The emitted references point at local copies, so a slot that slides or sets a region cannot
    // change the strings it was given.
    const std::string reached = currentRegion;
    regionChanged.emit(reached, left);
}

void VelmarisScene::stepDarkenLayer(DarkenLayer& layer, float dt) {
    if (layer.current != layer.target) {
        const float sign = layer.target > layer.current ? 1.0f : -1.0f;
        // The layer class's step is whole at once when the darken time is 0 or less.
        float next = layer.current + sign * layer.layerClass->getDarkenStep(dt);
        // This guards against overshoot. Example: current 0.5, target 0.6 and step 0.25 give 0.75,
        // which is past the target, so next becomes 0.6.
        if ((layer.target - next) * sign <= 0.0f) {
            next = layer.target;
        }
        layer.current = next;
    }
    // A tied overlay scales with nearness to its region. Example: distance 0.3 gives factor 0.7.
    // The opacity is set on every update, so the overlay follows the camera even after current
    // reaches target.
    const float factor = layer.tieRegion.empty() ? 1.0f : 1.0f - getRegionDistance(layer.tieRegion);
    layer.overlay->setOpacity(factor * layer.current);
}
