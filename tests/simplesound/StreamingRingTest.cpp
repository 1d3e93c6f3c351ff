// Tests of the streaming ring, driven by a fake voice whose play cursor the test moves: refills half by
// half, the end of a stream, looping, fades and pause.
#include "SoundTest.h"
#include "simplesound/ISoundInputStream.h"
#include "simplesound/SoundInputStreamAdapter.h"
#include "tests/support/MemoryStream.h"

#include <cmath>
#include <vector>

namespace {

using soundtest::kBytesPerSecond;
using soundtest::loadBytes;
using soundtest::oggTone;
using soundtest::RecordingListener;

constexpr uint32_t kHalf = kBytesPerSecond;     // one second
constexpr uint32_t kRing = 2 * kBytesPerSecond; // two seconds

std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
    std::vector<uint8_t> part(count, 0);
    for (size_t i = 0; i < count && from + i < bytes.size(); ++i) {
        part[i] = bytes[from + i];
    }
    return part;
}

std::vector<uint8_t> half(const plat::FakeVoice* voice, uint32_t offset) {
    return slice(voice->bytes, offset, kHalf);
}

const std::vector<uint8_t> kSilence(kHalf, 0);

class StreamingRingTest : public soundtest::SoundTest {
protected:
    // Loads a stream of the given seconds and opens a handle on it, with the listener attached. A sound
    // loaded whole plays through the same ring when it is long.
    Opened openStream(double seconds, bool looping = false, bool whole = false) {
        const char* const name = whole ? "whole" : "stream";
        m_ogg = oggTone(static_cast<int>(seconds * soundtest::kRate));
        m_pcm = soundtest::decodePcm(m_ogg);
        EXPECT_TRUE(loadBytes(*m_sound, name, m_ogg, !whole));
        const Opened opened = open(name);
        EXPECT_TRUE(opened.voice);
        if (opened.handle) {
            opened.handle->setListener(&m_listener);
            opened.handle->setLooping(looping);
        }
        return opened;
    }

    // One second of the decoded stream from second start.
    std::vector<uint8_t> second(double start) const {
        return slice(m_pcm, static_cast<size_t>(start * kBytesPerSecond), kHalf);
    }

    std::string m_ogg;
    std::vector<uint8_t> m_pcm;
    RecordingListener m_listener;
};

TEST_F(StreamingRingTest, AThreeSecondStreamRefillsHalfByHalfAndStopsAfterTheSilentHalf) {
    const Opened stream = openStream(3.0);
    EXPECT_EQ(half(stream.voice, 0), second(0));
    EXPECT_EQ(half(stream.voice, kHalf), second(1));
    stream.handle->play();
    EXPECT_TRUE(stream.voice->looping); // the ring always loops

    playTo(stream.voice, kHalf + 2); // into the second half: the first receives seconds 2 to 3
    EXPECT_EQ(half(stream.voice, 0), second(2));
    playTo(stream.voice, 10); // back in the first half: nothing is left for the second
    EXPECT_EQ(half(stream.voice, kHalf), kSilence);
    playTo(stream.voice, kHalf + 2);
    EXPECT_TRUE(stream.handle->isPlaying());
    EXPECT_EQ(m_listener.stopped, 0);

    playTo(stream.voice, 10); // about four seconds in: the cursor left the half where the sound ended
    EXPECT_FALSE(stream.handle->isPlaying());
    EXPECT_FALSE(stream.voice->playing);
    EXPECT_EQ(m_listener.stopped, 1);
    EXPECT_EQ(stream.voice->cursor, 0u); // rewound, with the start ready again
    EXPECT_EQ(half(stream.voice, 0), second(0));
}

TEST_F(StreamingRingTest, AStreamOfTwoAndAHalfSecondsStopsWhenTheCursorReachesTheSecondHalfAfterItsEnd) {
    const Opened stream = openStream(2.5);
    stream.handle->play();
    playTo(stream.voice, kHalf + 2); // the first half gets the last half second, then silence
    EXPECT_EQ(half(stream.voice, 0), second(2));
    playTo(stream.voice, 10);
    EXPECT_EQ(half(stream.voice, kHalf), kSilence);
    EXPECT_TRUE(stream.handle->isPlaying());
    playTo(stream.voice, kHalf + 2); // about three seconds in
    EXPECT_FALSE(stream.handle->isPlaying());
    EXPECT_EQ(m_listener.stopped, 1);
}

TEST_F(StreamingRingTest, PlayedBytesCountFromZeroAndOnlyWhileTheCursorMoves) {
    // Seen through the automatic fade-out, which a fade of 2.5 s on this 3 s stream starts at byte 8000.
    const Opened stream = openStream(3.0);
    stream.handle->setFadeOut(2.5f);
    stream.handle->play();
    for (int call = 0; call < 3; ++call) {
        m_sound->update(500);
    }
    playTo(stream.voice, 7998, 500);
    EXPECT_EQ(stream.voice->volume, 0);
    playTo(stream.voice, 8000, 0); // the fade starts here
    m_sound->update(1250);
    EXPECT_EQ(stream.voice->volume, -1386);
}

