// A test engine with the numbers the debug HUD reads: an average frame rate that tests set, and eleven
// timing rings of 60 samples that tests fill.
#pragma once

#include "engine/TimingRing.h"
#include "tests/support/TestEngine.h"

#include <array>

namespace gametest {

class DebugTestEngine : public testsupport::TestEngine {
public:
    DebugTestEngine() {
        for (engine::TimingRing& ring : rings) {
            ring.reset(60);
        }
    }

    float getAverageFps() override { return averageFps; }
    engine::TimingRing* getTimingRing(int index) override {
        return index >= 0 && index < static_cast<int>(rings.size()) ? &rings[static_cast<size_t>(index)] : nullptr;
    }
    void setLogging(bool on) override { logging = on; }

    float averageFps = 0.0f;
    std::array<engine::TimingRing, 11> rings;
    bool logging = false;
};

} // namespace gametest
