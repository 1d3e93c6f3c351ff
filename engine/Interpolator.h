// engine::Interpolator: a value keyed by time, and engine::InterpolatorKey, one key with the easing
// of the segments on either side of it. Users in the game add the operation that applies the
// value to their target.
#pragma once

#include "engine/Object.h"

namespace engine {

template <typename T>
struct InterpolatorKey {
    T value{};
    // Length of the deceleration before the key, in the segment that ends here (seconds).
    float inDuration = 0.0f;
    // Arrival speed of the segment that ends here, relative to its average speed (1: no easing).
    float inSpeed = 1.0f;
    // Length of the acceleration after the key, in the segment that starts here (seconds).
    float outDuration = 0.0f;
    // Departure speed of the segment that starts here, relative to its average speed.
    float outSpeed = 1.0f;

    // A key without easing on either side.
    static InterpolatorKey linear(const T& value) { return {value, 0.0f, 1.0f, 0.0f, 1.0f}; }
};

template <typename T>
class Interpolator : public Object {
public:
    ~Interpolator() override = default;

    // Inserts the key unless one exists at that time; either way that key becomes the cursor.
    virtual void addKey(float time, const InterpolatorKey<T>& key) = 0;
    virtual void clearKeys() = 0;
    virtual T getValue(float time) = 0;
    // Times of the first and last keys; 0 without keys.
    virtual float getStartTime() = 0;
    virtual float getEndTime() = 0;
};

} // namespace engine
