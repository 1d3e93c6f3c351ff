// engine::Vector2: the two-component vector of positions, offsets and sizes, in float or int.
#pragma once

namespace engine {

template <typename T>
struct Vector2 {
    T x{};
    T y{};

    constexpr Vector2() = default;
    constexpr Vector2(T x, T y) : x(x), y(y) {}

    friend constexpr bool operator==(const Vector2&, const Vector2&) = default;
};

} // namespace engine
