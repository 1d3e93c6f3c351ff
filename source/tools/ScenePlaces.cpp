/*
 * Finds a component's offset to its coordinate root (the origin for null) and a named layer of the
 * running application's scene (null when the application or its scene is missing).
 */
#include "tools/ScenePlaces.h"

#include "engine/Component.h"
#include "tools/IVelmarisApp.h"
#include "tools/VelmarisScene.h"

engine::Vector2<float> screenPositionOf(engine::Component* component) {
    return component ? component->getOffsetTo(nullptr) : engine::Vector2<float>(0.0f, 0.0f);
}

engine::Container* sceneLayer(const char* name) {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    VelmarisScene* const scene = app ? app->getScene() : nullptr;
    return scene ? scene->getLayer(name) : nullptr;
}
