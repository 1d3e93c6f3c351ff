// The "M.K." module layout: a 20-byte title, 31 sample headers, the order list, the signature, then
// 64 rows of four 4-byte cells per pattern and the sample bytes.
#include "devtools/support/ModuleWriter.h"

#include <algorithm>
#include <stdexcept>

namespace devtools {

namespace {

constexpr std::size_t kMaxSamples = 31;
constexpr std::size_t kMaxSampleBytes = 0xFFFF * 2;
constexpr std::size_t kMaxOrders = 128;

void require(bool ok, const std::string& what) {
    if (!ok) {
        throw std::invalid_argument("module: " + what);
    }
}

void putText(std::vector<std::uint8_t>& out, const std::string& text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
}

void putWord(std::vector<std::uint8_t>& out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void putSampleHeader(std::vector<std::uint8_t>& out, const ModuleSample* sample) {
    if (sample == nullptr) {
        putText(out, "", 22);
        putWord(out, 0);
        out.push_back(0);
        out.push_back(0);
        putWord(out, 0);
        putWord(out, 1);
        return;
    }
    const std::string& name = sample->name;
    require(sample->data.size() <= kMaxSampleBytes && sample->data.size() % 2 == 0,
            "sample \"" + name + "\" must be an even size up to 131070 bytes");
    require(sample->volume >= 0 && sample->volume <= 64, "sample \"" + name + "\" volume out of 0..64");
    require(sample->finetune >= -8 && sample->finetune <= 7, "sample \"" + name + "\" finetune out of -8..7");
    require(sample->loopStart % 2 == 0 && sample->loopLength % 2 == 0 &&
                sample->loopStart + sample->loopLength <= sample->data.size(),
            "sample \"" + name + "\" loop must be even and inside the sample");
    putText(out, name, 22);
    putWord(out, sample->data.size() / 2);
    out.push_back(static_cast<std::uint8_t>(sample->finetune & 0x0F));
    out.push_back(static_cast<std::uint8_t>(sample->volume));
    // Without a loop the header must say start 0, length one word: players repeat that word once the
    // sample has ended, so a stray start would replay sound from the middle of the sample.
    putWord(out, sample->loopLength == 0 ? 0 : sample->loopStart / 2);
    putWord(out, sample->loopLength == 0 ? 1 : sample->loopLength / 2);
}

void putCell(std::vector<std::uint8_t>& out, const ModuleCell& cell) {
    require(cell.sample >= 0 && cell.sample <= 31, "cell sample out of 0..31");
    require(cell.period >= 0 && cell.period <= 0xFFF, "cell period out of 0..4095");
    require(cell.effect >= 0 && cell.effect <= 15 && cell.param >= 0 && cell.param <= 255,
            "cell effect out of range");
    out.push_back(static_cast<std::uint8_t>((cell.sample & 0xF0) | (cell.period >> 8)));
    out.push_back(static_cast<std::uint8_t>(cell.period & 0xFF));
    out.push_back(static_cast<std::uint8_t>(((cell.sample & 0x0F) << 4) | cell.effect));
    out.push_back(static_cast<std::uint8_t>(cell.param));
}

} // namespace

int modulePeriod(int semitone) {
    // The periods every tracker plays these notes at; computing them from 856 / 2^(n/12) misses half of
    // them by one, which players that match periods exactly take as a detuned note.
    static constexpr int kPeriods[36] = {
        856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
        302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,
    };
    require(semitone >= 0 && semitone <= 35, "semitone out of 0..35");
    return kPeriods[semitone];
}

std::vector<std::uint8_t> writeModule(const Module& module) {
    require(module.samples.size() <= kMaxSamples, "at most 31 samples");
    require(!module.order.empty() && module.order.size() <= kMaxOrders, "the order list holds 1 to 128 entries");
    for (int index : module.order) {
        require(index >= 0 && static_cast<std::size_t>(index) < module.patterns.size(),
                "order names a pattern that does not exist");
    }
    std::vector<std::uint8_t> out;
    putText(out, module.title, 20);
    for (std::size_t i = 0; i < kMaxSamples; ++i) {
        putSampleHeader(out, i < module.samples.size() ? &module.samples[i] : nullptr);
    }
    out.push_back(static_cast<std::uint8_t>(module.order.size()));
    out.push_back(127);
    for (std::size_t i = 0; i < kMaxOrders; ++i) {
        out.push_back(i < module.order.size() ? static_cast<std::uint8_t>(module.order[i]) : 0);
    }
    putText(out, "M.K.", 4);
    // Only the patterns the order list reaches are stored; a reader counts them from the highest index.
    const int stored = *std::max_element(module.order.begin(), module.order.end()) + 1;
    for (int p = 0; p < stored; ++p) {
        for (const auto& row : module.patterns[static_cast<std::size_t>(p)]) {
            for (const ModuleCell& cell : row) {
                putCell(out, cell);
            }
        }
    }
    for (const ModuleSample& sample : module.samples) {
        for (std::int8_t value : sample.data) {
            out.push_back(static_cast<std::uint8_t>(value));
        }
    }
    return out;
}

} // namespace devtools
