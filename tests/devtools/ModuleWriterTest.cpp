// The tracker-module writer: note periods as trackers play them, the layout's size, and values it refuses.
#include "devtools/support/ModuleWriter.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(ModuleWriterTest, PeriodsAreTheTrackersOwn) {
    const int expected[][2] = {{0, 856}, {2, 762}, {4, 678}, {11, 453}, {12, 428}, {24, 214}, {35, 113}};
    for (const auto& [semitone, period] : expected) {
        EXPECT_EQ(devtools::modulePeriod(semitone), period) << semitone;
    }
    EXPECT_THROW(devtools::modulePeriod(36), std::invalid_argument);
}

TEST(ModuleWriterTest, TheLayoutHoldsTheReachedPatternsAndTheSamples) {
    devtools::Module module;
    module.samples.push_back({"s", std::vector<std::int8_t>(64, 1), 64, 0, 0, 0});
    module.patterns.resize(3);
    module.order = {1, 0};
    // Header 1084 bytes, then the two patterns the order reaches, then the sample.
    EXPECT_EQ(devtools::writeModule(module).size(), 1084u + 2 * 1024 + 64);
    module.order = {3};
    EXPECT_THROW(devtools::writeModule(module), std::invalid_argument);
    module.order = {0};
    module.samples[0].data.resize(63);
    EXPECT_THROW(devtools::writeModule(module), std::invalid_argument);
}

} // namespace
