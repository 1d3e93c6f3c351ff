// Tests of the software mixer: exact samples for chosen volume, pan and frequency, saturation, the end of
// a one-shot voice; the voice's two-part lock; and an SDL device that cannot open.
#include "plat/Mixer.h"

#include "plat/MixerVoice.h"
#include "plat/SdlAudioDevice.h"
#include "tests/support/ScopedEnv.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using plat::Mixer;

// Builds a playing voice from the given samples and channel count, with every other field left at
// VoiceState's defaults. The expected sums below, such as 100 + 7 = 107, show that those defaults
// mix a voice at full volume, centred, and one source frame per output frame.
Mixer::VoiceState voice(std::vector<int16_t> samples, int channels = 1) {
    Mixer::VoiceState state;
    state.samples = std::move(samples);
    state.channels = channels;
    state.playing = true;
    return state;
}

// Renders frames stereo frames of the voices.
std::vector<int16_t> render(std::vector<Mixer::VoiceState*> voices, size_t frames) {
    // The buffer is pre-filled with 12345 so that any sample the mixer fails to write shows up.
    // Silence must be written as zeros, not left as whatever the buffer held.
    std::vector<int16_t> out(frames * 2, 12345);
    Mixer::render(voices, out);
    return out;
}

// Volume and pan are in hundredths of a decibel, so -2000 scales by 10^(-20/20) = 0.1. A pan of
// 2000 cuts the left side the same way, giving 1000 → 100 on the left. A lower frequency steps
// through the source by less than a frame, interpolating linearly: at half speed, frame 0.5 is
// (1000 + 3000) / 2 = 2000 and frame 1.5 is (3000 - 2000) / 2 = 500. At double speed frames 0 and
// 2 are read, then the one-shot voice reaches its end and the last two frames are silent.
TEST(MixerTest, VolumePanAndFrequencyGiveTheseExactSamples) {
    struct Case {
        const char* label;
        int32_t volume;
        int32_t pan;
        uint32_t frequency;
        std::vector<int16_t> expected; // interleaved left, right
    };
    // Source: 1000, 3000, -2000, 5000. -2000 hundredths of a decibel is a tenth of the amplitude.
    const Case cases[] = {
        {"unchanged", 0, 0, 44100, {1000, 1000, 3000, 3000, -2000, -2000, 5000, 5000}},
        {"a tenth", -2000, 0, 44100, {100, 100, 300, 300, -200, -200, 500, 500}},
        {"silenced", -10000, 0, 44100, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"to the right", 0, 2000, 44100, {100, 1000, 300, 3000, -200, -2000, 500, 5000}},
        {"full left", 0, -10000, 44100, {1000, 0, 3000, 0, -2000, 0, 5000, 0}},
        {"half speed", 0, 0, 22050, {1000, 1000, 2000, 2000, 3000, 3000, 500, 500}},
        {"quarter speed", 0, 0, 11025, {1000, 1000, 1500, 1500, 2000, 2000, 2500, 2500}},
        {"double speed", 0, 0, 88200, {1000, 1000, -2000, -2000, 0, 0, 0, 0}},
    };
    // Each case starts from a fresh voice, because rendering moves the cursor and can stop a
    // one-shot voice.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Mixer::VoiceState state = voice({1000, 3000, -2000, 5000});
        state.volume = c.volume;
        state.pan = c.pan;
        state.frequency = c.frequency;
        EXPECT_EQ(render({&state}, 4), c.expected);
    }
}

// The stereo voice's left and right go to their own sides while the mono 7 is added to both: 100 +
// 7 = 107 and -100 + 7 = -93.
TEST(MixerTest, AStereoVoiceKeepsItsSidesAndAMonoVoiceFeedsBoth) {
    Mixer::VoiceState stereo = voice({100, -100, 200, -200}, 2);
    Mixer::VoiceState mono = voice({7, 7});
    EXPECT_EQ(render({&stereo, &mono}, 2), (std::vector<int16_t>{107, -93, 207, -193}));
}

// The voices are summed before clamping: 30000 + 30000 saturates at 32767, -60000 saturates at
// -32768, and 20000 - 5000 = 15000 passes through unchanged.
TEST(MixerTest, VoicesSumAndSaturateAtTheSixteenBitLimits) {
    Mixer::VoiceState up = voice({30000, -30000, 20000});
    Mixer::VoiceState more = voice({30000, -30000, -5000});
    EXPECT_EQ(render({&up, &more}, 3), (std::vector<int16_t>{32767, 32767, -32768, -32768, 15000, 15000}));
}

