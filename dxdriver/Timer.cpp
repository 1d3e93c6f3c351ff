// The engine clock over the platform's tick clock.
#include "dxdriver/Timer.h"

#include <utility>

namespace dxdriver {

Timer::Timer(std::unique_ptr<plat::TickClock> clock) : m_clock(std::move(clock)) {}

std::int64_t Timer::now() {
    return static_cast<std::int64_t>(m_clock->now());
}

void Timer::sleepMs(std::uint32_t ms) {
    m_clock->sleepMs(ms);
}

void Timer::sleepUntil(std::int64_t tick) {
    if (tick > 0) {
        m_clock->sleepUntil(static_cast<std::uint64_t>(tick));
    }
}

float Timer::frameSeconds(std::int64_t start, std::int64_t lastStart) {
    const float seconds = static_cast<float>(start - lastStart) / static_cast<float>(kTicksPerSecond);
    // Written so that anything not a number also ends at the limit.
    if (!(seconds < kMaxFrameSeconds)) {
        return kMaxFrameSeconds;
    }
    return seconds > 0.0f ? seconds : 0.0f;
}

} // namespace dxdriver
