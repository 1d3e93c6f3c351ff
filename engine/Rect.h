// engine::Rect: an axis-aligned rectangle of int or float edges, half-open on the right and bottom.
#pragma once

namespace engine {

template <typename T>
struct Rect {
    T left{};
    T top{};
    T right{};
    T bottom{};

    constexpr Rect() = default;
    constexpr Rect(T left, T top, T right, T bottom) : left(left), top(top), right(right), bottom(bottom) {}

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

} // namespace engine
