// Writes four-channel tracker modules (the "M.K." layout): the test fixtures of the music player and the
// modules the content build composes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace devtools {

// A sample of signed 8-bit sound, at most 131,070 bytes; a loop of length 0 plays once.
struct ModuleSample {
    std::string name;
    std::vector<std::int8_t> data;
    int volume = 64;   // 0..64
    int finetune = 0;  // -8..7
    std::size_t loopStart = 0;
    std::size_t loopLength = 0;
};

// One note slot: sample 1..31 (0 keeps the channel's sample), an Amiga period (0 for no note) and an effect.
struct ModuleCell {
    int sample = 0;
    int period = 0;
    int effect = 0; // 0..15
    int param = 0;  // 0..255
};

constexpr int kModuleChannels = 4;
constexpr int kModuleRows = 64;
using ModulePattern = std::array<std::array<ModuleCell, kModuleChannels>, kModuleRows>;

struct Module {
    std::string title;
    std::vector<ModuleSample> samples;  // at most 31
    std::vector<ModulePattern> patterns;
    std::vector<int> order;              // 1..128 pattern indices
};

// The period of a semitone counted from C of the lowest octave (0 = C-1, 856) up to B-3 (35).
int modulePeriod(int semitone);

// The module's bytes; std::invalid_argument names the first value out of range.
std::vector<std::uint8_t> writeModule(const Module& module);

} // namespace devtools
