// engine::WaveFx: the blit effect that ripples a picture row by row, each row shifted right by a
// sine table entry (in 1/256 pixel) that moves on with the effect's clock.
#pragma once

#include "engine/BltFx.h"

#include <cstdint>
#include <vector>

namespace engine {

class WaveFx : public BltFx {
public:
    // Bounds of what layouts may ask for.
    static constexpr int32_t kMaxTableSize = 1024;
    static constexpr float kMaxAmplitude = 1000.0f;

    // A table of 20 entries over one period of 2 seconds, with an amplitude of 5 pixels.
    WaveFx();

    // Advances the clock, kept within one period (the period itself included), and moves the
    // phase index with it. A period of 0 or less holds the phase at 0.
    void update(float dt) override;
    // Refills the table from the table size and the amplitude.
    void buildTable();

    // Clamped to 1 .. kMaxTableSize; the table follows at the next buildTable.
    void setTableSize(int32_t size);
    // Clamped to 0 .. kMaxAmplitude; the table follows at the next buildTable.
    void setAmplitude(float amplitude);
    void setPeriod(float period);

    int32_t getTableSize() const { return m_tableSize; }
    float getAmplitude() const { return m_amplitude; }
    float getPeriod() const { return m_period; }
    float getTime() const { return m_clock; }
    int32_t getTableLength() const { return static_cast<int32_t>(m_table.size()); }
    int32_t getPhaseIndex() const { return m_phase; }
    const int32_t* getTable() const { return m_table.data(); }

private:
    int32_t m_tableSize = 20;
    float m_amplitude = 5.0f;
    float m_period = 2.0f;
    float m_clock = 0.0f;
    int32_t m_phase = 0;
    std::vector<int32_t> m_table;
};

} // namespace engine
