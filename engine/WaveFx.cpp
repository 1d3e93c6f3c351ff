// The wave effect's table and clock.
#include "engine/WaveFx.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr int kTableLength = 20;
constexpr double kAmplitude = 5.0;

} // namespace

WaveFx::WaveFx() : BltFx(kTypeWave), m_table(kTableLength) {
    // Every entry lies in 0 .. 2 x amplitude x 256: the shift is always to the right.
    for (int i = 0; i < kTableLength; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / kTableLength;
        m_table[i] = static_cast<int32_t>((std::sin(angle) + 1.0) * kAmplitude * 256.0);
    }
}

void WaveFx::update(float dt) {
    // A frame time that is not a number would poison the clock for good.
    if (std::isfinite(dt)) {
        m_clock = std::fmod(m_clock + dt, m_period);
        if (m_clock < 0.0f) {
            m_clock += m_period;
        }
    }
    const int32_t length = getTableLength();
    m_phase = static_cast<int32_t>(static_cast<float>(length) / m_period * m_clock);
    if (m_phase >= length) {
        m_phase = length - 1;
    }
}

} // namespace engine
