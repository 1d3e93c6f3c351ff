// The music tests' module, written with the content build's module writer.
#include "tests/support/TestModule.h"

#include "devtools/support/ModuleWriter.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace testsupport {

std::string sineModule() {
    devtools::ModuleSample sine;
    sine.name = "sine";
    for (int i = 0; i < 256; ++i) {
        // Each sample is 100 * sin(2 * pi * i / 32) rounded, so the 256 samples hold eight whole
        // cycles within -100..100; i = 8 gives 100.
        sine.data.push_back(static_cast<std::int8_t>(std::lround(100.0 * std::sin(i * 2.0 * std::numbers::pi / 32.0))));
    }
    sine.loopLength = sine.data.size();
    devtools::Module module;
    module.title = "sine test";
    module.samples = {sine};
    module.patterns.resize(2);
    module.patterns[0][0][0] = {0, 0, 0xF, 3};
    module.patterns[1][0][0] = {1, devtools::modulePeriod(24), 0xF, 3};
    // Pattern 0 plays first, then pattern 1, each once.
    module.order = {0, 1};
    const std::vector<std::uint8_t> bytes = devtools::writeModule(module);
    // The writer's bytes are returned unchanged as a string.
    return std::string(bytes.begin(), bytes.end());
}

} // namespace testsupport
