// Direction arithmetic and geometry.
#include "data/Direction.h"

#include "engine/Random.h"

#include <cmath>
#include <numbers>

// With wrapping off the raw sum is kept, so index 5 stepped by 1 becomes 6, which is invalid and
// ends a side loop; with wrapping on, 5 + 1 becomes 0.
Direction& Direction::step(int delta) {
    const int moved = m_index + delta;
    m_index = static_cast<int16_t>(m_noWrap ? moved : normalise(moved));
    return *this;
}

Direction& Direction::operator+=(const Direction& other) {
    if (!isValid() || !other.isValid()) {
        return *this = invalid();
    }
    // The other direction's index is the step, so this direction's wrapping flag decides the
    // result.
    return step(other.m_index);
}

engine::Vector2<float> Direction::toVector() const {
    if (!isValid()) {
        return {0.0f, 0.0f};
    }
    // Each side is 60 degrees; index 1 gives pi/3, so the vector is about (0.866, -0.5).
    const float angle = static_cast<float>(m_index) * 2.0f * std::numbers::pi_v<float> / kCount;
    return {std::sin(angle), -std::cos(angle)};
}

Direction randomDirection() {
    return Direction::fromIndex(engine::rand() % Direction::kCount);
}
