// A game scene made in code for the game's tests: the layers a test names, in that order, and the camera resting on
// the region "land", where the level and the land's menus take their input.
#pragma once

#include "data/classes/SceneClasses.h"
#include "engine/Ref.h"
#include "tools/VelmarisScene.h"

#include <initializer_list>
#include <string>

namespace testsupport {

// sceneClass, which the scene reads from, must outlive it.
inline engine::Ref<VelmarisScene> makeLandScene(VelmarisSceneClass& sceneClass, const std::string& name,
                                                std::initializer_list<const char*> layers) {
    sceneClass.name = name;
    for (const char* layer : layers) {
        sceneClass.layers[layer] = new VelmarisSceneLayerClass();
        sceneClass.layerOrder.push_back(layer);
    }
    sceneClass.regions["land"] = new VelmarisSceneRegionClass();
    sceneClass.defaultRegion = "land";
    engine::Ref<VelmarisScene> scene(new VelmarisScene(&sceneClass));
    scene->setRegion("land");
    return scene;
}

} // namespace testsupport
