// The tools sound tests' fixture: an engine that loads sounds from its in-memory files through the sound
// system, on a fake audio device, with a short Ogg Vorbis tone as the one sound file.
#pragma once

#include "plat/FakeAudioDevice.h"
#include "simplesound/SimpleSoundDX.h"
#include "tests/support/TestEngine.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace toolstest {

// Loads through the same adapter as the real engine, and counts the attempts.
class SoundEngine : public testsupport::TestEngine {
public:
    bool loadSound(const std::string& soundName, const std::string& resourceName) override;
    std::atomic<int> loadCalls{0};
};

class SoundFixture : public testing::Test {
protected:
    // Adds "sfx/blip.ogg" and "sfx/pop.ogg" and starts the sound system on the fake device.
    SoundFixture();
    ~SoundFixture() override;

    // Starts (or restarts) the sound system; with noDevice the device cannot be opened.
    void startSound(bool noDevice = false);

    SoundEngine m_engine;
    std::shared_ptr<plat::FakeAudioDevice> m_device = std::make_shared<plat::FakeAudioDevice>();
    simplesounddx::SimpleSoundDX* m_sound = nullptr;
};

} // namespace toolstest
