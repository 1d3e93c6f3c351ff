// Tests of a handle's controls as they reach its buffer (volume, pan and pitch with their clamps) and of
// the choice between a static and a streaming handle by the sound's length.
#include "SoundTest.h"

#include <cmath>
#include <limits>

namespace {

using soundtest::loadBytes;
using soundtest::oggTone;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each test gets a fresh fixture whose constructor loads a short sound named "tone" whole, so
// every test opens its handles on that one sound.
class HandleControlTest : public soundtest::SoundTest {
protected:
    HandleControlTest() {
        // A tenth of a second at 22050 Hz, so that pitch factors give round frequencies.
        EXPECT_TRUE(loadBytes(*m_sound, "tone", oggTone(2205, 22050), false));
    }
};

// The expected hundredths are 2000 x ln(gain) with the fraction dropped and a floor of -10000. For
// example, 2000 x ln(0.5) = -1386.3 gives -1386, 2000 x ln(0.25) = -2772.6 gives -2772, and 2000 x
// ln(0.001) = -13815.5 is raised to -10000.
TEST_F(HandleControlTest, VolumeReachesTheBufferAsTwoThousandTimesTheNaturalLogOfTheGain) {
    // stored is what getVolume returns after the handle's own clamp. hundredths is what the fake
    // voice receives once group and master volumes are applied.
    struct Case {
        const char* label;
        float volume;
        float group;
        float master;
        float stored;
        int32_t hundredths;
    };
    // The gain multiplies handle, group and master volumes. Group 0.5 with handle 1 gives 0.5
    // (-1386), and a muted group gives the floor. In both cases the handle still stores 1, so
    // group and master never change the stored value. Values above 1 are stored as 1; negatives
    // and NaN are stored as 0.
    const Case cases[] = {
        {"half", 0.5f, 1.0f, 1.0f, 0.5f, -1386},
        {"below the floor", 0.001f, 1.0f, 1.0f, 0.001f, -10000},
        {"full", 1.0f, 1.0f, 1.0f, 1.0f, 0},
        {"above one", 1.5f, 1.0f, 1.0f, 1.0f, 0},
        {"negative", -0.5f, 1.0f, 1.0f, 0.0f, -10000},
        {"not a number", kNaN, 1.0f, 1.0f, 0.0f, -10000},
        {"group volume", 1.0f, 0.5f, 1.0f, 1.0f, -1386},
        {"master volume", 1.0f, 1.0f, 0.25f, 1.0f, -2772},
        {"group muted", 1.0f, 0.0f, 1.0f, 1.0f, -10000},
    };
    // Each case opens a new handle and releases it at the end, so no case sees the volume left by
    // the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_sound->setGroupVolume(3, c.group);
        m_sound->setMasterVolume(c.master);
        // Group 3 matches the group whose volume was set just above; the last argument of open
        // selects the group.
        const Opened opened = open("tone", 1, 3);
        ASSERT_TRUE(opened.voice);
        opened.handle->setVolume(c.volume);
        opened.handle->play();
        EXPECT_EQ(opened.handle->getVolume(), c.stored);
        EXPECT_EQ(opened.voice->volume, c.hundredths);
        opened.handle->release();
    }
}

// The number of volume calls right after play is the baseline: an update with an unchanged,
// unmarked gain must add none.
TEST_F(HandleControlTest, VolumeIsSentOnlyWhenTheGainChanges) {
    const Opened opened = open("tone");
    opened.handle->setVolume(0.5f);
    opened.handle->play();
    const size_t calls = opened.voice->volumeCalls.size();
    m_sound->update(10);
    EXPECT_EQ(opened.voice->volumeCalls.size(), calls);
    opened.handle->setVolume(0.5f); // marks the gain stale, so the next update sends it again
    m_sound->update(10);
    EXPECT_GT(opened.voice->volumeCalls.size(), calls);
    EXPECT_EQ(opened.voice->volume, -1386);
}

// The sent value is the clamped pan times -10000: 0.25 gives -2500, -3 is clamped to -1 and gives
// 10000, and NaN is stored and sent as 0.
TEST_F(HandleControlTest, PanIsClampedAndSentReversedInHundredths) {
    struct Case {
        float pan;
        float stored;
        int32_t sent;
    };
    const Case cases[] = {{0.25f, 0.25f, -2500}, {-3.0f, -1.0f, 10000}, {1.0f, 1.0f, -10000}, {kNaN, 0.0f, 0}};
    const Opened opened = open("tone");
    for (const Case& c : cases) {
        // The voice is checked straight after setPan, with no play or update, so setPan sends the
        // pan at once.
        SCOPED_TRACE(c.pan);
        opened.handle->setPan(c.pan);
        EXPECT_EQ(opened.handle->getPan(), c.stored);
        EXPECT_EQ(opened.voice->pan, c.sent);
    }
}

TEST_F(HandleControlTest, PitchScalesTheSoundsRateWithinTheBuffersLimits) {
    struct Case {
        float pitch;
        float stored;
        uint32_t frequency;
    };
    const Case cases[] = {
        {2.0f, 2.0f, 44100},      {0.001f, 0.001f, 100},
        {100.0f, 100.0f, 200000}, {-1.0f, 100.0f, 200000}, // ignored: the previous pitch stays
        {kNaN, 100.0f, 200000},   {0.5f, 0.5f, 11025},
    };
    const Opened opened = open("tone");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        opened.handle->setPitch(c.pitch);
        EXPECT_EQ(opened.handle->getPitch(), c.stored);
        EXPECT_EQ(opened.voice->frequency, c.frequency);
    }
}

