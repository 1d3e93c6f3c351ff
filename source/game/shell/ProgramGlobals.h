// The program's constants that code everywhere reads: the six board directions with their count, the angle
// factors and the name of the value that records the active user.
#pragma once

#include "data/Direction.h"
#include "engine/Angles.h"

namespace globals {

// Constant expressions, so they exist before any code runs and no start-up order can find them unset.
inline constexpr Direction kDirection0 = Direction::fromIndex(0);
inline constexpr Direction kDirection1 = Direction::fromIndex(1);
inline constexpr Direction kDirection2 = Direction::fromIndex(2);
inline constexpr Direction kDirection3 = Direction::fromIndex(3);
inline constexpr Direction kDirection4 = Direction::fromIndex(4);
inline constexpr Direction kDirection5 = Direction::fromIndex(5);
inline constexpr int kDirectionCount = Direction::kCount;
// The count as a direction value: index 6 with wrapping off.
inline constexpr Direction kDirectionCountValue = Direction::invalid();

inline constexpr double kPi = engine::kPi;
inline constexpr float kDegreesToRadians = engine::kDegreesToRadians;
inline constexpr float kTwoPi = engine::kTwoPi;

// Under the users key: the name of the current user.
inline constexpr const char* kActiveUserValueName = "activeUser";

} // namespace globals
