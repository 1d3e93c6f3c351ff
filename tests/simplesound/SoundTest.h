// The sound tests' fixture: a sound system on a fake audio device, tones encoded as Ogg Vorbis, and a
// listener that records what it hears.
#pragma once

#include "plat/FakeAudioDevice.h"
#include "simplesound/SimpleSoundDX.h"
#include "simplesound/SoundHandle.h"
#include "simplesound/SoundHandleListener.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace soundtest {

// Mono tones at this rate keep the fixtures small: 16000 bytes a second, a ring of 32000.
inline constexpr int kRate = 8000;
inline constexpr int kBytesPerSecond = kRate * 2;

class RecordingListener : public simplesound::SoundHandleListener {
public:
    void onLooped(simplesound::SoundHandle*) override { ++looped; }
    void onStopped(simplesound::SoundHandle* handle) override {
        ++stopped;
        if (releaseOnStop) {
            handle->release();
        }
    }

    int looped = 0;
    int stopped = 0;
    bool releaseOnStop = false;
};

// An Ogg Vorbis tone of the given length in frames.
std::string oggTone(int frames, int rate = kRate, int channels = 1, double frequency = 440.0);
// The PCM bytes the decoder makes of ogg: what a ring must hold.
std::vector<uint8_t> decodePcm(const std::string& ogg);
// Loads bytes as a sound through an adapter on a memory stream, holding the adapter's count for the call
// as the engine does.
bool loadBytes(simplesound::SimpleSound& sound, const char* name, const std::string& bytes, bool streaming);

class SoundTest : public testing::Test {
protected:
    SoundTest();
    ~SoundTest() override;

    // A handle and the fake voice made for it (null when no voice was made).
    struct Opened {
        simplesound::SoundHandle* handle = nullptr;
        plat::FakeVoice* voice = nullptr;
    };
    Opened open(const char* name, int flags = 1, int group = 0);

    // Moves the voice's cursor to offset (in bytes) and runs one update of ms milliseconds.
    void playTo(plat::FakeVoice* voice, uint32_t offset, int ms = 0);

    testsupport::TestEngine m_engine;
    std::shared_ptr<plat::FakeAudioDevice> m_device = std::make_shared<plat::FakeAudioDevice>();
    simplesounddx::SimpleSoundDX* m_sound = nullptr;
};

} // namespace soundtest
