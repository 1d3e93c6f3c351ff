// One scripted scene rendered through SDL's disk audio driver into a file: two effects and a streamed
// track that fades out, after which the device rests. The script runs on the device's own clock (frames
// rendered) and notes that clock around each of its steps; the checks compare sample positions in the
// capture with those notes, never with the wall clock. The device mixes one buffer per turn of the script and
// waits for the next turn, so a script thread that a busy machine holds back neither runs two steps in one turn
// nor lets the track's ring run dry.
#include "SoundTest.h"
#include "plat/SdlAudioDevice.h"
#include "tests/support/OggWriter.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

namespace {

using simplesounddx::SimpleSoundDX;

constexpr int kRate = 44100;
// The track lasts well beyond its fade, which ends it.
constexpr size_t kTrackFrames = 5 * kRate;

std::vector<int16_t> samplesOf(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

std::vector<int16_t> readCapture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// One channel of an interleaved stereo capture.
struct Channel {
    const std::vector<int16_t>& capture;
    int side;
    size_t frames() const { return capture.size() / 2; }
    int operator()(size_t frame) const { return frame < frames() ? capture[2 * frame + side] : 0; }
    size_t firstNonZeroFrom(size_t frame) const {
        while (frame < frames() && (*this)(frame) == 0) {
            ++frame;
        }
        return frame;
    }
};

// Lets the device mix one buffer at a time, on the script's word: the device's clock stands still while the script
// takes its turn, however long that is.
class BufferGate {
public:
    // On the audio thread, before each buffer.
    void pass() {
        std::unique_lock lock(m_mutex);
        const uint64_t arrival = ++m_arrivals;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open || m_permits >= arrival; });
    }
    // One buffer is mixed: returns once the device is back at the gate with it done. Only while something is
    // heard: a silent device rests in the mixer and would not come back.
    void mixOne() {
        std::unique_lock lock(m_mutex);
        ++m_permits;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_arrivals > m_permits; });
    }
    // The device may mix one more buffer, and nothing waits for it to come back.
    void letOneIn() {
        const std::lock_guard lock(m_mutex);
        ++m_permits;
        m_changed.notify_all();
    }
    // Whether the device has come to the gate for every buffer it was let into, and no further.
    bool isInTheLastBufferLetIn() {
        const std::lock_guard lock(m_mutex);
        return m_arrivals == m_permits;
    }
    // Every buffer passes from now on, so that the device can close.
    void open() {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_arrivals = 0;
    uint64_t m_permits = 0;
    bool m_open = false;
};

size_t firstNonZero(const std::vector<int16_t>& samples) {
    return static_cast<size_t>(std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; }) -
                               samples.begin());
}

int peak(const std::vector<int16_t>& samples, size_t from, size_t count) {
    int best = 0;
    for (size_t i = from; i < from + count && i < samples.size(); ++i) {
        best = std::max(best, std::abs(static_cast<int>(samples[i])));
    }
    return best;
}

