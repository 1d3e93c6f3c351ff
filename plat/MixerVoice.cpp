// The mixer's voice: every look at its state and every change happens through the mixer's Access.
#include "plat/MixerVoice.h"

#include "plat/AudioDevice.h"

#include <algorithm>
#include <cstring>

namespace plat {

MixerVoice::MixerVoice(std::shared_ptr<Mixer> mixer, const VoiceFormat& format, uint32_t bytes, bool frequencyControl)
    : m_mixer(std::move(mixer)), m_format(format), m_size(bytes), m_frequencyControl(frequencyControl) {
    // The buffer holds 16-bit samples, so it gets bytes / 2 of them, all starting silent.
    m_state.samples.assign(bytes / 2, 0);
    m_state.channels = format.channels;
    m_state.frequency = format.sampleRate;
    // The mixer keeps this raw pointer to m_state, so the destructor must remove it before m_state
    // is destroyed.
    m_mixer->addVoice(&m_state);
}

MixerVoice::~MixerVoice() {
    m_mixer->removeVoice(&m_state);
}

bool MixerVoice::lock(uint32_t offset, uint32_t bytes, VoiceLock& locked) {
    // Refuses a second lock while one is open, an offset at or past the end, an empty range, or a
    // range longer than the whole buffer.
    if (m_locked || offset >= m_size || bytes == 0 || bytes > m_size) {
        return false;
    }
    // A range that runs past the end wraps to the start. For example, with m_size 1000, offset 900
    // and bytes 300, first is 100 and the other 200 bytes come from offset 0.
    const uint32_t first = std::min(bytes, m_size - offset);
    m_staging.resize(bytes);
    {
        Mixer::Access access(*m_mixer);
        const auto* samples = reinterpret_cast<const uint8_t*>(m_state.samples.data());
        // The staging copy starts as the current samples, so bytes the caller leaves alone go back
        // unchanged on unlock.
        std::memcpy(m_staging.data(), samples + offset, first);
        std::memcpy(m_staging.data() + first, samples, bytes - first);
    }
    // The second part is null when the range does not wrap.
    locked = {m_staging.data(), first, bytes > first ? m_staging.data() + first : nullptr, bytes - first};
    m_lockOffset = offset;
    m_locked = true;
    return true;
}

void MixerVoice::unlock(const VoiceLock& locked) {
    // A lock whose first part is not this voice's staging buffer is ignored.
    if (!m_locked || locked.part1 != m_staging.data()) {
        return;
    }
    m_locked = false;
    Mixer::Access access(*m_mixer);
    auto* samples = reinterpret_cast<uint8_t*>(m_state.samples.data());
    std::memcpy(samples + m_lockOffset, locked.part1, locked.bytes1);
    if (locked.bytes2 > 0) {
        std::memcpy(samples, locked.part2, locked.bytes2);
    }
}

void MixerVoice::play(bool looping) {
    Mixer::Access access(*m_mixer);
    m_state.playing = true;
    m_state.looping = looping;
    // This lets the Access destructor wake a resting output once the voice is audible.
    access.mayBeHeard();
}

void MixerVoice::stop() {
    Mixer::Access access(*m_mixer);
    m_state.playing = false;
}

bool MixerVoice::isPlaying() const {
    Mixer::Access access(*m_mixer);
    return m_state.playing;
}

uint32_t MixerVoice::getCurrentPosition() const {
    Mixer::Access access(*m_mixer);
    // Only the whole frame counts: a cursor at 10.5 frames with blockAlign 4 reads as byte 40.
    return static_cast<uint32_t>(m_state.position >> 32) * m_format.blockAlign();
}

bool MixerVoice::setCurrentPosition(uint32_t offset) {
    if (offset >= m_size) {
        return false;
    }
    Mixer::Access access(*m_mixer);
    // Rounds down to a whole frame and clears the fraction, so offset 41 with blockAlign 4 puts
    // the cursor at frame 10.
    m_state.position = static_cast<uint64_t>(offset / m_format.blockAlign()) << 32;
    return true;
}

bool MixerVoice::setVolume(int32_t hundredthsOfDb) {
    if (hundredthsOfDb < kVolumeMin || hundredthsOfDb > kVolumeMax) {
        return false;
    }
    Mixer::Access access(*m_mixer);
    m_state.volume = hundredthsOfDb;
    access.mayBeHeard();
    return true;
}

int32_t MixerVoice::getVolume() const {
    Mixer::Access access(*m_mixer);
    return m_state.volume;
}

bool MixerVoice::setPan(int32_t pan) {
    if (pan < kPanLeft || pan > kPanRight) {
        return false;
    }
    Mixer::Access access(*m_mixer);
    // This is not marked mayBeHeard, because pan only lowers one side and leaves the louder side's
    // gain, which isAudible checks, unchanged.
    m_state.pan = pan;
    return true;
}

int32_t MixerVoice::getPan() const {
    Mixer::Access access(*m_mixer);
    return m_state.pan;
}

bool MixerVoice::setFrequency(uint32_t samplesPerSecond) {
    if (!m_frequencyControl || samplesPerSecond < kFrequencyMin || samplesPerSecond > kFrequencyMax) {
        return false;
    }
    Mixer::Access access(*m_mixer);
    m_state.frequency = samplesPerSecond;
    return true;
}

uint32_t MixerVoice::getFrequency() const {
    Mixer::Access access(*m_mixer);
    return m_state.frequency;
}

} // namespace plat
