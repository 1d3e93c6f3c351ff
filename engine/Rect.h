// engine::Rect: an axis-aligned rectangle of int or float edges, half-open on the right and bottom.
#pragma once

#include "engine/Vector2.h"

#include <algorithm>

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

    constexpr T getWidth() const { return right - left; }
    constexpr T getHeight() const { return bottom - top; }
    constexpr bool isEmpty() const { return !(left < right) || !(top < bottom); }
    constexpr bool contains(T x, T y) const { return left <= x && x < right && top <= y && y < bottom; }
    // out may come out empty; it may also be this or other.
    constexpr void intersect(const Rect& other, Rect* out) const {
        *out = Rect(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                    std::min(bottom, other.bottom));
    }
    // Grows to cover other; an empty rectangle still counts with its edges.
    constexpr void unite(const Rect& other) {
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
    }
    constexpr bool intersects(const Rect& other) const {
        return !isEmpty() && !other.isEmpty() && other.left < right && other.top < bottom && left < other.right &&
               top < other.bottom;
    }
    constexpr void offset(T dx, T dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // A point drawn from engine::rand, both edges included; the first draw gives y.
    Vector2<T> getRandomPoint() const;
};

template <>
Vector2<float> Rect<float>::getRandomPoint() const;
template <>
Vector2<int> Rect<int>::getRandomPoint() const;

} // namespace engine
