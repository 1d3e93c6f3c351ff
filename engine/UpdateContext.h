// What a frame's update carries down the component tree.
#pragma once

#include <cstdint>

namespace engine {

struct UpdateContext {
    // Seconds since the previous frame, at most 0.33.
    float dt = 0.0f;
    uint64_t frameNumber = 0;
    int detailLevel = 0;
};

} // namespace engine
