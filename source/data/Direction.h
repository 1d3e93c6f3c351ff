// Direction: one of the six sides of a hexagonal pot or cell, with wrap-around arithmetic. It keys
// the pots' neighbour tables, turns cells, numbers the sides of path identifiers and runs side loops.
#pragma once

#include "engine/Vector2.h"

#include <cstdint>

class Direction {
public:
    // Six sides; a compile-time constant so that no start-up order can leave it unset.
    static constexpr int kCount = 6;

    // Direction 0 (straight up).
    constexpr Direction() = default;
    // A side index wrapped into 0..5, with wrapping on.
    static constexpr Direction fromIndex(int index) { return Direction(normalise(index), false); }
    // Index 6 with wrapping off: it stays invalid through copies and arithmetic.
    static constexpr Direction invalid() { return Direction(kCount, true); }
    // The start of a side loop: direction 0 with wrapping off, so that stepping past 5 reaches the
    // invalid direction and ends the loop.
    static constexpr Direction sideLoopStart() { return Direction(0, true); }

    // Wrapping is off only for the invalid constant and side loops, whose index must survive the copy.
    constexpr Direction(const Direction& other)
        : m_index(other.m_noWrap ? other.m_index : normalise(other.m_index)), m_noWrap(other.m_noWrap) {}
    constexpr Direction& operator=(const Direction& other) = default;

    constexpr int index() const { return m_index; }
    constexpr bool isValid() const { return m_index >= 0 && m_index < kCount; }
    constexpr bool noWrap() const { return m_noWrap != 0; }

    // This index wrapped into 0..5 with wrapping on (also the invalid constant, which becomes 0).
    constexpr Direction wrapped() const { return fromIndex(m_index); }
    constexpr Direction opposite() const { return isValid() ? fromIndex(m_index + kCount / 2) : invalid(); }

    Direction& operator++() { return step(1); }
    Direction& operator--() { return step(-1); }
    // Two valid directions add their indexes; anything with an invalid side becomes invalid.
    Direction& operator+=(const Direction& other);
    friend Direction operator-(const Direction& a, const Direction& b) {
        return a.isValid() && b.isValid() ? fromIndex(a.m_index - b.m_index) : invalid();
    }

    // Two invalid directions are equal; an invalid one equals no valid one.
    friend constexpr bool operator==(const Direction& a, const Direction& b) {
        if (!a.isValid() || !b.isValid()) {
            return a.isValid() == b.isValid();
        }
        return a.m_index == b.m_index;
    }
    // For ordered maps: invalid sorts before every valid direction.
    friend constexpr bool operator<(const Direction& a, const Direction& b) {
        if (!a.isValid()) {
            return b.isValid();
        }
        return b.isValid() && a.m_index < b.m_index;
    }

    // The unit vector of the side, clockwise from straight up on a screen whose y grows downwards:
    // (sin a, -cos a); (0, 0) for an invalid direction.
    engine::Vector2<float> toVector() const;

    // Any integer into 0..5, without a loop.
    static constexpr int normalise(int index) { return ((index % kCount) + kCount) % kCount; }

private:
    constexpr Direction(int index, bool noWrap)
        : m_index(static_cast<int16_t>(index)), m_noWrap(static_cast<uint16_t>(noWrap ? 1 : 0)) {}
    Direction& step(int delta);

    int16_t m_index = 0;
    uint16_t m_noWrap = 0;
};

// A direction drawn from the calling thread's engine::rand() stream.
Direction randomDirection();
