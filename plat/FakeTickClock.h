// A clock that moves only when told to, for tests of pacing and timing code.
#pragma once

#include "plat/TickClock.h"

#include <cstdint>
#include <mutex>

namespace plat {

class FakeTickClock : public TickClock {
public:
    explicit FakeTickClock(std::uint64_t start = 0) : m_ticks(start) {}

    std::uint64_t now() override;
    // Moves the time on by ms milliseconds, as a real sleep would, and counts the call.
    void sleepMs(std::uint32_t ms) override;
    // Moves the time on to tick exactly, when it is not there yet, and counts the call.
    void sleepUntil(std::uint64_t tick) override;

    void advance(std::uint64_t ticks);
    // Keeps the fraction of a tick, so that a thousand steps of 1 ms make exactly one second.
    void advanceMs(std::uint32_t ms);

    // Milliseconds asked of sleepMs so far, and how many calls asked them.
    std::uint64_t sleptMs() const;
    unsigned sleepCalls() const;
    // Calls of sleepUntil so far, those that found the time already there included.
    unsigned sleepUntilCalls() const;

private:
    void advanceMsLocked(std::uint32_t ms);

    mutable std::mutex m_mutex;
    std::uint64_t m_ticks;
    // Thousandths of a tick not yet counted.
    std::uint64_t m_remainder = 0;
    std::uint64_t m_sleptMs = 0;
    unsigned m_sleepCalls = 0;
    unsigned m_sleepUntilCalls = 0;
};

} // namespace plat
