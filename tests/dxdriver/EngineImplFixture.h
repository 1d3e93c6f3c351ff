// One dxdriver::EngineImpl published as the engine while it lives, with temporary folders for the data home,
// the runtime folder, the content root and the log, a fixed UTC clock, and the log readable by the test.
#pragma once

#include "dxdriver/EngineImpl.h"
#include "dxdriver/UtcTime.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace dxdrivertest {

// Tuesday, 17 December 2024, 10:05:30.250 UTC.
dxdriver::UtcTime sampleTime();

class EngineHarness {
public:
    // The log goes to logs/quillamoor.log.
    EngineHarness();
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    // The log file's whole text, or the empty text when there is none.
    std::string logText() const;

    testsupport::TempFolder home;
    testsupport::TempFolder content;
    testsupport::TempFolder logs;
    testsupport::ScopedEnv dataHome{"XDG_DATA_HOME", home / "data"};
    testsupport::ScopedEnv runtime{"XDG_RUNTIME_DIR", home / "run"};
    dxdriver::EngineImpl engine;

private:
    engine::Engine* m_previous;
};

class EngineImplFixture : public testing::Test, public EngineHarness {};

using testsupport::readFile;

} // namespace dxdrivertest
