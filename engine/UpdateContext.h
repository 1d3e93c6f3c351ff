// What a frame's update carries down the component tree.
#pragma once

#include "engine/Vector2.h"

#include <cstdint>

namespace engine {

struct UpdateContext {
    // Where the container being updated lies in scene coordinates: containers add their
    // position while their children update and take it off again afterwards.
    Vector2<float> offset{0.0f, 0.0f};
    // Seconds since the previous frame, at most 0.33.
    float dt = 0.0f;
    uint64_t frameNumber = 0;
    int detailLevel = 0;
};

} // namespace engine
