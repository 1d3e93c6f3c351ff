// engine::Path: what both kinds share: the stored length and the nearest-parameter search.
#include "engine/Path.h"

#include <cmath>

namespace engine {

Path::~Path() = default;

float Path::getLength() {
    return m_length;
}

float Path::findNearestParameter(const Vector2<float>& point) {
    float best = 1.0f;
    float bestDistance = 100000.0f;
    // t is accumulated in single precision: 101 samples, the last just below 1.
    for (float t = 0.0f; t < 1.0f; t += 0.01f) {
        const float d = distanceBetween(getPosition(t), point);
        if (d < bestDistance) {
            best = t;
            bestDistance = d;
        }
    }
    return best;
}

float distanceBetween(const Vector2<float>& a, const Vector2<float>& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace engine
