// Tests of the audio callback resting while nothing is heard: when a voice counts as audible, the voices moved
// on by the clock exactly as mixing would move them, a sound that is heard waking the callback, close letting
// it go, and SDL's dummy device resting and closing.
#include "plat/FakeTickClock.h"
#include "plat/Mixer.h"
#include "plat/MixerVoice.h"
#include "plat/SdlAudioDevice.h"
#include "tests/support/ScopedEnv.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using plat::Mixer;

// Waits for another thread to reach a state. The bound only turns a hang into a failure: nothing here
// depends on how fast that thread is.
bool eventually(const std::function<bool()>& reached) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (!reached()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

Mixer::VoiceState fullScale(int32_t volume, int32_t pan) {
    Mixer::VoiceState state;
    state.samples = {32767, -32768, 32767, -32768};
    state.volume = volume;
    state.pan = pan;
    state.playing = true;
    return state;
}

TEST(MixerRestTest, AVoiceIsAudibleExactlyWhenMixingItChangesTheOutput) {
    struct Case {
        const char* label;
        int32_t volume;
        int32_t pan;
        bool playing;
        bool audible;
    };
    // A full-scale sample at -9632 hundredths of a decibel comes to just over half a step; at -9634 just under.
    const Case cases[] = {
        {"full volume", 0, 0, true, true},
        {"quietest heard", -9632, 0, true, true},
        {"below half a step", -9634, 0, true, false},
        {"lowest volume", plat::kVolumeMin, 0, true, false},
        {"one side silenced", 0, plat::kPanLeft, true, true},
        {"stopped", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Mixer::VoiceState state = fullScale(c.volume, c.pan);
        state.playing = c.playing;
        EXPECT_EQ(Mixer::isAudible(state), c.audible);
        std::vector<int16_t> out(8, 0);
        Mixer::VoiceState* voices[] = {&state};
        Mixer::render(voices, out);
        EXPECT_EQ(out != std::vector<int16_t>(8, 0), c.audible);
    }
    Mixer::VoiceState empty = fullScale(0, 0);
    empty.samples.clear();
    EXPECT_FALSE(Mixer::isAudible(empty));
}

TEST(MixerRestTest, AdvancingMovesAVoiceAsRenderingTheSameFramesWould) {
    struct Case {
        const char* label;
        uint32_t frequency;
        bool looping;
        uint64_t startFrame;
        size_t frames;
    };
    const Case cases[] = {
        {"within the buffer", 44100, false, 0, 5},
        {"one-shot to its end", 44100, false, 3, 5},
        {"one-shot past its end", 44100, false, 2, 40},
        {"loop wraps many times", 44100, true, 1, 1000},
        {"loop at a third of the rate", 14700, true, 6, 1001},
        {"loop at an odd rate", 31999, true, 0, 777},
        {"one-shot at double rate", 88200, false, 0, 3},
        {"nothing to move", 44100, true, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Mixer::VoiceState rendered;
        rendered.samples = {1, 2, 3, 4, 5, 6, 7, 8};
        rendered.frequency = c.frequency;
        rendered.looping = c.looping;
        rendered.position = c.startFrame << 32;
        rendered.playing = true;
        Mixer::VoiceState advanced = rendered;
        std::vector<int16_t> out(c.frames * 2);
        Mixer::VoiceState* voices[] = {&rendered};
        Mixer::render(voices, out);
        Mixer::advance(advanced, c.frames);
        EXPECT_EQ(advanced.position, rendered.position);
        EXPECT_EQ(advanced.playing, rendered.playing);
    }
    // Days of frames on a looping voice: 10^12 frames of an 8-frame loop end 10^12 mod 8 = 0 frames on.
    Mixer::VoiceState loop;
    loop.samples = {1, 2, 3, 4, 5, 6, 7, 8};
    loop.looping = true;
    loop.playing = true;
    loop.position = uint64_t{3} << 32;
    Mixer::advance(loop, 1000000000000u);
    EXPECT_EQ(loop.position, uint64_t{3} << 32);
    EXPECT_TRUE(loop.playing);
}

// A mixer on a fake clock with one looping voice of eight frames 1..8, playing at the lowest volume, as the
// music does while the window has no focus.
class RestingMixerTest : public testing::Test {
protected:
    RestingMixerTest() {
        plat::VoiceLock locked;
        EXPECT_TRUE(m_music.lock(0, 16, locked));
        const int16_t samples[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        std::memcpy(locked.part1, samples, sizeof samples);
        m_music.unlock(locked);
        m_music.setVolume(plat::kVolumeMin);
        m_music.play(true);
    }

    ~RestingMixerTest() override {
        m_mixer->close();
        if (m_callback.joinable()) {
            m_callback.join();
        }
    }

    // Runs one audio callback of two frames on a thread of its own, as the device would.
    void startCallback() {
        m_callback = std::thread([this] { m_mixer->renderLive(m_out); });
    }

    std::shared_ptr<plat::FakeTickClock> m_clock = std::make_shared<plat::FakeTickClock>(1000);
    std::shared_ptr<Mixer> m_mixer = std::make_shared<Mixer>(m_clock);
    plat::MixerVoice m_music{m_mixer, plat::VoiceFormat{1, 44100}, 16, false};
    std::vector<int16_t> m_out = std::vector<int16_t>(4, 12345);
    std::thread m_callback;
};

TEST_F(RestingMixerTest, TheCallbackRestsWhileSilentTheClockMovesTheMusicOnAndASoundHeardWakesIt) {
    startCallback();
    ASSERT_TRUE(eventually([this] { return m_mixer->isResting(); }));

    // A second of rest: 44100 frames of an eight-frame loop leave the cursor 4 frames on, counted as played.
    m_clock->advance(plat::kTicksPerSecond);
    EXPECT_EQ(m_music.getCurrentPosition(), 8u);
    EXPECT_EQ(m_mixer->getRenderedFrames(), 44100u);
    // Still too quiet to hear: the rest goes on.
    m_music.setVolume(-9700);
    EXPECT_TRUE(m_mixer->isResting());

    // Heard again: the callback renders at once, from where the clock has moved the music.
    m_clock->advance(plat::kTicksPerSecond * 3); // 132300 frames more: 4 frames further round the loop
    m_music.setVolume(plat::kVolumeMax);
    EXPECT_FALSE(m_mixer->isResting());
    m_callback.join();
    EXPECT_EQ(m_out, (std::vector<int16_t>{1, 1, 2, 2}));
    EXPECT_EQ(m_mixer->getRenderedFrames(), 4u * 44100u + 2u);
    // Rendering goes on from there, with no rest while something is heard.
    m_mixer->renderLive(m_out);
    EXPECT_EQ(m_out, (std::vector<int16_t>{3, 3, 4, 4}));
}

TEST_F(RestingMixerTest, AOneShotSoundPlayedDuringTheRestIsHeardFromItsStart) {
    plat::MixerVoice effect{m_mixer, plat::VoiceFormat{1, 44100}, 4, false};
    plat::VoiceLock locked;
    ASSERT_TRUE(effect.lock(0, 4, locked));
    const int16_t samples[2] = {100, 200};
    std::memcpy(locked.part1, samples, sizeof samples);
    effect.unlock(locked);
    startCallback();
    ASSERT_TRUE(eventually([this] { return m_mixer->isResting(); }));

    m_clock->advance(plat::kTicksPerSecond * 3);
    effect.play(false);
    m_callback.join();
    EXPECT_EQ(m_out, (std::vector<int16_t>{100, 100, 200, 200}));
    EXPECT_FALSE(effect.isPlaying());
}

TEST_F(RestingMixerTest, CloseLetsARestingCallbackGoAndNoneRestsAfterIt) {
    startCallback();
    ASSERT_TRUE(eventually([this] { return m_mixer->isResting(); }));
    m_mixer->close();
    m_callback.join();
    EXPECT_EQ(m_out, (std::vector<int16_t>{0, 0, 0, 0}));
    EXPECT_FALSE(m_mixer->isResting());
    // On this thread: a rest now would never end.
    m_mixer->renderLive(m_out);
    EXPECT_EQ(m_mixer->getRenderedFrames(), 4u);
}

TEST(SdlAudioDeviceRestTest, TheDummyDeviceRestsWhileSilentWakesForASoundAndClosesWhileResting) {
    const testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    std::string error;
    std::unique_ptr<plat::SdlAudioDevice> device = plat::SdlAudioDevice::open(error);
    if (!device) {
        GTEST_SKIP() << error;
    }
    ASSERT_TRUE(eventually([&device] { return device->isResting(); }));
    std::unique_ptr<plat::Voice> voice = device->createVoice(plat::VoiceFormat{1, 44100}, 4410, false);
    ASSERT_TRUE(voice);
    plat::VoiceLock locked;
    ASSERT_TRUE(voice->lock(0, 4410, locked));
    std::memset(locked.part1, 0x40, locked.bytes1);
    voice->unlock(locked);
    voice->play(true);
    EXPECT_FALSE(device->isResting());
    ASSERT_TRUE(eventually([&voice] { return voice->getCurrentPosition() != 0; }));

    voice->setVolume(plat::kVolumeMin);
    ASSERT_TRUE(eventually([&device] { return device->isResting(); }));
    device.reset();
    // The voice outlives the device and never plays again.
    EXPECT_TRUE(voice->isPlaying());
}

} // namespace
