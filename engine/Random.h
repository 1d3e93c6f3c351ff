// The engine's random source: the 0 to 32767 range the game's arithmetic assumes of rand().
#pragma once

#include <cstdint>

namespace engine {

inline constexpr int kRandMax = 32767;

// One seedable stream of numbers in 0..kRandMax. A seeded stream always replays the same sequence.
class RandomStream {
public:
    explicit RandomStream(uint32_t seed = 1) : m_state(seed) {}
    void seed(uint32_t seed) { m_state = seed; }
    int next();

private:
    uint32_t m_state;
};

// rand() and srand() act on the calling thread's own stream (seed 1 until seeded), so the
// loading thread never disturbs the main thread's sequence and a seeded game replays exactly.
int rand();
void srand(uint32_t seed);

} // namespace engine
