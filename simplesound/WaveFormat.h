// simplesounddx::WaveFormat: the PCM format of a sound, field for field as the buffers describe it.
#pragma once

#include <cstdint>

namespace simplesounddx {

inline constexpr uint16_t kWaveFormatPcm = 1;

struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0; // blockAlign x samplesPerSec
    uint16_t blockAlign = 0;     // channels x 2
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;

    // 16-bit PCM of the given channels and rate.
    static WaveFormat pcm16(int channels, int samplesPerSec) {
        WaveFormat format;
        format.formatTag = kWaveFormatPcm;
        format.channels = static_cast<uint16_t>(channels);
        format.samplesPerSec = static_cast<uint32_t>(samplesPerSec);
        format.blockAlign = static_cast<uint16_t>(channels * 16 / 8);
        format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;
        format.bitsPerSample = 16;
        return format;
    }
};

} // namespace simplesounddx
