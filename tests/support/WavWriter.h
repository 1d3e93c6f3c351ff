// WAVE fixtures for the sound tests: PCM samples written as a RIFF WAVE file, 16-bit as given or 8-bit from their
// high bytes, with a "LIST" chunk of odd size before the sound so that readers must skip it and its pad byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

inline std::string writeWave(const std::vector<int16_t>& samples, int channels, int rate, int bits = 16) {
    const auto word = [](std::string& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    std::string data;
    for (const int16_t sample : samples) {
        if (bits == 8) {
            data += static_cast<char>((sample >> 8) + 128);
        } else {
            word(data, static_cast<uint16_t>(sample), 2);
        }
    }
    const int block = channels * bits / 8;
    std::string out = "RIFF";
    word(out, static_cast<uint32_t>(4 + 24 + 8 + 6 + 8 + data.size()), 4);
    out += "WAVEfmt ";
    word(out, 16, 4);
    word(out, 1, 2);
    word(out, static_cast<uint32_t>(channels), 2);
    word(out, static_cast<uint32_t>(rate), 4);
    word(out, static_cast<uint32_t>(rate * block), 4);
    word(out, static_cast<uint32_t>(block), 2);
    word(out, static_cast<uint32_t>(bits), 2);
    out += "LIST";
    word(out, 5, 4);
    out += std::string("INFO", 4) + '!' + '\0';
    out += "data";
    word(out, static_cast<uint32_t>(data.size()), 4);
    return out + data;
}

} // namespace testsupport