// Three frames rendered into five: the last two output frames are zero. The one-shot voice ends
// stopped with its cursor reset, while the looping voice plays 1, 2, 3, 1, 2. The looping voice's
// position is fixed point with the frame in the high 32 bits, so 5 frames mod 3 leaves it at frame
// 2.
TEST(MixerTest, AOneShotVoiceStopsAtItsEndWithItsCursorBackAtZeroAndALoopWraps) {
    Mixer::VoiceState once = voice({1, 2, 3});
    EXPECT_EQ(render({&once}, 5), (std::vector<int16_t>{1, 1, 2, 2, 3, 3, 0, 0, 0, 0}));
    EXPECT_FALSE(once.playing);
    EXPECT_EQ(once.position, 0u);

    Mixer::VoiceState loop = voice({1, 2, 3});
    loop.looping = true;
    EXPECT_EQ(render({&loop}, 5), (std::vector<int16_t>{1, 1, 2, 2, 3, 3, 1, 1, 2, 2}));
    EXPECT_TRUE(loop.playing);
    EXPECT_EQ(loop.position >> 32, 2u);
    // Interpolation across the wrap uses the first frame again.
    loop.position = (uint64_t{2} << 32) | 0x80000000u;
    // Half-way between frame 2 (value 3) and frame 0 after the wrap (value 1) gives (3 + 1) / 2 =
    // 2.
    EXPECT_EQ(render({&loop}, 1), (std::vector<int16_t>{2, 2}));
}

// A stopped voice adds nothing, and an empty voice list still overwrites the 12345 fill with
// zeros.
TEST(MixerTest, StoppedVoicesAreSkippedAndSilenceIsZero) {
    Mixer::VoiceState stopped = voice({500, 500});
    stopped.playing = false;
    EXPECT_EQ(render({&stopped}, 2), (std::vector<int16_t>{0, 0, 0, 0}));
    EXPECT_EQ(render({}, 1), (std::vector<int16_t>{0, 0}));
}

// The voice holds 8 bytes, which is four mono 16-bit frames, so byte offsets and frame numbers
// differ by a factor of two throughout.
class MixerVoiceTest : public testing::Test {
protected:
    std::shared_ptr<Mixer> m_mixer = std::make_shared<Mixer>();
    plat::MixerVoice m_voice{m_mixer, plat::VoiceFormat{1, 44100}, 8, true};

    // Renders through the mixer's own output path, which also adds to the count read by
    // getRenderedFrames.
    std::vector<int16_t> mix(size_t frames) {
        std::vector<int16_t> out(frames * 2);
        m_mixer->renderOutput(out);
        return out;
    }
};

// A lock of 4 bytes from offset 6 in an 8-byte buffer takes 2 bytes up to the end and 2 more from
// the start. After the unlock, frame 0 holds 10 and frame 3 holds 40. Played once, the voice gives
// 10, 0, 0, 40, then stops, leaving the fifth frame silent. All five frames are still counted as
// rendered.
TEST_F(MixerVoiceTest, ALockThatWrapsComesInTwoPartsAndUnlockWritesBoth) {
    plat::VoiceLock locked;
    ASSERT_TRUE(m_voice.lock(6, 4, locked));
    EXPECT_EQ(locked.bytes1, 2u);
    EXPECT_EQ(locked.bytes2, 2u);
    const int16_t tail = 40;
    const int16_t head = 10;
    std::memcpy(locked.part1, &tail, 2);
    std::memcpy(locked.part2, &head, 2);
    EXPECT_FALSE(m_voice.lock(0, 2, locked)); // one lock at a time
    m_voice.unlock(locked);

    m_voice.play(false);
    EXPECT_EQ(mix(5), (std::vector<int16_t>{10, 10, 0, 0, 0, 0, 40, 40, 0, 0}));
    EXPECT_FALSE(m_voice.isPlaying());
    EXPECT_EQ(m_mixer->getRenderedFrames(), 5u);

    // The parts of a new lock hold what the buffer holds.
    ASSERT_TRUE(m_voice.lock(6, 4, locked));
    // part2 of a wrapping lock maps to offset 0, where the earlier write left 10.
    int16_t value = 0;
    std::memcpy(&value, locked.part2, 2);
    EXPECT_EQ(value, 10);
    m_voice.unlock(locked);
}

