// The timing ring's arithmetic.
#include "engine/TimingRing.h"

#include <cstddef>

namespace engine {

void TimingRing::reset(int n) {
    m_samples.assign(n > 0 ? static_cast<size_t>(n) : 0, 0);
    m_cursor = 0;
    m_last = 0;
    m_sum = 0;
}

void TimingRing::push(int64_t value) {
    if (m_samples.empty()) {
        return;
    }
    // The sum drops the overwritten sample and adds the new one, so it stays the total without a
    // rescan.
    m_sum += value - m_samples[m_cursor];
    m_samples[m_cursor] = value;
    m_last = m_cursor;
    m_cursor = (m_cursor + 1) % size();
}

int64_t TimingRing::getMean() const {
    return m_samples.empty() ? 0 : m_sum / size();
}

int64_t TimingRing::getSample(int i) const {
    // m_cursor is the next slot to overwrite, which holds the oldest sample, so i counts forward
    // from it.
    return m_samples[(m_cursor + i) % size()];
}

} // namespace engine
