// The mixer: fixed-point cursors, linear interpolation, decibel gains and saturation.
#include "plat/Mixer.h"

#include "plat/AudioDevice.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

// Frames mixed per pass, so the sums fit a small array on the stack.
constexpr size_t kChunkFrames = 512;

struct Gains {
    float left;
    float right;
};

Gains gainsOf(const Mixer::VoiceState& voice) {
    const double amplitude = std::pow(10.0, voice.volume / 2000.0);
    double left = amplitude;
    double right = amplitude;
    if (voice.pan > 0) {
        left *= std::pow(10.0, -voice.pan / 2000.0);
    } else if (voice.pan < 0) {
        right *= std::pow(10.0, voice.pan / 2000.0);
    }
    return {static_cast<float>(left), static_cast<float>(right)};
}

// Adds up to frames frames of voice into sums (stereo pairs); stops the voice at its end.
void mixVoice(Mixer::VoiceState& voice, int32_t* sums, size_t frames) {
    const uint32_t length = voice.frames();
    if (!voice.playing || length == 0) {
        return;
    }
    const Gains gains = gainsOf(voice);
    const uint64_t end = static_cast<uint64_t>(length) << 32;
    const uint64_t step = (static_cast<uint64_t>(voice.frequency) << 32) / kOutputRate;
    const int channels = voice.channels;
    const int16_t* samples = voice.samples.data();
    for (size_t i = 0; i < frames; ++i) {
        const uint32_t index = static_cast<uint32_t>(voice.position >> 32);
        const float fraction = static_cast<float>(voice.position & 0xffffffffu) * (1.0f / 4294967296.0f);
        const uint32_t next = index + 1 < length ? index + 1 : (voice.looping ? 0 : index);
        const int16_t* a = samples + static_cast<size_t>(index) * channels;
        const int16_t* b = samples + static_cast<size_t>(next) * channels;
        const float left = a[0] + (b[0] - a[0]) * fraction;
        const float right = channels == 2 ? a[1] + (b[1] - a[1]) * fraction : left;
        sums[2 * i] += static_cast<int32_t>(std::lrint(left * gains.left));
        sums[2 * i + 1] += static_cast<int32_t>(std::lrint(right * gains.right));
        voice.position += step;
        if (voice.position >= end) {
            if (!voice.looping) {
                voice.playing = false;
                voice.position = 0;
                return;
            }
            voice.position %= end;
        }
    }
}

} // namespace

void Mixer::render(std::span<VoiceState* const> voices, std::span<int16_t> out) {
    const size_t totalFrames = out.size() / kOutputChannels;
    for (size_t done = 0; done < totalFrames; done += kChunkFrames) {
        const size_t frames = std::min(kChunkFrames, totalFrames - done);
        int32_t sums[kChunkFrames * kOutputChannels] = {};
        for (VoiceState* voice : voices) {
            mixVoice(*voice, sums, frames);
        }
        int16_t* target = out.data() + done * kOutputChannels;
        for (size_t i = 0; i < frames * kOutputChannels; ++i) {
            target[i] = static_cast<int16_t>(std::clamp<int32_t>(sums[i], INT16_MIN, INT16_MAX));
        }
    }
}

void Mixer::addVoice(VoiceState* voice) {
    std::lock_guard lock(m_mutex);
    m_voices.push_back(voice);
}

void Mixer::removeVoice(VoiceState* voice) {
    std::lock_guard lock(m_mutex);
    std::erase(m_voices, voice);
}

void Mixer::renderOutput(std::span<int16_t> out) noexcept {
    std::lock_guard lock(m_mutex);
    render(m_voices, out);
    m_renderedFrames += out.size() / kOutputChannels;
}

uint64_t Mixer::getRenderedFrames() const {
    std::lock_guard lock(m_mutex);
    return m_renderedFrames;
}

} // namespace plat
