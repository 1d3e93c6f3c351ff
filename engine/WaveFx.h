// engine::WaveFx: the blit effect that ripples a picture row by row, each row shifted right by a
// sine table entry (in 1/256 pixel) that moves on with the effect's clock.
#pragma once

#include "engine/BltFx.h"

#include <cstdint>
#include <vector>

namespace engine {

class WaveFx : public BltFx {
public:
    // A table of 20 entries over one period of 2 seconds, with an amplitude of 5 pixels.
    WaveFx();

    // Advances the clock, kept within one period, and moves the phase index with it.
    void update(float dt) override;

    int32_t getTableLength() const { return static_cast<int32_t>(m_table.size()); }
    int32_t getPhaseIndex() const { return m_phase; }
    const int32_t* getTable() const { return m_table.data(); }

private:
    std::vector<int32_t> m_table;
    float m_period = 2.0f;
    float m_clock = 0.0f;
    int32_t m_phase = 0;
};

} // namespace engine
