// The per-thread random streams.
#include "engine/Random.h"

namespace engine {

// A linear congruential generator whose output is the upper half of the state, masked to 15
// bits: the classic rand() of the platform the game's numbers were tuned on.
int RandomStream::next() {
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 0x7fffu);
}

namespace {
RandomStream& threadStream() {
    thread_local RandomStream stream;
    return stream;
}
} // namespace

int rand() {
    return threadStream().next();
}

void srand(uint32_t seed) {
    threadStream().seed(seed);
}

} // namespace engine
