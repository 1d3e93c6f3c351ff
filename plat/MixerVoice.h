// plat::MixerVoice: a voice whose samples the software mixer plays. Locked ranges are staged in a copy,
// so the audio callback never waits while the game decodes into a lock.
#pragma once

#include "plat/Mixer.h"
#include "plat/Voice.h"

#include <memory>
#include <vector>

namespace plat {

class MixerVoice final : public Voice {
public:
    // The caller has checked the format and size (isPlayableVoice). The voice keeps the mixer alive.
    MixerVoice(std::shared_ptr<Mixer> mixer, const VoiceFormat& format, uint32_t bytes, bool frequencyControl);
    ~MixerVoice() override;
    MixerVoice(const MixerVoice&) = delete;
    MixerVoice& operator=(const MixerVoice&) = delete;

    const VoiceFormat& getFormat() const override { return m_format; }
    uint32_t getSize() const override { return m_size; }
    bool lock(uint32_t offset, uint32_t bytes, VoiceLock& locked) override;
    void unlock(const VoiceLock& locked) override;
    void play(bool looping) override;
    void stop() override;
    bool isPlaying() const override;
    uint32_t getCurrentPosition() const override;
    bool setCurrentPosition(uint32_t offset) override;
    bool setVolume(int32_t hundredthsOfDb) override;
    int32_t getVolume() const override;
    bool setPan(int32_t pan) override;
    int32_t getPan() const override;
    bool setFrequency(uint32_t samplesPerSecond) override;
    uint32_t getFrequency() const override;

private:
    std::shared_ptr<Mixer> m_mixer;
    VoiceFormat m_format;
    uint32_t m_size;
    bool m_frequencyControl;
    Mixer::VoiceState m_state; // guarded by the mixer's mutex
    // The locked range and its staged bytes; touched by the game thread only.
    std::vector<uint8_t> m_staging;
    uint32_t m_lockOffset = 0;
    bool m_locked = false;
};

} // namespace plat
