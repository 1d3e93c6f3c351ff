// An audio device for tests: its voices play nothing and their cursors move only when the test moves them,
// so code that drives buffers can be checked step by step without a sound card.
#pragma once

#include "plat/AudioDevice.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

class FakeAudioDevice;

class FakeVoice final : public Voice {
public:
    FakeVoice(FakeAudioDevice& device, const VoiceFormat& format, uint32_t bytes, bool frequencyControl);
    ~FakeVoice() override;
    FakeVoice(const FakeVoice&) = delete;
    FakeVoice& operator=(const FakeVoice&) = delete;

    const VoiceFormat& getFormat() const override { return m_format; }
    uint32_t getSize() const override { return static_cast<uint32_t>(bytes.size()); }
    bool lock(uint32_t offset, uint32_t count, VoiceLock& locked) override;
    void unlock(const VoiceLock& locked) override;
    void play(bool loop) override;
    void stop() override { playing = false; }
    bool isPlaying() const override { return playing; }
    uint32_t getCurrentPosition() const override { return cursor; }
    bool setCurrentPosition(uint32_t offset) override;
    bool setVolume(int32_t hundredthsOfDb) override;
    int32_t getVolume() const override { return volume; }
    bool setPan(int32_t value) override;
    int32_t getPan() const override { return pan; }
    bool setFrequency(uint32_t samplesPerSecond) override;
    uint32_t getFrequency() const override { return frequency; }

    // Moves the cursor on by count bytes as playing would: a looping voice wraps, a one-shot voice that
    // reaches its end stops with the cursor at 0. Does nothing while stopped.
    void advance(uint32_t count);

    // The state, open to the test.
    std::vector<uint8_t> bytes;
    uint32_t cursor = 0;
    bool playing = false;
    bool looping = false;
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t frequency;
    bool locked = false;
    // Every value given to setVolume, accepted or not.
    std::vector<int32_t> volumeCalls;

private:
    friend class FakeAudioDevice;

    FakeAudioDevice* m_device; // null once the device is gone: voices may outlive it
    VoiceFormat m_format;
    bool m_frequencyControl;
};

class FakeAudioDevice final : public AudioDevice {
public:
    FakeAudioDevice() = default;
    ~FakeAudioDevice() override;
    FakeAudioDevice(const FakeAudioDevice&) = delete;
    FakeAudioDevice& operator=(const FakeAudioDevice&) = delete;

    std::unique_ptr<Voice> createVoice(const VoiceFormat& format, uint32_t bytes, bool frequencyControl) override;
    uint64_t getRenderedFrames() const override { return renderedFrames; }

    // The voices alive now, oldest first.
    std::vector<FakeVoice*> voices;
    uint64_t renderedFrames = 0;
    // Makes createVoice refuse, as a device out of buffers would.
    bool refuseVoices = false;
};

} // namespace plat
