// Tick conversion and sleeping on the monotonic clock.
#include "plat/TickClock.h"

#include <cerrno>
#include <cstdint>
#include <time.h>

namespace plat {

namespace {

__extension__ using Uint128 = unsigned __int128;

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

} // namespace

void TickClock::sleepUntil(std::uint64_t tick) {
    const std::uint64_t at = now();
    if (at < tick) {
        const Uint128 ms = (Uint128{tick - at} * 1000 + kTicksPerSecond - 1) / kTicksPerSecond;
        sleepMs(ms > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(ms));
    }
}

std::uint64_t ticksFromNanoseconds(std::uint64_t ns) {
    // After about 78 hours ns x 65535 no longer fits 64 bits; the quotient always does.
    return static_cast<std::uint64_t>(Uint128{ns} * kTicksPerSecond / kNanosecondsPerSecond);
}

void sleepMs(std::uint32_t ms) {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(ms / 1000);
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= kNanosecondsPerSecond) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= kNanosecondsPerSecond;
    }
    // An absolute deadline, so that a signal handled in between does not stretch the sleep when it restarts.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

} // namespace plat
