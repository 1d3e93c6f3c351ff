// The engine clock over CLOCK_MONOTONIC.
#include "plat/MonotonicTickClock.h"

#include <cerrno>
#include <cstdint>
#include <time.h>

namespace plat {

namespace {

constexpr std::uint64_t kNsPerSecond = 1000000000;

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

void MonotonicTickClock::sleepUntil(std::uint64_t tick) {
    // The first nanosecond whose reading is tick: ticks from nanoseconds truncate, so round this way up.
    __extension__ using Uint128 = unsigned __int128;
    const Uint128 offset = (Uint128{tick} * kNsPerSecond + kTicksPerSecond - 1) / kTicksPerSecond;
    if (offset > UINT64_MAX - m_start) {
        return;
    }
    const std::uint64_t deadline = m_start + static_cast<std::uint64_t>(offset);
    timespec until{};
    until.tv_sec = static_cast<time_t>(deadline / kNsPerSecond);
    until.tv_nsec = static_cast<long>(deadline % kNsPerSecond);
    // An absolute deadline: a signal handled in between does not stretch the sleep when it restarts.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

} // namespace plat
