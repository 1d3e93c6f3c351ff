// The engine harness.
#include "tests/dxdriver/EngineImplFixture.h"

#include <fstream>
#include <sstream>

namespace dxdrivertest {

dxdriver::UtcTime sampleTime() {
    dxdriver::UtcTime time;
    time.year = 2024;
    time.month = 12;
    time.dayOfWeek = 2;
    time.day = 17;
    time.hour = 10;
    time.minute = 5;
    time.second = 30;
    time.milliseconds = 250;
    return time;
}

// Remembers whichever engine was published before this one, so the destructor can put it back.
EngineHarness::EngineHarness() : m_previous(engine::gEngine) {
    engine::gEngine = &engine;
    engine.setContentRoot(content.path());
    // Every time stamp the engine takes comes from sampleTime, so log text is the same on each
    // run.
    engine.setUtcSource(sampleTime);
    engine.setLogPath(logs.path() + "/", "/opt/games/quillamoor");
}

EngineHarness::~EngineHarness() {
    // Harnesses nest: each one restores only the engine it replaced.
    engine::gEngine = m_previous;
}

std::string EngineHarness::logText() const {
    return readFile(logs / "quillamoor.log");
}

} // namespace dxdrivertest