TEST_F(StreamingRingTest, ALoopingStreamWrapsToItsStartAndTellsTheListener) {
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "loaded whole" : "streamed");
        m_listener = RecordingListener();
        const Opened stream = openStream(3.0, true, whole);
        ASSERT_TRUE(stream.handle);
        stream.handle->play();
        playTo(stream.voice, kHalf + 2);
        EXPECT_EQ(half(stream.voice, 0), second(2));
        EXPECT_EQ(m_listener.looped, 0);
        playTo(stream.voice, 10);
        EXPECT_EQ(half(stream.voice, kHalf), second(0));
        EXPECT_EQ(m_listener.looped, 1);
        playTo(stream.voice, kHalf + 2);
        EXPECT_EQ(half(stream.voice, 0), second(1));
        for (int lap = 0; lap < 4; ++lap) {
            playTo(stream.voice, 10);
            playTo(stream.voice, kHalf + 2);
        }
        EXPECT_TRUE(stream.handle->isPlaying());
        EXPECT_EQ(m_listener.looped, 4); // every third refill starts the sound again
        EXPECT_EQ(m_listener.stopped, 0);
        stream.handle->release();
    }
}

TEST_F(StreamingRingTest, AFadeInRisesWithTheElapsedTime) {
    const Opened stream = openStream(3.0);
    stream.handle->setFadeIn(1.0f);
    stream.handle->play();
    EXPECT_EQ(stream.voice->volume, -10000);
    m_sound->update(250);
    EXPECT_EQ(stream.voice->volume, -2772); // a quarter: 2000 x ln(0.25)
    m_sound->update(500);
    EXPECT_EQ(stream.voice->volume, -575); // three quarters
    m_sound->update(500);
    EXPECT_EQ(stream.voice->volume, 0);
}

TEST_F(StreamingRingTest, AnAutomaticFadeOutStartsSoThatItEndsWithTheSound) {
    const Opened stream = openStream(10.0);
    stream.handle->setFadeOut(1.0f);
    stream.handle->play();
    // Quarter seconds of play, each followed by an update of as long.
    constexpr uint32_t kStep = kBytesPerSecond / 4;
    uint32_t cursor = 0;
    std::vector<int32_t> volumes;
    for (int step = 1; step <= 40 && stream.handle->isPlaying(); ++step) {
        cursor = (cursor + kStep) % kRing;
        playTo(stream.voice, cursor, 250);
        volumes.push_back(stream.voice->volume);
    }
    // Steady for nine seconds (36 steps), then 0.75, 0.5 and 0.25 of the volume, then stopped.
    ASSERT_EQ(volumes.size(), 40u);
    for (size_t i = 0; i < 36; ++i) {
        EXPECT_EQ(volumes[i], 0) << "step " << i + 1;
    }
    EXPECT_EQ(volumes[36], -575);
    EXPECT_EQ(volumes[37], -1386);
    EXPECT_EQ(volumes[38], -2772);
    EXPECT_FALSE(stream.handle->isPlaying());
    EXPECT_EQ(m_listener.stopped, 1);
}

TEST_F(StreamingRingTest, AFadeOutLongerThanTheSoundNeverStartsByItselfAndTheStreamStillEnds) {
    const Opened stream = openStream(2.5);
    stream.handle->setFadeOut(5.0f);
    stream.handle->play();
    playTo(stream.voice, kHalf + 2, 1000);
    playTo(stream.voice, 10, 1000);
    EXPECT_EQ(stream.voice->volume, 0);
    // Where the stream ends the ring holds only silence: it stops there and then, fade-out or not.
    for (int call = 0; call < 3; ++call) {
        playTo(stream.voice, kHalf + 2 + call, 16);
    }
    EXPECT_FALSE(stream.handle->isPlaying());
    EXPECT_EQ(m_listener.stopped, 1);
}

TEST_F(StreamingRingTest, StopWithAFadeOutFadesThenStopsAndRewinds) {
    const Opened stream = openStream(3.0);
    stream.handle->setFadeOut(0.5f);
    stream.handle->play();
    playTo(stream.voice, 4000, 250);
    stream.handle->stop();
    EXPECT_TRUE(stream.handle->isPlaying());
    m_sound->update(250);
    EXPECT_EQ(stream.voice->volume, -1386);
    EXPECT_TRUE(stream.handle->isPlaying());
    m_sound->update(250);
    EXPECT_FALSE(stream.handle->isPlaying());
    EXPECT_EQ(m_listener.stopped, 1);
    EXPECT_EQ(stream.voice->cursor, 0u);
}

TEST_F(StreamingRingTest, PauseWithAFadeOutEndsStoppedAndRewoundNotPaused) {
    const Opened stream = openStream(3.0);
    stream.handle->setFadeOut(0.5f);
    stream.handle->play();
    playTo(stream.voice, 4000, 250);
    stream.handle->pause();
    m_sound->update(300);
    m_sound->update(300);
    EXPECT_FALSE(stream.handle->isPlaying());
    EXPECT_EQ(m_listener.stopped, 1);
    EXPECT_EQ(stream.voice->cursor, 0u);
    stream.handle->resume(); // not paused: nothing to resume
    EXPECT_FALSE(stream.handle->isPlaying());
}

