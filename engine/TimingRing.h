// A fixed ring of frame-time samples with a running sum, for the frame statistics.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class TimingRing {
public:
    // n samples, all 0; cursor and last on the first sample.
    void reset(int n);
    // Overwrites the oldest sample and keeps the sum.
    void push(int64_t value);

    int size() const { return static_cast<int>(m_samples.size()); }
    int64_t getSum() const { return m_sum; }
    // sum / n; 0 for an empty ring.
    int64_t getMean() const;
    // The i-th sample from the oldest (i = 0) to the newest (i = size() - 1).
    int64_t getSample(int i) const;
    int64_t getFullScale() const { return m_fullScale; }
    void setFullScale(int64_t scale) { m_fullScale = scale; }

private:
    std::vector<int64_t> m_samples;
    int m_cursor = 0;
    int m_last = 0;
    int64_t m_sum = 0;
    int64_t m_fullScale = 1;
};

} // namespace engine
