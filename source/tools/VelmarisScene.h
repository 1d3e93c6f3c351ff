// VelmarisScene: the game's one scene. A camera of three nested containers carries the named layers
// of the scene class; the camera slides between UI regions, and darkening overlays fade in and out.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/SceneClasses.h"
#include "engine/Container.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"

#include <map>
#include <set>
#include <string>

class IBaseDataClass;
class RectangleItem;
class VelmarisMenuSlideTransition;

namespace engine {
class PersistKey;
}

class VelmarisScene : public engine::Scene, public VelmarisClassInstance<VelmarisSceneClass> {
public:
    struct DarkenLayer {
        // Its darken time sets the pace; the data set that holds it outlives the scene.
        const VelmarisSceneLayerClass* layerClass = nullptr;
        float target = 0.0f;
        float darkenOpacity = 0.6f;
        float current = 0.0f;
        std::string tieRegion;
        VelmarisScene* scene = nullptr;
        RectangleItem* overlay = nullptr;
    };

    explicit VelmarisScene(VelmarisSceneClass* sceneClass);
    ~VelmarisScene() override;

    // The instance factory of VelmarisSceneClass: a new scene (count 0), or null.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    // Registers create in the data system's instance-factory registry.
    static void registerFactory();

    // A plain or clipped layer; null for a darkening layer, a layer left out of the order and an
    // ordered name without a record. A name the scene class does not know is a fatal error.
    engine::Container* getLayer(const std::string& name);
    // Puts the camera on the region at once, dropping a slide that runs.
    void setRegion(const std::string& name);
    // A whole slide takes time seconds; a part of the way takes that part of it.
    void slideToRegion(float time, const std::string& name);
    // 0 where the camera rests, 1 for regions it is not near, in between while it slides.
    float getRegionDistance(const std::string& name);
    // Runs whole-second updates until a running slide has ended; nothing while updates are off.
    void finishRegionSlide();
    // An empty name means the scene class's default darkening layer.
    void setLayerDarkened(const std::string& name, bool darkened);
    void setFullscreenLayersVisible(bool visible);

    engine::Component* hitTest(uint32_t flags, engine::Vector2<float>& point) override;
    void draw(engine::DrawContext* ctx) override;
    void update(engine::UpdateContext* ctx) override;

    const std::string& getCurrentRegion() const { return currentRegion; }
    const std::string& getTargetRegion() const { return targetRegion; }
    bool isSliding() const { return slideTransition.get() != nullptr; }
    engine::Container* getCameraContainer() const { return cameraContainer.get(); }
    engine::Container* getShakeContainer() const { return shakeContainer.get(); }
    engine::Container* getScreenContainer() const { return screenContainer.get(); }
    const DarkenLayer* findDarkenLayer(const std::string& name) const;

    bool updatesAllowed = true;
    float shakeDecay = 0.0f;
    float shakeMagnitude = 0.0f;
    bool debugOverdrawView = false;
    bool debugFlatFillView = false;
    // (target region, current region) as a slide starts.
    sigslot::signal2<const std::string&, const std::string&> regionSlideStarted;
    // (new region, previous region) as a slide ends.
    sigslot::signal2<const std::string&, const std::string&> regionChanged;

private:
    void buildLayer(const std::string& name);
    void stepShake(float dt);
    void stepSlide();
    void stepDarkenLayer(DarkenLayer& layer, float dt);
    void placeFollowCameraLayers();
    void dropSlide();
    const engine::Vector2<float>& regionPosition(const std::string& name);

    std::map<const VelmarisSceneLayerClass*, engine::Ref<engine::Container>> layerContainers;
    engine::Ref<engine::Container> cameraContainer;
    engine::Ref<engine::Container> shakeContainer;
    engine::Ref<engine::Container> screenContainer;
    std::set<engine::Component*> followCameraLayers;
    std::set<engine::Component*> fullscreenOnlyLayers;
    engine::Ref<VelmarisMenuSlideTransition> slideTransition;
    std::map<std::string, engine::Vector2<float>> regionPositions;
    std::string targetRegion;
    std::string currentRegion;
    std::map<std::string, DarkenLayer> darkenLayers;
};
