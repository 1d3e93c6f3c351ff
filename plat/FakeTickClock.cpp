// The fake clock: time moves by calls, sleeps included, never by itself.
#include "plat/FakeTickClock.h"

namespace plat {

std::uint64_t FakeTickClock::now() {
    std::lock_guard lock(m_mutex);
    return m_ticks;
}

void FakeTickClock::sleepMs(std::uint32_t ms) {
    std::lock_guard lock(m_mutex);
    m_sleptMs += ms;
    ++m_sleepCalls;
    // The caller already holds m_mutex here, so the Locked helper is used rather than advanceMs,
    // which would lock the same std::mutex a second time.
    advanceMsLocked(ms);
}

void FakeTickClock::sleepUntil(std::uint64_t tick) {
    std::lock_guard lock(m_mutex);
    ++m_sleepUntilCalls;
    // Never moves backwards. Jumping to an exact tick drops the carried fraction.
    if (m_ticks < tick) {
        m_ticks = tick;
        m_remainder = 0;
    }
}

void FakeTickClock::advance(std::uint64_t ticks) {
    std::lock_guard lock(m_mutex);
    // Leaves the carried fraction alone.
    m_ticks += ticks;
}

void FakeTickClock::advanceMs(std::uint32_t ms) {
    std::lock_guard lock(m_mutex);
    advanceMsLocked(ms);
}

void FakeTickClock::advanceMsLocked(std::uint32_t ms) {
    // For a clock of 1500 ticks a second, 1 ms is 1500 thousandths: the first call adds 1 tick and
    // carries 500, and the second adds 2 and carries 0.
    const std::uint64_t thousandths = m_remainder + std::uint64_t{ms} * kTicksPerSecond;
    m_ticks += thousandths / 1000;
    m_remainder = thousandths % 1000;
}

std::uint64_t FakeTickClock::sleptMs() const {
    std::lock_guard lock(m_mutex);
    return m_sleptMs;
}

unsigned FakeTickClock::sleepCalls() const {
    std::lock_guard lock(m_mutex);
    return m_sleepCalls;
}

unsigned FakeTickClock::sleepUntilCalls() const {
    std::lock_guard lock(m_mutex);
    return m_sleepUntilCalls;
}

} // namespace plat
