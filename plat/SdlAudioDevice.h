// plat::SdlAudioDevice: the audio device on SDL's default output, 44.1 kHz stereo 16-bit, whose callback runs the
// software mixer (resting while nothing is audible). Without a usable output it does not open; the game runs silent.
#pragma once

#include "plat/AudioDevice.h"
#include "plat/Mixer.h"

#include <functional>
#include <memory>
#include <string>

namespace plat {

class SdlAudioDevice final : public AudioDevice {
public:
    // What the audio callback works with, made by open.
    struct Feed;

    // Opens and starts the default output. Null, with the reason in error, when SDL has no audio driver
    // or the device refuses the format; nothing is left open then. beforeEachBuffer, when given, runs on the
    // audio thread before each buffer is mixed: a test paces the device's clock with it. It must return once the
    // device is closing, or the close waits for it.
    static std::unique_ptr<SdlAudioDevice> open(std::string& error, std::function<void()> beforeEachBuffer = {});

    // Made by open from a device it has opened and started; the destructor closes it.
    SdlAudioDevice(std::unique_ptr<Feed> feed, uint32_t deviceId);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    std::unique_ptr<Voice> createVoice(const VoiceFormat& format, uint32_t bytes, bool frequencyControl) override;
    uint64_t getRenderedFrames() const override;
    // True while nothing audible plays and the audio thread rests, not woken by the device.
    bool isResting() const;

private:
    std::unique_ptr<Feed> m_feed;
    uint32_t m_deviceId;
};

} // namespace plat
