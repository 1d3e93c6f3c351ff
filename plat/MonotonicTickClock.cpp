// The engine clock over CLOCK_MONOTONIC.
#include "plat/MonotonicTickClock.h"

#include <time.h>

namespace plat {

namespace {

std::uint64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}

} // namespace

MonotonicTickClock::MonotonicTickClock() : m_start(monotonicNanoseconds()), m_highest(m_start) {}

std::uint64_t MonotonicTickClock::now() {
    const std::uint64_t reading = monotonicNanoseconds();
    // The monotonic clock does not step back, but two threads can read it in one order and publish in the
    // other; keeping the maximum makes every answer at least the last one given on any thread.
    std::uint64_t highest = m_highest.load(std::memory_order_relaxed);
    while (reading > highest && !m_highest.compare_exchange_weak(highest, reading, std::memory_order_relaxed)) {
    }
    return ticksFromNanoseconds((reading > highest ? reading : highest) - m_start);
}

void MonotonicTickClock::sleepMs(std::uint32_t ms) {
    plat::sleepMs(ms);
}

} // namespace plat
