// plat::AudioDevice: the sound output that voices are made on; everything it plays is mixed into one
// 44.1 kHz stereo 16-bit stream. The SDL device is the real one; FakeAudioDevice serves tests.
#pragma once

#include "plat/Voice.h"

#include <cstdint>
#include <memory>

namespace plat {

inline constexpr uint32_t kOutputRate = 44100;
inline constexpr int kOutputChannels = 2;
// The largest buffer a voice may hold: far more than any sound of the game, small enough that a damaged
// size never reaches the allocator.
inline constexpr uint32_t kMaxVoiceBytes = 1u << 30;

// True for a format and size that a voice can be made with: 1 or 2 channels, a rate the frequency
// control can express, and 1 to kMaxVoiceBytes bytes in whole frames.
bool isPlayableVoice(const VoiceFormat& format, uint32_t bytes);

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // A new stopped voice, silent (all zero), at full volume, centred and at the format's own rate;
    // null when isPlayableVoice refuses. Voices may outlive the device; they then never play.
    // Without frequency control setFrequency always refuses, as a buffer made without it does.
    virtual std::unique_ptr<Voice> createVoice(const VoiceFormat& format, uint32_t bytes, bool frequencyControl) = 0;

    // Output frames mixed since the device opened: the clock of what has been played.
    virtual uint64_t getRenderedFrames() const = 0;
};

} // namespace plat
