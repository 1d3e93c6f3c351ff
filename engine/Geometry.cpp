// The random operations of the geometry types, all drawn from the engine's one generator.
#include "engine/Random.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"

#include <cmath>

namespace engine {

namespace {

// kUnit scales a draw from 0 to kRandMax onto 0 to 1, so a draw of kRandMax / 2 gives about 0.5.
constexpr float kPi = 3.14159265358979f;
constexpr float kUnit = 1.0f / static_cast<float>(kRandMax);

Vector2<float> randomPointIn(float left, float top, float right, float bottom) {
    // The first draw places the vertical coordinate and the second the horizontal one, so swapping
    // them changes the points a given sequence of draws yields.
    const float r1 = static_cast<float>(rand());
    const float r2 = static_cast<float>(rand());
    return {left + r2 * kUnit * (right - left), top + r1 * kUnit * (bottom - top)};
}

} // namespace

template <>
Vector2<float> Rect<float>::getRandomPoint() const {
    return randomPointIn(left, top, right, bottom);
}

template <>
Vector2<int> Rect<int>::getRandomPoint() const {
    // The point is drawn in float over the integer corners, then each axis is turned back to int.
    const Vector2<float> p = randomPointIn(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                                           static_cast<float>(bottom));
    return {truncToInt(p.x), truncToInt(p.y)};
}

Vector2<float> getRandomDirection(float length) {
    // Angle 0 gives (0, length), and a quarter turn gives (-length, 0).
    const float angle = static_cast<float>(rand()) * kUnit * 2.0f * kPi;
    return {-std::sin(angle) * length, std::cos(angle) * length};
}

} // namespace engine
