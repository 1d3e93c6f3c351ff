// The real engine clock, read from the system's monotonic clock.
#pragma once

#include "plat/TickClock.h"

#include <atomic>
#include <cstdint>

namespace plat {

class MonotonicTickClock : public TickClock {
public:
    MonotonicTickClock();

    std::uint64_t now() override;
    void sleepMs(std::uint32_t ms) override;
    void sleepUntil(std::uint64_t tick) override;

private:
    std::uint64_t m_start;
    // The latest reading so far in nanoseconds, shared by every thread that reads the clock.
    std::atomic<std::uint64_t> m_highest;
};

} // namespace plat
