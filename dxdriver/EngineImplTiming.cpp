// The engine clock.
#include "dxdriver/EngineImpl.h"
#include "plat/MonotonicTickClock.h"

namespace dxdriver {

// A null clock, which run passes when the platform has no createClock, falls back to the monotonic
// clock, so a started timer always has a source.
void EngineImpl::startTimer(std::unique_ptr<plat::TickClock> clock) {
    if (!clock) {
        clock = std::make_unique<plat::MonotonicTickClock>();
    }
    m_timer = std::make_unique<Timer>(std::move(clock));
}

void EngineImpl::stopTimer() {
    m_timer.reset();
}

// Before startTimer or after stopTimer there is no timer, and ticks read 0.
int64_t EngineImpl::getTicks() {
    return m_timer ? m_timer->now() : 0;
}

int64_t EngineImpl::getTicksPerSecond() {
    return Timer::kTicksPerSecond;
}

int64_t EngineImpl::getReservedTicks() {
    return 0;
}

} // namespace dxdriver
