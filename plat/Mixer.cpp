// The mixer: fixed-point cursors, linear interpolation, decibel gains and saturation.
#include "plat/Mixer.h"

#include "plat/AudioDevice.h"
#include "plat/MonotonicTickClock.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE__) && defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace plat {

namespace {

// Frames mixed per pass, so the sums fit a small array on the stack.
constexpr size_t kChunkFrames = 512;
// Voices whose gains are worked out once per render rather than once per pass; any beyond
// this count pay the powers again on each pass.
constexpr size_t kCachedGains = 32;

__extension__ using Uint128 = unsigned __int128;

// The largest magnitude an interpolated 16-bit sample can have.
constexpr float kFullScale = 32768.0f;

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

// std::lrint narrowed to 32 bits, without the library call it costs when errno may be set:
// the conversion instruction rounds in the current mode exactly as lrint does.
inline int32_t roundToInt(float value) {
#if defined(__SSE__) && defined(__x86_64__)
    return static_cast<int32_t>(_mm_cvtss_si64(_mm_set_ss(value)));
#else
    return static_cast<int32_t>(std::lrint(value));
#endif
}

// The per-frame loop for one channel layout: kChannels 1 or 2 fixes the stride so the compiler
// drops the layout test, 0 takes the stride from the voice (such a voice feeds both sides
// from its first channel). The cursor lives in a register until the pass ends.
template <int kChannels>
void mixFrames(Mixer::VoiceState& voice, Gains gains, int32_t* sums, size_t frames) {
    const uint32_t length = voice.frames();
    const uint64_t end = static_cast<uint64_t>(length) << 32;
    const uint64_t step = (static_cast<uint64_t>(voice.frequency) << 32) / kOutputRate;
    const size_t stride = kChannels != 0 ? kChannels : static_cast<size_t>(voice.channels);
    const bool looping = voice.looping;
    const int16_t* samples = voice.samples.data();
    uint64_t position = voice.position;
    for (size_t i = 0; i < frames; ++i) {
        const uint32_t index = static_cast<uint32_t>(position >> 32);
        const float fraction = static_cast<float>(position & 0xffffffffu) * (1.0f / 4294967296.0f);
        const uint32_t next = index + 1 < length ? index + 1 : (looping ? 0 : index);
        const int16_t* a = samples + index * stride;
        const int16_t* b = samples + next * stride;
        const float left = a[0] + (b[0] - a[0]) * fraction;
        const float right = kChannels == 2 ? a[1] + (b[1] - a[1]) * fraction : left;
        sums[2 * i] += roundToInt(left * gains.left);
        sums[2 * i + 1] += roundToInt(right * gains.right);
        position += step;
        if (position >= end) {
            if (!looping) {
                voice.playing = false;
                voice.position = 0;
                return;
            }
            position %= end;
        }
    }
    voice.position = position;
}

// Adds up to frames frames of voice into sums (stereo pairs); stops the voice at its end.
void mixVoice(Mixer::VoiceState& voice, Gains gains, int32_t* sums, size_t frames) {
    if (!voice.playing || voice.frames() == 0) {
        return;
    }
    switch (voice.channels) {
    case 1:
        mixFrames<1>(voice, gains, sums, frames);
        break;
    case 2:
        mixFrames<2>(voice, gains, sums, frames);
        break;
    default:
        mixFrames<0>(voice, gains, sums, frames);
        break;
    }
}

} // namespace

void Mixer::render(std::span<VoiceState* const> voices, std::span<int16_t> out) {
    const size_t totalFrames = out.size() / kOutputChannels;
    Gains cached[kCachedGains] = {};
    for (size_t done = 0; done < totalFrames; done += kChunkFrames) {
        const size_t frames = std::min(kChunkFrames, totalFrames - done);
        int32_t sums[kChunkFrames * kOutputChannels] = {};
        for (size_t v = 0; v < voices.size(); ++v) {
            VoiceState& voice = *voices[v];
            if (!voice.playing) {
                continue;
            }
            if (v >= kCachedGains) {
                mixVoice(voice, gainsOf(voice), sums, frames);
                continue;
            }
            if (done == 0) {
                cached[v] = gainsOf(voice);
            }
            mixVoice(voice, cached[v], sums, frames);
        }
        int16_t* target = out.data() + done * kOutputChannels;
        for (size_t i = 0; i < frames * kOutputChannels; ++i) {
            target[i] = static_cast<int16_t>(std::clamp<int32_t>(sums[i], INT16_MIN, INT16_MAX));
        }
    }
}

