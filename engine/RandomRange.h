// engine::RandomRange: a float interval, given in data as "(min, max)" or as one number, drawn uniformly.
#pragma once

namespace engine {

struct RandomRange {
    float min = 0.0f;
    float max = 0.0f;

    constexpr RandomRange() = default;
    constexpr RandomRange(float min, float max) : min(min), max(max) {}

    // A value from min to max, both ends included; draws one number from the calling thread's
    // engine::rand() stream, so a seeded game replays the same values.
    float getRandom() const;

    friend constexpr bool operator==(const RandomRange&, const RandomRange&) = default;
};

} // namespace engine
