// The WAVE and MPEG audio readers on memory streams: the samples they decode, their start byte and rewind, what
// they refuse, and the damage they report or refuse when a file stops short of what its header gives.
#include "simplesound/Mp3FileReader.h"
#include "simplesound/SoundInputStreamAdapter.h"
#include "simplesound/WaveFileReader.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/OggWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gmock/gmock.h>
#include <memory>

namespace {

constexpr int kMp3Frames = 11025; // half a second at 22050 Hz

std::string mp3Tone() {
    return testsupport::readFile(QUILLAMOOR_SOUND_FIXTURES "/tone440.mp3");
}

// Opens the reader on bytes (served in chunks of 777 bytes, as a slow stream would), holding the adapter's count
// for the call as the engine does.
bool openOn(simplesounddx::FileReaderInt& reader, const std::string& bytes) {
    // Chunks of 777 bytes make reads stop at sizes that match no header or frame boundary.
    auto* adapter = new simplesound::SoundInputStreamAdapter(new testsupport::MemoryStream(bytes, 777));
    adapter->addRef();
    const bool opened = reader.open(adapter);
    adapter->release();
    return opened;
}

// Everything the reader decodes, asking in pieces of an odd size.
std::vector<int16_t> readAll(simplesounddx::FileReaderInt& reader) {
    std::vector<int16_t> samples;
    std::vector<int16_t> piece(1001);
    for (;;) {
        // read takes and returns a count of bytes: 1001 samples ask for 2002 bytes, and got / 2
        // drops any odd trailing byte. A result of zero or less ends the loop.
        const int got = reader.read(piece.data(), static_cast<int>(piece.size() * 2));
        if (got <= 0) {
            return samples;
        }
        samples.insert(samples.end(), piece.begin(), piece.begin() + got / 2);
    }
}

TEST(WaveFileReaderTest, DecodesEightAndSixteenBitMonoAndStereo) {
    struct Case {
        int bits;
        int channels;
        int rate;
    };
    // These cases cover 8- and 16-bit samples, mono and stereo, at four different rates.
    for (const Case c : {Case{16, 1, 8000}, Case{16, 2, 44100}, Case{8, 1, 11025}, Case{8, 2, 22050}}) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.channels) + " channels");
        const std::vector<int16_t> tone = testsupport::makeTone(3000, c.rate, c.channels, 440.0, 8000.0);
        std::vector<int16_t> expected = tone;
        if (c.bits == 8) {
            // Only the high byte survives.
            for (int16_t& sample : expected) {
                // The shift floors, so 1000 becomes 3 x 256 = 768 and -1000 becomes -4 x 256 =
                // -1024.
                sample = static_cast<int16_t>((sample >> 8) * 256);
            }
        }
        const std::string file = testsupport::writeWave(tone, c.channels, c.rate, c.bits);
        // Frame 1000, and a byte into it.
        const int startByte = 1000 * c.channels * 2 + 1;
        simplesounddx::WaveFileReader reader(startByte);
        ASSERT_TRUE(openOn(reader, file)) << reader.getError();
        EXPECT_EQ(reader.getSampleRate(), c.rate);
        EXPECT_EQ(reader.getChannels(), c.channels);
        EXPECT_EQ(reader.getPcmBytes(), 2000 * c.channels * 2);
        const std::vector<int16_t> tail(expected.begin() + 1000 * c.channels, expected.end());
        EXPECT_EQ(readAll(reader), tail);
        EXPECT_EQ(reader.getDamage(), "");
        reader.rewind();
        EXPECT_EQ(readAll(reader), tail) << "a rewind returns to the start byte";

        // A start byte equal to the whole data length, the first byte past the end, falls back to
        // the beginning.
        simplesounddx::WaveFileReader past(static_cast<int>(expected.size()) * 2);
        ASSERT_TRUE(openOn(past, file));
        EXPECT_EQ(readAll(past), expected) << "a start past the end plays from the beginning";
    }
}

TEST(WaveFileReaderTest, RefusesWhatIsNotPlayablePcm) {
    const std::string good = testsupport::writeWave(testsupport::makeTone(100, 8000, 1, 440.0, 8000.0), 1, 8000);
    // with() overwrites bytes at an offset of a good file; the other cases cut the file short or
    // are empty. Each reason only has to appear within getError.
    const auto with = [&good](size_t at, const std::string& bytes) {
        std::string changed = good;
        changed.replace(at, bytes.size(), bytes);
        return changed;
    };
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"", "not a RIFF WAVE file"},
        {with(8, "AVI "), "not a RIFF WAVE file"},
        {with(20, std::string("\3\0", 2)), "format tag 3, not PCM"},
        {with(34, std::string("\x18\0", 2)), "24 bits"},
        {with(22, std::string("\6\0", 2)), "channels 6"},
        {with(24, std::string("\0\0\0\0", 4)), "rate 0 Hz"},
        {good.substr(0, 12), "no \"fmt \" chunk"},
        {good.substr(0, 50), "no \"data\" chunk"},
        {with(12, "data"), "the \"data\" chunk comes before the \"fmt \" chunk"},
        {with(54, std::string("\1\0\0\0", 4)), "a length of 0 frames"},
        {with(54, std::string("\xFE\xFF\xFF\xFF", 4)), "more than a voice can hold"},
        {with(40, std::string("\xF0\xFF\xFF\x7F", 4)), "a chunk runs past"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        simplesounddx::WaveFileReader reader;
        EXPECT_FALSE(openOn(reader, c.bytes));
        EXPECT_THAT(reader.getError(), testing::HasSubstr(c.reason));
    }
}

