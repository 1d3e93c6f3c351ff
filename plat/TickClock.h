// The engine clock: ticks at 65535 per second that never run backwards, behind an interface so that
// pacing can be tested with a fake.
#pragma once

#include <cstdint>

namespace plat {

// 65535, not 65536: the rate the engine's timing arithmetic was written for.
inline constexpr std::uint64_t kTicksPerSecond = 65535;

class TickClock {
public:
    virtual ~TickClock() = default;

    // Ticks since the clock was made; never smaller than an earlier answer, on any thread.
    virtual std::uint64_t now() = 0;
    // Gives up the processor for about ms milliseconds (the fake only moves its time).
    virtual void sleepMs(std::uint32_t ms) = 0;
    // Gives up the processor until the clock reads at least tick; at once when it does already. This one
    // sleeps in whole milliseconds, rounded up; the real clock and the fake keep to the tick.
    virtual void sleepUntil(std::uint64_t tick);
};

// Whole ticks in ns nanoseconds, truncated; exact for every 64-bit ns (the product needs 80 bits).
std::uint64_t ticksFromNanoseconds(std::uint64_t ns);

// Sleeps at least ms milliseconds of the monotonic clock, also when signals interrupt the sleep.
void sleepMs(std::uint32_t ms);

} // namespace plat