bool Mixer::isAudible(const VoiceState& voice) {
    if (!voice.playing || voice.frames() == 0) {
        return false;
    }
    // Rounded to the nearest with ties to even, exactly half a step still gives 0.
    const Gains gains = gainsOf(voice);
    return std::max(gains.left, gains.right) * kFullScale > 0.5f;
}

void Mixer::advance(VoiceState& voice, uint64_t frames) {
    if (!voice.playing || voice.frames() == 0 || frames == 0) {
        return;
    }
    // The same fixed-point steps as mixing, summed at once: hours of them need more than 64 bits.
    const uint64_t end = static_cast<uint64_t>(voice.frames()) << 32;
    const uint64_t step = (static_cast<uint64_t>(voice.frequency) << 32) / kOutputRate;
    const Uint128 target = Uint128{voice.position} + Uint128{step} * frames;
    if (target < end) {
        voice.position = static_cast<uint64_t>(target);
    } else if (voice.looping) {
        voice.position = static_cast<uint64_t>(target % end);
    } else {
        voice.playing = false;
        voice.position = 0;
    }
}

Mixer::Mixer() : Mixer(std::make_shared<MonotonicTickClock>()) {}

Mixer::Mixer(std::shared_ptr<TickClock> clock) : m_clock(std::move(clock)) {}

Mixer::~Mixer() = default;

Mixer::Access::Access(Mixer& mixer) : m_mixer(mixer), m_lock(mixer.m_mutex) {
    m_mixer.catchUp();
}

Mixer::Access::~Access() {
    // The voices were brought up to the clock when the access began, and the change counts from then: moving
    // them on again here would start a sound just played a frame or so late.
    if (m_mayBeHeard && m_mixer.m_resting && m_mixer.anyAudible()) {
        m_mixer.m_resting = false;
        m_lock.unlock();
        m_mixer.m_wake.notify_all();
    }
}

void Mixer::addVoice(VoiceState* voice) {
    Access access(*this);
    m_voices.push_back(voice);
}

void Mixer::removeVoice(VoiceState* voice) {
    Access access(*this);
    std::erase(m_voices, voice);
}

bool Mixer::anyAudible() const {
    return std::any_of(m_voices.begin(), m_voices.end(), [](const VoiceState* voice) { return isAudible(*voice); });
}

void Mixer::catchUp() {
    if (!m_resting) {
        return;
    }
    const uint64_t now = m_clock->now();
    const uint64_t ticks = now > m_restStart ? now - m_restStart : 0;
    const auto target = static_cast<uint64_t>(Uint128{ticks} * kOutputRate / kTicksPerSecond);
    if (target <= m_restFrames) {
        return;
    }
    const uint64_t frames = target - m_restFrames;
    for (VoiceState* voice : m_voices) {
        advance(*voice, frames);
    }
    m_restFrames = target;
    m_renderedFrames += frames;
}

void Mixer::renderOutput(std::span<int16_t> out) noexcept {
    std::lock_guard lock(m_mutex);
    render(m_voices, out);
    m_renderedFrames += out.size() / kOutputChannels;
}

void Mixer::renderLive(std::span<int16_t> out) noexcept {
    std::unique_lock lock(m_mutex);
    if (!m_closed && !anyAudible()) {
        m_resting = true;
        m_restStart = m_clock->now();
        m_restFrames = 0;
        // Woken by a change that is heard (the waker ends the rest) or by close.
        m_wake.wait(lock, [this] { return !m_resting || m_closed; });
        if (m_resting) { // closed
            catchUp();
            m_resting = false;
        }
    }
    render(m_voices, out);
    m_renderedFrames += out.size() / kOutputChannels;
}

uint64_t Mixer::getRenderedFrames() {
    Access access(*this);
    return m_renderedFrames;
}

bool Mixer::isResting() {
    std::lock_guard lock(m_mutex);
    return m_resting;
}

void Mixer::close() {
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_wake.notify_all();
}

} // namespace plat
