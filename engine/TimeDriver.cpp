// engine::TimeDriver: the step of the clock with its three behaviours at the ends.
#include "engine/TimeDriver.h"

namespace engine {

// Each end is reached only when time moves past it, so a clock stopped at an end stays put.
void TimeDriver::update(float dt) {
    if (direction == 1) {
        time += dt;
        if (time >= duration) {
            if (mode == kModePingPong) {
                direction = -1;
                // Reflects the overshoot off the end: with duration 1, time 1.2 becomes 0.8, now
                // running backwards.
                time = 2.0f * duration - time;
            } else if (mode == kModeLoop) {
                // Keeps the overshoot past the end: duration 1 and time 1.2 wrap to 0.2.
                time -= duration;
            } else {
                direction = 0;
                time = duration;
            }
        }
    } else if (direction == -1) {
        time -= dt;
        if (time <= 0.0f) {
            if (mode == kModePingPong) {
                direction = 1;
                // Mirrors the undershoot below 0: time -0.3 becomes 0.3, now running forwards.
                time = -time;
            } else if (mode == kModeLoop) {
                time += duration;
            } else {
                direction = 0;
                time = 0.0f;
            }
        }
    }
}

} // namespace engine