TEST_F(StreamingRingTest, PauseWithoutAFadeKeepsThePositionAndResumeGoesOn) {
    const Opened stream = openStream(3.0);
    stream.handle->play();
    playTo(stream.voice, 4000, 250);
    stream.handle->pause();
    EXPECT_FALSE(stream.voice->playing);
    EXPECT_FALSE(stream.handle->isPlaying());
    m_sound->update(100);
    EXPECT_EQ(stream.voice->cursor, 4000u);
    stream.handle->resume();
    EXPECT_TRUE(stream.voice->playing);
    EXPECT_EQ(m_listener.stopped, 0);
}

TEST_F(StreamingRingTest, AFadeTimeSetToZeroWhileItsFadeRunsCompletesTheFade) {
    const Opened stream = openStream(3.0);
    stream.handle->setFadeIn(1.0f);
    stream.handle->play();
    m_sound->update(250);
    stream.handle->setFadeIn(0.0f);
    m_sound->update(0);
    EXPECT_EQ(stream.voice->volume, 0);

    stream.handle->setFadeOut(1.0f);
    stream.handle->stop();
    m_sound->update(250);
    EXPECT_TRUE(stream.handle->isPlaying());
    stream.handle->setFadeOut(0.0f);
    m_sound->update(0);
    EXPECT_FALSE(stream.handle->isPlaying());
    EXPECT_EQ(m_listener.stopped, 1);
}

TEST_F(StreamingRingTest, FadeOutOnceAppliesToTheNextFadeOutOnly) {
    const Opened stream = openStream(3.0);
    stream.handle->setFadeOut(0.5f);
    stream.handle->fadeOutOnce();
    stream.handle->stop();
    stream.handle->play(); // play settles the request: the fade-out time is 0 again
    stream.handle->stop(); // so this stop is immediate
    EXPECT_FALSE(stream.handle->isPlaying());

    stream.handle->setFadeOut(0.5f);
    stream.handle->play();
    stream.handle->fadeOutOnce();
    stream.handle->stop(); // fades out first
    m_sound->update(600);
    EXPECT_FALSE(stream.handle->isPlaying());
    stream.handle->play();
    stream.handle->stop(); // the fade-out time was reset when that fade ended
    EXPECT_FALSE(stream.handle->isPlaying());
}

TEST_F(StreamingRingTest, OneStreamPlaysThroughOneHandleOnly) {
    const Opened first = openStream(3.0);
    first.handle->play();
    playTo(first.voice, kHalf + 2);
    EXPECT_FALSE(m_sound->createHandle("stream", 1, 0));
    // The refused handle did not rewind the stream under the first one.
    playTo(first.voice, 10);
    EXPECT_EQ(half(first.voice, kHalf), kSilence);
    EXPECT_EQ(half(first.voice, 0), second(2));
}

TEST_F(StreamingRingTest, AListenerMayReleaseTheHandleWhenItStops) {
    const Opened stream = openStream(2.5);
    m_listener.releaseOnStop = true;
    stream.handle->play();
    playTo(stream.voice, kHalf + 2);
    playTo(stream.voice, 10);
    const size_t voices = m_device->voices.size();
    playTo(stream.voice, kHalf + 2); // stops, and the listener releases it in the middle of the update
    EXPECT_EQ(m_listener.stopped, 1);
    EXPECT_EQ(m_device->voices.size(), voices - 1);
    m_sound->update(10);
    EXPECT_EQ(m_sound->getSoundCount(), 1);
    m_sound->unloadSound("stream"); // nothing uses it any more
    EXPECT_EQ(m_sound->getSoundCount(), 0);
}

// A stream that stops delivering bytes when told, as a source that broke after it was opened.
class DyingStream : public testsupport::MemoryStream {
public:
    using MemoryStream::MemoryStream;
    int read(void* buffer, unsigned count) override { return dead ? 0 : MemoryStream::read(buffer, count); }
    bool dead = false;
};

TEST_F(StreamingRingTest, ALoopingStreamThatGivesNothingAfterRewindingEndsInsteadOfSpinning) {
    const std::string ogg = oggTone(3 * soundtest::kRate);
    auto* bytes = new DyingStream(ogg, 1024); // small reads, so that decoding keeps coming back for more
    const engine::Ref<DyingStream> held(bytes);
    auto* adapter = new simplesound::SoundInputStreamAdapter(bytes);
    adapter->addRef();
    ASSERT_TRUE(m_sound->loadStreamingSound("dying", adapter));
    adapter->release();
    const Opened stream = open("dying");
    ASSERT_TRUE(stream.handle);
    stream.handle->setListener(&m_listener);
    stream.handle->setLooping(true);
    stream.handle->play();

    bytes->dead = true;
    for (int turn = 0; turn < 3 && stream.handle->isPlaying(); ++turn) {
        playTo(stream.voice, kHalf + 2);
        playTo(stream.voice, 10);
    }
    EXPECT_FALSE(stream.handle->isPlaying());
    EXPECT_EQ(m_listener.stopped, 1);
}

} // namespace
