// The program's angle factors: every place that turns data angles in degrees into radians, or builds a table
// over a full turn, uses these, so equal data gives bit-equal angles everywhere.
#pragma once

namespace engine {

inline constexpr double kPi = 3.141592653589793;
// Worked out in double precision and only then rounded, as data angles in degrees expect.
inline constexpr float kDegreesToRadians = static_cast<float>(kPi * (1.0 / 180.0));
inline constexpr float kTwoPi = static_cast<float>(kPi) * 2.0f;

} // namespace engine
