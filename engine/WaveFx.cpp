// The wave effect's table and clock.
#include "engine/WaveFx.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

WaveFx::WaveFx() : BltFx(kTypeWave) {
    buildTable();
}

void WaveFx::setTableSize(int32_t size) {
    m_tableSize = std::clamp(size, 1, kMaxTableSize);
}

void WaveFx::setAmplitude(float amplitude) {
    // Not a number counts as no wave.
    m_amplitude = std::isnan(amplitude) ? 0.0f : std::clamp(amplitude, 0.0f, kMaxAmplitude);
}

void WaveFx::setPeriod(float period) {
    m_period = std::isnan(period) ? 0.0f : period;
}

void WaveFx::buildTable() {
    // The angle is rounded to a float before the sine, with 2 pi as twice the float nearest pi, so
    // the peak lands just short of 512 x amplitude. Every entry lies in 0 .. 512 x amplitude: the
    // shift is always to the right.
    const float twoPi = 2.0f * std::numbers::pi_v<float>;
    m_table.assign(static_cast<size_t>(m_tableSize), 0);
    for (int32_t i = 0; i < m_tableSize; ++i) {
        const float x = static_cast<float>(static_cast<double>(i) / m_tableSize * static_cast<double>(twoPi));
        m_table[static_cast<size_t>(i)] =
            static_cast<int32_t>((std::sin(static_cast<double>(x)) + 1.0) * static_cast<double>(m_amplitude) * 256.0);
    }
}

void WaveFx::update(float dt) {
    if (!(m_period > 0.0f)) {
        m_clock = 0.0f;
        m_phase = 0;
        return;
    }
    // A frame time that is not a number would poison the clock for good.
    if (std::isfinite(dt)) {
        m_clock += dt;
        if (m_clock > m_period) {
            // As repeated subtraction would leave it, in one step: up to and including the period.
            m_clock -= m_period * std::ceil(m_clock / m_period - 1.0f);
            if (m_clock > m_period) {
                m_clock -= m_period;
            }
        }
        if (m_clock < 0.0f) {
            m_clock = std::fmod(m_clock, m_period) + m_period;
        }
    }
    const float phase = static_cast<float>(m_tableSize) / m_period * m_clock;
    m_phase =
        std::clamp(static_cast<int32_t>(std::clamp(phase, 0.0f, static_cast<float>(m_tableSize))), 0, m_tableSize);
}

} // namespace engine