// A lock must start inside the buffer, be non-empty and not exceed the buffer's 8 bytes, and a
// cursor at offset 8 is past the end. Offset 5 is accepted but rounded down to the whole frame at
// 4. Volume must lie in -10000..0, pan within ±10000, and frequency within 100..200000. Refused
// calls leave the old values in place, as the getters show.
TEST_F(MixerVoiceTest, RefusesRangesAndValuesOutsideTheBuffersLimits) {
    plat::VoiceLock locked;
    EXPECT_FALSE(m_voice.lock(8, 2, locked));
    EXPECT_FALSE(m_voice.lock(0, 0, locked));
    EXPECT_FALSE(m_voice.lock(0, 10, locked));
    EXPECT_FALSE(m_voice.setCurrentPosition(8));
    EXPECT_TRUE(m_voice.setCurrentPosition(5));
    EXPECT_EQ(m_voice.getCurrentPosition(), 4u); // whole frames
    EXPECT_FALSE(m_voice.setVolume(1));
    EXPECT_FALSE(m_voice.setVolume(-10001));
    EXPECT_FALSE(m_voice.setPan(10001));
    EXPECT_FALSE(m_voice.setFrequency(99));
    EXPECT_FALSE(m_voice.setFrequency(200001));
    EXPECT_EQ(m_voice.getVolume(), 0);
    EXPECT_EQ(m_voice.getFrequency(), 44100u);

    // A stereo voice made with false keeps its 22050 rate and refuses a change to 44100.
    plat::MixerVoice fixedRate(m_mixer, plat::VoiceFormat{2, 22050}, 8, false);
    EXPECT_FALSE(fixedRate.setFrequency(44100));
    EXPECT_EQ(fixedRate.getFrequency(), 22050u);
}

// Three frames from 1, 2, 3, 4 leave the cursor at byte 6 (3 frames × 2 bytes). While the voice is
// stopped it renders silence. Playing resumes at frame 3 (value 4) and then wraps to 1 because the
// voice loops.
TEST_F(MixerVoiceTest, StopKeepsTheCursorSoPlayGoesOnFromThere) {
    plat::VoiceLock locked;
    ASSERT_TRUE(m_voice.lock(0, 8, locked));
    const int16_t samples[4] = {1, 2, 3, 4};
    std::memcpy(locked.part1, samples, 8);
    m_voice.unlock(locked);
    m_voice.play(true);
    mix(3);
    m_voice.stop();
    EXPECT_EQ(m_voice.getCurrentPosition(), 6u);
    EXPECT_EQ(mix(1), (std::vector<int16_t>{0, 0}));
    m_voice.play(true);
    EXPECT_EQ(mix(2), (std::vector<int16_t>{4, 4, 1, 1}));
}

// Setting SDL_AUDIODRIVER to a name that no driver has makes opening fail; the device must return
// null and give a non-empty reason.
TEST(SdlAudioDeviceTest, WithoutADriverItDoesNotOpenAndSaysWhy) {
    const testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    std::string error;
    EXPECT_EQ(plat::SdlAudioDevice::open(error), nullptr);
    EXPECT_FALSE(error.empty());
}

// A voice is playable with 1 or 2 channels, a rate of 100..200000, and a byte count that is
// positive, a whole number of frames and at most kMaxVoiceBytes. For example, 6 bytes is not whole
// stereo frames of 4 bytes.
TEST(AudioDeviceTest, VoicesHaveOneOrTwoChannelsAPlayableRateAndWholeFrames) {
    EXPECT_TRUE(plat::isPlayableVoice({2, 44100}, 4));
    EXPECT_TRUE(plat::isPlayableVoice({1, 100}, 2));
    EXPECT_FALSE(plat::isPlayableVoice({3, 44100}, 6));
    EXPECT_FALSE(plat::isPlayableVoice({0, 44100}, 2));
    EXPECT_FALSE(plat::isPlayableVoice({1, 99}, 2));
    EXPECT_FALSE(plat::isPlayableVoice({1, 200001}, 2));
    EXPECT_FALSE(plat::isPlayableVoice({2, 44100}, 6));
    EXPECT_FALSE(plat::isPlayableVoice({1, 44100}, 0));
    EXPECT_FALSE(plat::isPlayableVoice({1, 44100}, plat::kMaxVoiceBytes + 2));
}

} // namespace
