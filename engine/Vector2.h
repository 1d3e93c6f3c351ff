// engine::Vector2: the two-component vector of positions, offsets and sizes, in float or int.
#pragma once

#include <cmath>

namespace engine {

// Truncation toward zero, saturated to the int range (NaN gives 0), for coordinates that may
// come from anywhere.
inline int truncToInt(float value) {
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483648.0f) {
        return 2147483647;
    }
    if (value <= -2147483648.0f) {
        return -2147483647 - 1;
    }
    return static_cast<int>(value);
}

template <typename T>
struct Vector2 {
    T x{};
    T y{};

    constexpr Vector2() = default;
    constexpr Vector2(T x, T y) : x(x), y(y) {}

    friend constexpr bool operator==(const Vector2&, const Vector2&) = default;

    friend constexpr Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
    constexpr Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }

    // Scales to length 1; a zero vector stays zero.
    void normalize() {
        const T length = std::sqrt(x * x + y * y);
        if (length != T{}) {
            const T inverse = T{1} / length;
            x *= inverse;
            y *= inverse;
        }
    }
    Vector2 getNormalized() const {
        Vector2 copy = *this;
        copy.normalize();
        return copy;
    }
    // Turns by angle radians (positive turns x towards y).
    void rotate(T angle) {
        const T c = std::cos(angle);
        const T s = std::sin(angle);
        const T nx = x * c - y * s;
        y = y * c + x * s;
        x = nx;
    }
    Vector2<int> floorToInt() const {
        return {truncToInt(static_cast<float>(std::floor(x))), truncToInt(static_cast<float>(std::floor(y)))};
    }
};

// A vector of the given length in a direction drawn from engine::rand.
Vector2<float> getRandomDirection(float length);

} // namespace engine
