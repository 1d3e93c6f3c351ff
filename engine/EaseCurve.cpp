// engine::EaseCurve: the three-piece speed profile with area 1 and its integral.
#include "engine/EaseCurve.h"

namespace engine {

void EaseCurve::init(float startSpeed, float endSpeed, float accelerationEnd, float decelerationStart) {
    vs = startSpeed;
    ve = endSpeed;
    t1 = accelerationEnd;
    t2 = decelerationStart;
    // The cruising speed that makes the area under the profile 1; t2 >= t1 keeps the divisor at 1 or more.
    vm = (2.0f - vs * t1 - ve * (1.0f - t2)) / ((t2 - t1) + 1.0f);
    a1 = t1 == 0.0f ? 0.0f : (vm - vs) / (2.0f * t1);
    a2 = t2 == 1.0f ? 0.0f : (ve - vm) / (2.0f * (1.0f - t2));
    p1 = t1 * (vs + t1 * a1);
    p2 = p1 + (t2 - t1) * vm;
}

float EaseCurve::evaluate(float x) const {
    if (x < t1) {
        return x * (x * a1 + vs);
    }
    if (x < t2) {
        return vm * (x - t1) + p1;
    }
    const float y = x - t2;
    return y * (y * a2 + vm) + p2;
}

} // namespace engine
