// getScreenCenter: where a component's middle lies in scene coordinates, what the map's figure turns towards.
#pragma once

#include "engine/Vector2.h"

namespace engine {
class Component;
}

// The centre of the component's bounds plus the positions of its ancestors up to the nearest coordinate root;
// (0, 0) for none.
engine::Vector2<float> getScreenCenter(engine::Component* component);
