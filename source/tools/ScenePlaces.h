// ScenePlaces: where a component stands on the screen, and the running application's scene layers, for the game's
// parts that fly or move components from one layer to another and keep them in place on the screen.
#pragma once

#include "engine/Vector2.h"

namespace engine {
class Component;
class Container;
} // namespace engine

// The component's place on the screen: its offset to its nearest coordinate root (the origin for none).
engine::Vector2<float> screenPositionOf(engine::Component* component);

// The running application's scene layer of that name; null before the application or its scene exists.
engine::Container* sceneLayer(const char* name);
