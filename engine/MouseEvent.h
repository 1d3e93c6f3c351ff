// engine::MouseEvent: the record a scene hands to the mouse operations of its target component.
#pragma once

#include "engine/Vector2.h"

namespace engine {

class Component;
class Scene;

struct MouseEvent {
    // Button bits.
    static constexpr int kLeft = 1;
    static constexpr int kRight = 2;

    Component* target = nullptr;
    // The pointer as the target sees it: a container's local coordinates, a plain component's
    // parent's, or a captured component's own.
    Vector2<float> localPosition{0.0f, 0.0f};
    int buttons = 0;
    Scene* scene = nullptr;
    // Kept from the last wheel event until the next one.
    int wheelDelta = 0;
};

} // namespace engine
