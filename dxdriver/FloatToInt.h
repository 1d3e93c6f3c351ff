// Float to int conversions of the blitter's placement arithmetic that stay defined for any float:
// positions, scales and origins come from data and may be huge or not numbers.
#pragma once

#include <cmath>
#include <cstdint>

namespace dxdriver {

// Well beyond any pixel coordinate or 16.16 position the blitter uses, with headroom for one
// step added to a clamped value.
inline constexpr float kIntLimit = 1073741823.0f; // 2^30 - 1 (rounds to 2^30 as a float)

// Toward zero, clamped to about +-2^30; not a number gives 0.
inline int32_t truncToInt(float v) {
    if (!(v == v)) {
        return 0;
    }
    if (v >= kIntLimit) {
        return (1 << 30) - 1;
    }
    if (v <= -kIntLimit) {
        return -((1 << 30) - 1);
    }
    return static_cast<int32_t>(v);
}

inline int32_t floorToInt(float v) {
    return truncToInt(std::floor(v));
}

inline int32_t ceilToInt(float v) {
    return truncToInt(std::ceil(v));
}

} // namespace dxdriver
