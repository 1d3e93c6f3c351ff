// One scripted scene rendered through SDL's disk audio driver into a file: two effects and a streamed
// track that fades out, after which the device rests. The script runs on the device's own clock (frames
// rendered), and the checks read sample positions in the capture, never the wall clock.
#include "SoundTest.h"
#include "plat/SdlAudioDevice.h"
#include "tests/support/OggWriter.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using simplesounddx::SimpleSoundDX;

constexpr int kRate = 44100;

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
    const testsupport::ScopedEnv pace("SDL_DISKAUDIODELAY", "10"); // about twice real time
    testsupport::TestEngine engine;

    const std::string effectA =
        testsupport::writeOggVorbis(testsupport::makeTone(8820, kRate, 1, 1000.0, 10000.0), 1, kRate, 1);
    const std::string effectB =
        testsupport::writeOggVorbis(testsupport::makeTone(8820, kRate, 1, 700.0, 10000.0), 1, kRate, 2);
    const std::string track =
        testsupport::writeOggVorbis(testsupport::makeTone(3 * kRate, kRate, 1, 300.0, 6000.0), 1, kRate, 3);
    const std::vector<int16_t> pcmA = samplesOf(soundtest::decodePcm(effectA));
    const std::vector<int16_t> pcmB = samplesOf(soundtest::decodePcm(effectB));
    const std::vector<int16_t> pcmTrack = samplesOf(soundtest::decodePcm(track));
    ASSERT_EQ(pcmA.size(), 8820u);
    ASSERT_EQ(pcmTrack.size(), 3u * kRate);
    ASSERT_EQ(firstNonZero(pcmA), 0u);
    ASSERT_EQ(firstNonZero(pcmB), 0u);
    ASSERT_EQ(firstNonZero(pcmTrack), 0u);

    plat::AudioDevice* device = nullptr;
    SimpleSoundDX* sound =
        SimpleSoundDX::create(nullptr, [&device](std::string& error) -> std::shared_ptr<plat::AudioDevice> {
            std::shared_ptr<plat::AudioDevice> opened = plat::SdlAudioDevice::open(error);
            device = opened.get();
            return opened;
        });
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

    // The script, in frames of the device's clock from the start of the track.
    constexpr uint64_t kPlayA = kRate / 10;
    constexpr uint64_t kPlayB = kRate / 2;
    constexpr uint64_t kFade = kRate * 22 / 10;
    constexpr uint64_t kEnd = kRate * 3;
    const uint64_t start = device->getRenderedFrames();
    music->play();
    uint64_t last = start;
    uint64_t carriedFrames = 0;
    bool playedA = false;
    bool playedB = false;
    bool faded = false;
    for (int turn = 0; turn < 30000; ++turn) {
        const uint64_t now = device->getRenderedFrames();
        const uint64_t elapsed = now - start;
        if (elapsed >= kEnd) {
            break;
        }
        if (!playedA && elapsed >= kPlayA) {
            a->play();
            playedA = true;
        }
        if (!playedB && elapsed >= kPlayB) {
            b->play();
            playedB = true;
        }
        if (!faded && elapsed >= kFade) {
            music->setFadeOut(0.5f);
            music->stop();
            faded = true;
        }
        // Updates in whole milliseconds of the device's clock.
        carriedFrames += now - last;
        last = now;
        const uint64_t ms = carriedFrames * 1000 / kRate;
        carriedFrames -= ms * kRate / 1000;
        sound->update(static_cast<int>(ms));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(faded) << "the device did not play";
    SimpleSoundDX::destroy(); // closes the device, and with it the capture file

    const std::vector<int16_t> capture = readCapture(capturePath);
    const Channel left{capture, 0};
    const Channel right{capture, 1};
    // Commands take effect at the next callback after the script saw their time.
    constexpr size_t kLatency = 8192;

    // The track alone is on the right; effect A (centred) adds to both sides, effect B is on the left only.
    // The capture holds the whole fade: the device writes until the track is silent, then rests.
    const size_t t0 = right.firstNonZeroFrom(0);
    ASSERT_LT(t0 + kFade + kRate / 2, right.frames());
    const size_t a0 = left.firstNonZeroFrom(t0);
    const size_t afterA = a0 + pcmA.size();
    const size_t b0 = left.firstNonZeroFrom(afterA);
    EXPECT_GE(a0 - t0, kPlayA);
    EXPECT_LT(a0 - t0, kPlayA + kLatency);
    EXPECT_GE(b0 - t0, kPlayB);
    EXPECT_LT(b0 - t0, kPlayB + kLatency);
    for (size_t i = 0; i < pcmA.size(); ++i) {
        ASSERT_EQ(left(a0 + i), pcmA[i]) << "effect A, frame " << i;
    }
    for (size_t i = 0; i < pcmB.size(); ++i) {
        ASSERT_EQ(left(b0 + i), pcmB[i]) << "effect B, frame " << i;
    }
    EXPECT_EQ(left.firstNonZeroFrom(b0 + pcmB.size()), left.frames()); // nothing more on the left

    // On the right the track plays exactly as decoded (the ring's refills included) until the fade starts.
    size_t fadeStart = t0;
    for (; fadeStart < t0 + pcmTrack.size(); ++fadeStart) {
        const size_t k = fadeStart - t0;
        const int fromA = fadeStart >= a0 && fadeStart < afterA ? pcmA[fadeStart - a0] : 0;
        if (right(fadeStart) != pcmTrack[k] + fromA) {
            break;
        }
    }
    EXPECT_GE(fadeStart - t0, kFade);
    EXPECT_LT(fadeStart - t0, kFade + kLatency);

    // Then the level only falls, and the track is silent about half a second after the fade began.
    size_t silentFrom = fadeStart;
    for (size_t frame = fadeStart; frame < right.frames(); ++frame) {
        if (right(frame) != 0) {
            silentFrom = frame + 1;
        }
    }
    EXPECT_GE(silentFrom - fadeStart, static_cast<size_t>(kRate * 4 / 10));
    EXPECT_LE(silentFrom - fadeStart, static_cast<size_t>(kRate * 6 / 10));
    // Once nothing is heard the device writes no more silence: the capture ends within a few buffers.
    EXPECT_LT(right.frames() - silentFrom, kLatency);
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