TEST(WaveFileReaderTest, ACutFileDeliversWhatItHoldsThenReportsTheDamage) {
    const std::vector<int16_t> tone = testsupport::makeTone(3000, 8000, 2, 440.0, 8000.0);
    const std::string file = testsupport::writeWave(tone, 2, 8000);
    // 1000 whole frames and half of one more.
    simplesounddx::WaveFileReader reader;
    // file.size() - tone.size() * 2 is the length before the samples. Adding 4002 keeps 1000
    // stereo frames of 4 bytes plus 2 bytes of a frame. The reader delivers 2000 samples, drops
    // the half frame, and reports the 3000 - 1000 = 2000 missing frames. A rewind clears the
    // damage.
    ASSERT_TRUE(openOn(reader, file.substr(0, file.size() - tone.size() * 2 + 4002)));
    EXPECT_EQ(readAll(reader), std::vector<int16_t>(tone.begin(), tone.begin() + 2000));
    EXPECT_THAT(reader.getDamage(), testing::HasSubstr("the file ends 2000 frames before"));
    reader.rewind();
    EXPECT_EQ(reader.getDamage(), "");
}

// The decoder's frames reach back into earlier ones: the same stretch decoded after different seeks may differ in
// its last bit.
void expectNearlyEqual(const std::vector<int16_t>& actual, const std::vector<int16_t>& expected) {
    // Sizes must match exactly, but each sample may differ by at most 4.
    ASSERT_EQ(actual.size(), expected.size());
    int worst = 0;
    for (size_t i = 0; i < actual.size(); ++i) {
        worst = std::max(worst, std::abs(actual[i] - expected[i]));
    }
    EXPECT_LE(worst, 4);
}

TEST(Mp3FileReaderTest, DecodesTheToneItWasMadeFrom) {
    simplesounddx::Mp3FileReader reader;
    ASSERT_TRUE(openOn(reader, mp3Tone())) << reader.getError();
    EXPECT_EQ(reader.getSampleRate(), 22050);
    EXPECT_EQ(reader.getChannels(), 1);
    EXPECT_EQ(reader.getPcmBytes(), kMp3Frames * 2);
    const std::vector<int16_t> samples = readAll(reader);
    ASSERT_EQ(samples.size(), static_cast<size_t>(kMp3Frames));
    EXPECT_EQ(reader.getDamage(), "");
    // A 440 Hz sine at half of full scale: 440 crossings of zero in half a second, peaks near 16384.
    int crossings = 0;
    int peak = 0;
    // Skipping 1000 samples at each end measures only the steady middle of the tone. A 440 Hz sine
    // crosses zero twice a cycle, so 880 crossings a second are expected.
    for (size_t i = 1000; i < samples.size() - 1000; ++i) {
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    }
    const double seconds = static_cast<double>(samples.size() - 2000) / 22050;
    EXPECT_NEAR(crossings / seconds, 880.0, 20.0);
    EXPECT_NEAR(peak, 16384, 1600);

    // 10001 bytes lands one byte into frame 5000. It leaves 6025 frames, (11025 - 5000) x 2 =
    // 12050 bytes, compared loosely against the full decode from frame 5000.
    simplesounddx::Mp3FileReader late(5000 * 2 + 1);
    ASSERT_TRUE(openOn(late, mp3Tone()));
    EXPECT_EQ(late.getPcmBytes(), (kMp3Frames - 5000) * 2);
    const std::vector<int16_t> fromStart(samples.begin() + 5000, samples.end());
    expectNearlyEqual(readAll(late), fromStart);
    late.rewind();
    expectNearlyEqual(readAll(late), fromStart);
}

TEST(Mp3FileReaderTest, RefusesWhatHoldsNoMpegAudioAndACutOrDamagedFile) {
    std::string noise(6000, '\0');
    for (size_t i = 0; i < noise.size(); ++i) {
        // A fixed formula fills the noise, so every run sees the same bytes.
        noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    const std::string whole = mp3Tone();
    std::string scrambled = whole;
    // Overwriting 400 bytes inside a whole file leaves its Info frame promising frames the damaged
    // data no longer holds.
    scrambled.replace(1200, 400, noise.substr(0, 400));
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"", "no MPEG audio found"},
        {std::string(4000, '\0'), "no MPEG audio found"},
        {noise, ""},
        {whole.substr(0, 40), ""},
        {whole.substr(0, whole.size() / 2), "MPEG frames its Info frame gives: it is cut or damaged"},
        {scrambled, "MPEG frames its Info frame gives: it is cut or damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        simplesounddx::Mp3FileReader reader;
        EXPECT_FALSE(openOn(reader, c.bytes));
        EXPECT_THAT(reader.getError(), testing::HasSubstr(c.reason));
        // An empty reason matches any error through HasSubstr, so for those cases this check alone
        // requires that some error was given.
        EXPECT_NE(reader.getError(), "");
    }
}

} // namespace
