// engine::TimeDriver: a clock that runs forwards or backwards between 0 and a duration and, at an
// end, stops, turns back or wraps.
#pragma once

#include "engine/Object.h"

namespace engine {

class TimeDriver : public Object {
public:
    // What happens when the clock reaches an end.
    static constexpr int kModeOnce = 0;
    static constexpr int kModePingPong = 1;
    static constexpr int kModeLoop = 2;

    // One end is handled per update: an overshoot longer than the duration leaves the time
    // outside [0, duration] until the next update.
    void update(float dt);

    // Users start the driver by writing these: duration, its inverse (0 for a duration of 0),
    // time 0, direction 1 and the mode.
    float duration = 0.0f;
    // Progress is read as time x inverse duration.
    float inverseDuration = 0.0f;
    float time = 0.0f;
    // 1 forwards, -1 backwards, 0 stopped.
    int direction = 0;
    int mode = kModeOnce;
};

} // namespace engine
