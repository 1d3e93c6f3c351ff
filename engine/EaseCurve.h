// engine::EaseCurve: the normalised position curve of one interpolator segment, whose speed rises
// linearly, cruises, then changes linearly to its end speed, covering distance 1 over time 1.
#pragma once

namespace engine {

struct EaseCurve {
    // vs and ve are the start and end speeds relative to the segment's average speed; t1 ends the
    // acceleration and t2 starts the deceleration, as fractions of the segment (t1 <= t2).
    void init(float vs, float ve, float t1, float t2);
    // Position at fraction x of the segment; 0 at x = 0 and 1 at x = 1.
    float evaluate(float x) const;

    float vs = 1.0f;
    float ve = 1.0f;
    float t1 = 0.0f;
    float t2 = 0.0f;
    // Cruising speed.
    float vm = 1.0f;
    // Half the acceleration and half the deceleration.
    float a1 = 0.0f;
    float a2 = 0.0f;
    // Positions at t1 and t2.
    float p1 = 0.0f;
    float p2 = 0.0f;
};

} // namespace engine