TEST(DiskAudioSceneTest, EffectsAndAFadingTrackLandInTheCaptureAsScripted) {
    const testsupport::TempFolder folder;
    const std::string capturePath = folder / "capture.raw";
    const testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    const testsupport::ScopedEnv file("SDL_DISKAUDIOFILE", capturePath);
    // The gate paces the device: it need not wait for a clock of its own between buffers.
    const testsupport::ScopedEnv pace("SDL_DISKAUDIODELAY", "0");
    testsupport::TestEngine engine;

    const std::string effectA =
        testsupport::writeOggVorbis(testsupport::makeTone(8820, kRate, 1, 1000.0, 10000.0), 1, kRate, 1);
    const std::string effectB =
        testsupport::writeOggVorbis(testsupport::makeTone(8820, kRate, 1, 700.0, 10000.0), 1, kRate, 2);
    const std::string track =
        testsupport::writeOggVorbis(testsupport::makeTone(kTrackFrames, kRate, 1, 300.0, 6000.0), 1, kRate, 3);
    const std::vector<int16_t> pcmA = samplesOf(soundtest::decodePcm(effectA));
    const std::vector<int16_t> pcmB = samplesOf(soundtest::decodePcm(effectB));
    const std::vector<int16_t> pcmTrack = samplesOf(soundtest::decodePcm(track));
    ASSERT_EQ(pcmA.size(), 8820u);
    ASSERT_EQ(pcmTrack.size(), kTrackFrames);
    ASSERT_EQ(firstNonZero(pcmA), 0u);
    ASSERT_EQ(firstNonZero(pcmB), 0u);
    ASSERT_EQ(firstNonZero(pcmTrack), 0u);

    BufferGate gate;
    plat::SdlAudioDevice* device = nullptr;
    SimpleSoundDX* sound =
        SimpleSoundDX::create(nullptr, [&](std::string& error) -> std::shared_ptr<plat::AudioDevice> {
            std::unique_ptr<plat::SdlAudioDevice> opened = plat::SdlAudioDevice::open(error, [&gate] { gate.pass(); });
            device = opened.get();
            return opened;
        });
    // However the scene ends, the device is let go and closed before the gate goes.
    struct CloseDevice {
        BufferGate& gate;
        ~CloseDevice() {
            gate.open();
            SimpleSoundDX::destroy();
        }
    } closeDevice{gate};
    ASSERT_TRUE(sound) << engine.log;
    ASSERT_TRUE(soundtest::loadBytes(*sound, "a", effectA, false));
    ASSERT_TRUE(soundtest::loadBytes(*sound, "b", effectB, false));
    ASSERT_TRUE(soundtest::loadBytes(*sound, "track", track, true));
    simplesound::SoundHandle* a = sound->createHandle("a", 1, 0);
    simplesound::SoundHandle* b = sound->createHandle("b", 1, 0);
    simplesound::SoundHandle* music = sound->createHandle("track", 1, 1);
    ASSERT_TRUE(a && b && music);
    ASSERT_FALSE(music->isStatic());
    music->setPan(-1.0f); // the right side only
    b->setPan(1.0f);      // the left side only

    // The script, in frames of the device's clock from the start of the track. Each step notes the clock
    // before and after it acts: a change it makes is mixed from the first callback after it, which starts
    // at a frame between the two (the same frame, as the gate holds the device meanwhile).
    constexpr uint64_t kPlayA = kRate / 10;
    constexpr uint64_t kPlayB = kRate / 2;
    constexpr uint64_t kFade = kRate * 22 / 10;
    struct Step {
        uint64_t before = 0;
        uint64_t after = 0;
    };
    Step playTrack;
    Step playA;
    Step playB;
    Step fade;
    // The first update of the fade that moves its level, the one that ends it, and the clock at the step before.
    Step fadeFirst;
    Step fadeLast;
    // The fade counts the milliseconds of its own step's update, which start at the step before it.
    uint64_t fadeCountsFrom = 0;
    uint64_t beforeFadeLast = 0;
    playTrack.before = device->getRenderedFrames();
    music->play();
    playTrack.after = device->getRenderedFrames();
    const uint64_t start = playTrack.before;
    uint64_t last = start;
    uint64_t carriedFrames = 0;
    bool playedA = false;
    bool playedB = false;
    bool faded = false;
    bool fadeMoved = false;
    bool fadeEnded = false;
    // The scene ends with the fade, or at the track's end when the fade never ended; the count of turns
    // only bounds a device that stopped playing.
    for (int turn = 0; turn < 100000 && !fadeEnded; ++turn) {
        Step step;
        step.before = device->getRenderedFrames();
        const uint64_t elapsed = step.before - start;
        if (elapsed >= kTrackFrames) {
            break;
        }
        const uint64_t previous = last;
        if (!playedA && elapsed >= kPlayA) {
            a->play();
            playedA = true;
            playA = {step.before, device->getRenderedFrames()};
        }
        if (!playedB && elapsed >= kPlayB) {
            b->play();
            playedB = true;
            playB = {step.before, device->getRenderedFrames()};
        }
        const bool fadesNow = !faded && elapsed >= kFade;
        if (fadesNow) {
            music->setFadeOut(0.5f);
            music->stop();
            faded = true;
        }
        // Updates in whole milliseconds of the device's clock.
        carriedFrames += step.before - last;
        last = step.before;
        const uint64_t ms = carriedFrames * 1000 / kRate;
        carriedFrames -= ms * kRate / 1000;
        sound->update(static_cast<int>(ms));
        step.after = device->getRenderedFrames();
        if (fadesNow) {
            fade = step;
            fadeCountsFrom = previous;
        }
        if (faded && !fadeMoved && ms > 0) {
            fadeMoved = true;
            fadeFirst = step;
        }
        if (faded && !fadeEnded && !music->isPlaying()) {
            fadeEnded = true;
            fadeLast = step;
            beforeFadeLast = previous;
        }
        if (music->isPlaying()) {
            gate.mixOne();
        }
    }
    ASSERT_TRUE(faded) << "the device did not play";
    ASSERT_TRUE(playedA && playedB && fadeMoved && fadeEnded) << "the fade did not end within the scene";
    // Once nothing is heard the device writes no more silence: it rests in the mixer within the next buffer it is let
    // into, and comes back for no other. The bound on the looks only ends a device that never rests.
    gate.letOneIn();
    bool rested = false;
    for (int look = 0; look < 120000 && !rested; ++look) {
        rested = device->isResting();
        if (!rested) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_TRUE(rested);
    EXPECT_TRUE(gate.isInTheLastBufferLetIn());
    gate.open();
    SimpleSoundDX::destroy(); // closes the device, and with it the capture file

    // The fade took half a second of the device's clock: the update that ended it was the first whose
    // milliseconds reached 500 (give or take the carried fraction and the fade timer's float steps).
    constexpr uint64_t kHalfSecond = kRate / 2;
    constexpr uint64_t kFewMs = kRate * 3 / 1000;
    EXPECT_GE(fadeLast.before - fadeCountsFrom + kFewMs, kHalfSecond);
    EXPECT_LT(beforeFadeLast - fadeCountsFrom, kHalfSecond + kFewMs);

    const std::vector<int16_t> capture = readCapture(capturePath);
    const Channel left{capture, 0};
    const Channel right{capture, 1};
    // A step's change lands between its notes; the track's start between the notes of its play. So the
    // capture's distance from the track's start to a change lies between these two.
    const auto earliest = [&](const Step& step) { return step.before - std::min(step.before, playTrack.after); };
    const auto latest = [&](const Step& step) { return step.after - playTrack.before; };

    // The track alone is on the right; effect A (centred) adds to both sides, effect B is on the left only.
    // The capture holds the whole fade: the device writes until the track is silent, then rests.
    const size_t t0 = right.firstNonZeroFrom(0);
    ASSERT_GE(right.frames(), t0 + earliest(fadeLast));
    const size_t a0 = left.firstNonZeroFrom(t0);
    const size_t afterA = a0 + pcmA.size();
    const size_t b0 = left.firstNonZeroFrom(afterA);
    EXPECT_GE(a0 - t0, earliest(playA));
    EXPECT_LE(a0 - t0, latest(playA));
    EXPECT_GE(b0 - t0, earliest(playB));
    EXPECT_LE(b0 - t0, latest(playB));
    EXPECT_GE(latest(playA), kPlayA);
    EXPECT_GE(latest(playB), kPlayB);
    for (size_t i = 0; i < pcmA.size(); ++i) {
        ASSERT_EQ(left(a0 + i), pcmA[i]) << "effect A, frame " << i;
    }
    for (size_t i = 0; i < pcmB.size(); ++i) {
        ASSERT_EQ(left(b0 + i), pcmB[i]) << "effect B, frame " << i;
    }
    EXPECT_EQ(left.firstNonZeroFrom(b0 + pcmB.size()), left.frames()); // nothing more on the left

    // On the right the track plays exactly as decoded (the ring's refills included) until the fade's first
    // update lowers it.
    size_t fadeStart = t0;
    for (; fadeStart < t0 + pcmTrack.size(); ++fadeStart) {
        const size_t k = fadeStart - t0;
        const int fromA = fadeStart >= a0 && fadeStart < afterA ? pcmA[fadeStart - a0] : 0;
        if (right(fadeStart) != pcmTrack[k] + fromA) {
            break;
        }
    }
    // A slightly lower level shows in the samples within a period of the track's tone.
    constexpr size_t kPeriod = kRate / 300;
    EXPECT_GE(fadeStart - t0, earliest(fade));
    EXPECT_LE(fadeStart - t0, latest(fadeFirst) + kPeriod);

    // Then the level only falls, and the track is silent once the update that ended the fade lands.
    size_t silentFrom = fadeStart;
    for (size_t frame = fadeStart; frame < right.frames(); ++frame) {
        if (right(frame) != 0) {
            silentFrom = frame + 1;
        }
    }
    // The level falls linearly, so the track rounds to silence only within the fade's last millisecond: with
    // the update that ended it.
    EXPECT_GE(silentFrom - t0 + kPeriod, earliest(fadeLast));
    EXPECT_LE(silentFrom - t0, latest(fadeLast));
    constexpr size_t kWindow = kRate / 100;
    double previous = 1.0;
    for (size_t at = fadeStart; at + kWindow < silentFrom; at += kWindow) {
        std::vector<int16_t> window;
        for (size_t frame = at; frame < at + kWindow; ++frame) {
            window.push_back(static_cast<int16_t>(right(frame)));
        }
        const double level = static_cast<double>(peak(window, 0, kWindow)) / peak(pcmTrack, at - t0, kWindow);
        EXPECT_LE(level, previous + 0.02) << "at frame " << at - t0;
        previous = level;
    }
}

} // namespace
