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

// std::floor and std::ceil, bit for bit, without the library call the baseline instruction set
// makes of them. From 2^23 up every float is whole, and infinities and not-a-number pass through;
// below it the float converts to an int exactly. The result always has the input's sign (floor of
// -0 is -0, ceil of -0.5 is -0), and taking it so leaves no branch on the fraction to mispredict.
inline float floorExact(float v) {
    if (!(std::fabs(v) < 0x1p23f)) {
        return v;
    }
    const int32_t i = static_cast<int32_t>(v);
    return std::copysign(static_cast<float>(i - static_cast<int32_t>(static_cast<float>(i) > v)), v);
}

inline float ceilExact(float v) {
    if (!(std::fabs(v) < 0x1p23f)) {
        return v;
    }
    const int32_t i = static_cast<int32_t>(v);
    return std::copysign(static_cast<float>(i + static_cast<int32_t>(static_cast<float>(i) < v)), v);
}

inline int32_t floorToInt(float v) {
    return truncToInt(floorExact(v));
}

inline int32_t ceilToInt(float v) {
    return truncToInt(ceilExact(v));
}

} // namespace dxdriver