class HandleKindTest : public soundtest::SoundTest {};

// Mono 16-bit at 8000 Hz is 2 bytes a frame. 16000 frames fill exactly 32000 bytes and stay
// static, and 16080 frames go to a 32000-byte ring even when loaded whole. A two-second sound
// loaded as streaming still gets a static buffer, and 4000 frames get an 8000-byte buffer of the
// sound's own size.
TEST_F(HandleKindTest, SoundsUpToTwoSecondsGetAStaticHandleLongerOnesAStreamingRing) {
    struct Case {
        const char* name;
        int frames;
        bool streaming;
        bool isStatic;
        uint32_t bufferBytes;
    };
    const Case cases[] = {
        {"two seconds", 16000, false, true, 32000},
        {"a little more", 16080, false, false, 32000},
        {"two seconds streamed", 16000, true, true, 32000},
        {"half a second", 4000, false, true, 8000},
        {"three seconds streamed", 24000, true, false, 32000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadBytes(*m_sound, c.name, oggTone(c.frames), c.streaming));
        const Opened opened = open(c.name);
        ASSERT_TRUE(opened.handle);
        EXPECT_EQ(opened.handle->isStatic(), c.isStatic);
        EXPECT_EQ(opened.voice->getSize(), c.bufferBytes);
        EXPECT_STREQ(opened.handle->getName(), c.name);
    }
}

// 4000 frames make 8000 bytes, so moving the cursor to 6000 and then 4000 more goes past the end.
TEST_F(HandleKindTest, AStaticHandleHoldsTheWholeSoundAndPlaysItOnceOrLooping) {
    const std::string ogg = oggTone(4000);
    ASSERT_TRUE(loadBytes(*m_sound, "blip", ogg, false));
    const Opened opened = open("blip");
    EXPECT_EQ(opened.voice->bytes, soundtest::decodePcm(ogg));

    soundtest::RecordingListener listener;
    opened.handle->setListener(&listener);
    opened.handle->play();
    EXPECT_TRUE(opened.voice->playing);
    EXPECT_FALSE(opened.voice->looping);
    playTo(opened.voice, 6000);
    opened.voice->advance(4000); // past the end: a one-shot buffer stops with its cursor at 0
    m_sound->update(0);
    EXPECT_FALSE(opened.handle->isPlaying());
    EXPECT_EQ(listener.looped, 0);
    EXPECT_EQ(listener.stopped, 1); // once, however often it is updated afterwards
    m_sound->update(0);
    EXPECT_EQ(listener.stopped, 1);

    // The same handle is replayed looping. Going past the end now wraps instead of stopping, so
    // looped counts one and stopped stays at the earlier one.
    opened.handle->setLooping(true);
    opened.handle->play();
    EXPECT_TRUE(opened.voice->looping);
    playTo(opened.voice, 6000);
    opened.voice->advance(4000);
    m_sound->update(0);
    EXPECT_TRUE(opened.handle->isPlaying());
    EXPECT_EQ(listener.looped, 1);
    EXPECT_EQ(listener.stopped, 1);
}

// The listener releases the handle inside onStopped, during the update. The voice count then falls
// by one, and no handle still holds the sound, so it can be unloaded.
TEST_F(HandleKindTest, AListenerMayReleaseAStaticHandleWhenItEndsByItself) {
    ASSERT_TRUE(loadBytes(*m_sound, "blip", oggTone(4000), false));
    const Opened opened = open("blip");
    ASSERT_TRUE(opened.handle && opened.handle->isStatic());
    soundtest::RecordingListener listener;
    listener.releaseOnStop = true;
    opened.handle->setListener(&listener);
    opened.handle->play();
    const size_t voices = m_device->voices.size();
    opened.voice->advance(10000); // past the end
    m_sound->update(0);
    EXPECT_EQ(listener.stopped, 1);
    EXPECT_EQ(m_device->voices.size(), voices - 1);
    m_sound->unloadSound("blip"); // nothing uses it any more
    EXPECT_EQ(m_sound->getSoundCount(), 0);
}

// The long case is loaded whole but gets a streaming ring (24000 frames is three seconds), so both
// kinds of handle are checked.
TEST_F(HandleKindTest, PlaySettlesAFadeOutOnceRequestWhateverTheKindOfHandle) {
    struct Case {
        const char* name;
        int frames;
        bool isStatic;
    };
    const Case cases[] = {{"short", 4000, true}, {"long", 24000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadBytes(*m_sound, c.name, oggTone(c.frames), false));
        const Opened opened = open(c.name);
        ASSERT_TRUE(opened.handle);
        EXPECT_EQ(opened.handle->isStatic(), c.isStatic);
        opened.handle->setFadeOut(0.5f);
        opened.handle->fadeOutOnce();
        opened.handle->play(); // the fade-out time is 0 again
        opened.handle->stop(); // so the stop is immediate
        EXPECT_FALSE(opened.handle->isPlaying());
        EXPECT_FALSE(opened.voice->playing);
    }
}

} // namespace
