// The display tests' engine clock: it moves only when it is read (one tick) or slept on, never with the
// machine's time, so a run's frames are given the same times however long they really take.
#pragma once

#include "plat/TickClock.h"

#include <atomic>
#include <cstdint>

namespace gametest {

// Every frame of the main loop reads and sleeps the same way from its start to the next one, so each frame at one
// target rate is given the same time. A sleep passes `speed` times the time asked for, at once: with a speed above
// one a frame's sleep overshoots the frame's due time, and every frame is given about `speed` times the frame
// interval, so the game's time runs that much faster than its frame rate says while no frame waits at all. (The
// loading thread also reads the clock, but only while loading.)
class SteppedClock : public plat::TickClock {
public:
    explicit SteppedClock(std::uint64_t speed = 1) : m_speed(speed) {}

    std::uint64_t now() override { return m_ticks++; }
    void sleepMs(std::uint32_t ms) override { m_ticks += std::uint64_t{ms} * kTicksPerMs * m_speed; }
    void sleepUntil(std::uint64_t tick) override {
        std::uint64_t at = m_ticks.load();
        while (at < tick && !m_ticks.compare_exchange_weak(at, at + (tick - at) * m_speed)) {
        }
    }

private:
    static constexpr std::uint64_t kTicksPerMs = 65;
    const std::uint64_t m_speed;
    std::atomic<std::uint64_t> m_ticks{0};
};

} // namespace gametest
