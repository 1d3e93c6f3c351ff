// dxdriver::Timer: the engine clock at 65535 ticks per second, and the frame time the main loop takes from it.
#pragma once

#include "plat/TickClock.h"

#include <cstdint>
#include <memory>

namespace dxdriver {

class Timer {
public:
    static constexpr std::int64_t kTicksPerSecond = static_cast<std::int64_t>(plat::kTicksPerSecond);
    // One millisecond as the main loop counts it: ticks per second x 0.001 in single precision, truncated (65).
    static constexpr std::int64_t kTicksPerMillisecond =
        static_cast<std::int64_t>(static_cast<float>(kTicksPerSecond) * 0.001f);
    // The longest frame time an update is given, so that a stall does not throw everything forward at once.
    static constexpr float kMaxFrameSeconds = 0.33f;

    explicit Timer(std::unique_ptr<plat::TickClock> clock);

    // Ticks since the timer was made; never less than an earlier answer.
    std::int64_t now();
    // About ms milliseconds of sleep (the fake clock only moves its time).
    void sleepMs(std::uint32_t ms);
    // Until now() reads at least tick (the fake clock moves there).
    void sleepUntil(std::int64_t tick);

    // The seconds between two frame starts, in 0 to kMaxFrameSeconds.
    static float frameSeconds(std::int64_t start, std::int64_t lastStart);

private:
    std::unique_ptr<plat::TickClock> m_clock;
};

} // namespace dxdriver
