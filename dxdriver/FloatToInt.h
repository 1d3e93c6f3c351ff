// Float to int conversions of the blitter's placement arithmetic that stay defined for any float:
// positions, scales and origins come from data and may be huge or not numbers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace dxdriver {

// Beyond any pixel coordinate or 16.16 position the blitter uses (2^30 - 64, a float exactly),
// and small enough that a clamped 16.16 position plus a clamped step stays within 32 bits.
inline constexpr float kIntLimit = 1073741760.0f;

// Toward zero, clamped to +-kIntLimit; not a number gives 0.
inline int32_t truncToInt(float v) {
    v = v == v ? v : 0.0f;
    return static_cast<int32_t>(std::min(std::max(v, -kIntLimit), kIntLimit));
}

inline int32_t floorToInt(float v) {
    return truncToInt(std::floor(v));
}

inline int32_t ceilToInt(float v) {
    return truncToInt(std::ceil(v));
}

} // namespace dxdriver
