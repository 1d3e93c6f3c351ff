// musicrender run as a child process on a content root written for each test: an Ogg clip renders with
// its fade-in and wraps when it loops, a module clip starts at its start order, WAVE and MP3 clips render,
// what cannot play or does not exist fails with a reason, and a damaged file is named once in a warning.
#include "tests/support/ChildProcess.h"
#include "tests/support/OggWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestModule.h"
#include "tests/support/WavWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gmock/gmock.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::ChildProcess;

// This is the rate of the mix the tool writes. samplesOf checks it, and peak uses it to turn
// seconds into sample indices.
constexpr int kRate = 44100;

// The lines of text that do not hold name.
std::string withoutLinesNaming(const std::string& text, const std::string& name) {
    std::string kept;
    // If the text ends in a newline, start lands on its size and the loop stops with no empty line
    // added. A last line without a newline is still kept, and one is appended to it.
    for (size_t start = 0; start < text.size();) {
        // When no newline is left, find returns npos and min clamps it to the text's size, so the
        // last line runs to the end.
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        if (line.find(name) == std::string::npos) {
            kept += line + "\n";
        }
        start = end + 1;
    }
    return kept;
}

class MusicRenderTest : public testing::Test {
protected:
    MusicRenderTest() {
        // Every test renders from this one theme, so the cut module is read, and warned of,
        // whatever clip is asked for.
        m_root.write("theme.xml", R"(<theme>
            <music name="tone" file="audio/tone.ogg" fadeInTime="1" fadeOutTime="0" loop="true"/>
            <music name="once" file="audio/tone.ogg" fadeInTime="0" loop="false"/>
            <mod name="sinemod" file="audio/sine.mod"/>
            <music name="song" fullPath="sinemod" fadeInTime="0" offset="1"/>
            <music name="wave" file="audio/tone.wav" loop="true"/>
            <music name="mp3" file="audio/tone.mp3" loop="true"/>
            <music name="cutmp3" file="audio/cut.mp3" loop="true"/>
            <music name="damagedogg" file="audio/damaged.ogg" loop="true"/>
            <mod name="cutmod" file="audio/cut.mod"/>
            <music name="cutsong" fullPath="cutmod"/>
            <music name="riff" file="audio/riff.wav"/></theme>)");
        m_root.write("audio/tone.ogg",
                     testsupport::writeOggVorbis(testsupport::makeTone(3 * 8000, 8000, 1, 440.0, 8000.0), 1, 8000));
        m_root.write("audio/sine.mod", testsupport::sineModule());
        // The file holds only the four-byte tag and nothing to decode, so its clip cannot be
        // played.
        m_root.write("audio/riff.wav", "RIFF");
        m_root.write("audio/tone.wav",
                     testsupport::writeWave(testsupport::makeTone(22050, 22050, 2, 440.0, 8000.0), 2, 22050, 8));
        const std::string mp3 = testsupport::readFile(QUILLAMOOR_SOUND_FIXTURES "/tone440.mp3");
        m_root.write("audio/tone.mp3", mp3);
        // The MP3 and module are cut short, so their files fail partway through rather than at the
        // start.
        m_root.write("audio/cut.mp3", mp3.substr(0, mp3.size() / 2));
        const std::string module = testsupport::sineModule();
        m_root.write("audio/cut.mod", module.substr(0, module.size() - 100));
        // Twenty seconds of tone, a few seconds to a page, with bytes inside its second page of sound overwritten:
        // that page fails its check.
        std::string ogg =
            testsupport::writeOggVorbis(testsupport::makeTone(20 * 8000, 8000, 1, 440.0, 8000.0), 1, 8000);
        std::vector<size_t> pages;
        // Each Ogg page begins with the capture pattern "OggS", so every offset found is the start
        // of a page.
        for (size_t at = ogg.find("OggS"); at != std::string::npos; at = ogg.find("OggS", at + 1)) {
            pages.push_back(at);
        }
        EXPECT_GE(pages.size(), 5u) << "two pages of headers, then sound";
        // Index 3 is the fourth page: two header pages, the first page of sound, then this second
        // one. The 100 bytes start 1000 bytes into it, so the page's own check fails while the
        // pages before it still decode.
        for (size_t i = pages.at(3) + 1000; i < pages.at(3) + 1100; ++i) {
            ogg[i] = static_cast<char>(i * 37);
        }
        m_root.write("audio/damaged.ogg", ogg);
    }

    ChildProcess::Result run(std::vector<std::string> args) {
        // The program name and the content root go in front of the test's own arguments, so each
        // test passes only the clip and its options.
        args.insert(args.begin(), {"musicrender", "--root", m_root.path()});
        ChildProcess child([&](int output) {
            // The descriptor the child is given becomes standard output, so result.output holds
            // what the tool prints.
            dup2(output, STDOUT_FILENO);
            std::vector<char*> argv;
            for (std::string& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            execv(QUILLAMOOR_MUSICRENDER, argv.data());
            // This is reached only if execv fails to start the tool, and it gives the usual exit
            // code for that.
            return 127;
        });
        return child.finish(600000);
    }

    // The interleaved samples of a WAV file the tool wrote, after checking its header.
    std::vector<int16_t> samplesOf(const std::string& path) {
        const std::string bytes = testsupport::readFile(path);
        // EXPECT rather than ASSERT lets the test go on, so a short file is reported and then
        // yields no samples.
        EXPECT_GE(bytes.size(), 44u);
        if (bytes.size() < 44) {
            return {};
        }
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        uint32_t rate = 0;
        uint16_t channels = 0;
        uint32_t dataBytes = 0;
        // These offsets follow the plain 44-byte WAVE header: channel count at 22, rate at 24 and
        // data size at 40, with samples from 44 on.
        std::memcpy(&channels, bytes.data() + 22, 2);
        std::memcpy(&rate, bytes.data() + 24, 4);
        std::memcpy(&dataBytes, bytes.data() + 40, 4);
        EXPECT_EQ(channels, 2);
        EXPECT_EQ(rate, static_cast<uint32_t>(kRate));
        EXPECT_EQ(dataBytes, bytes.size() - 44);
        std::vector<int16_t> samples((bytes.size() - 44) / 2);
        std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
        return samples;
    }

    // The loudest sample between two times in seconds.
    static int peak(const std::vector<int16_t>& samples, double from, double to) {
        // Seconds are turned into frames and then doubled for the two interleaved channels. For
        // example, 0.5 s gives 22050 frames and index 44100. Both ends are clamped, so a window
        // past the end yields 0.
        const auto begin = std::min(samples.size(), static_cast<size_t>(from * kRate) * 2);
        const auto end = std::min(samples.size(), static_cast<size_t>(to * kRate) * 2);
        int loudest = 0;
        for (size_t i = begin; i < end; ++i) {
            loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
        }
        return loudest;
    }

    testsupport::TempFolder m_root;
    testsupport::TempFolder m_out;
};

TEST_F(MusicRenderTest, AnOggClipFadesInAndWrapsWhenItLoops) {
    const ChildProcess::Result result = run({"tone", "--seconds", "4.5", "--out", m_out / "tone.wav"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    // 4.5 s at 44100 Hz is 198450 frames, and the sample count below is twice that for stereo.
    EXPECT_THAT(result.output, testing::HasSubstr("tone\taudio/tone.ogg\t198450 frames"));
    const std::vector<int16_t> samples = samplesOf(m_out / "tone.wav");
    EXPECT_EQ(samples.size(), 4.5 * kRate * 2);
    // With a one-second fade-in, the level rises from the first 0.2 s to 0.5–0.7 s and again to
    // 1.5–2.0 s.
    EXPECT_LT(peak(samples, 0.0, 0.2), peak(samples, 0.5, 0.7));
    EXPECT_LT(peak(samples, 0.5, 0.7), peak(samples, 1.5, 2.0));
    // The tone lasts 3 s, so sound after 3.5 s can only come from the loop.
    EXPECT_GT(peak(samples, 3.5, 4.5), 1000) << "past the clip's end it plays from its start again";
}

TEST_F(MusicRenderTest, APlainClipEndsInSilence) {
    const ChildProcess::Result result = run({"once", "--seconds", "4", "--out", m_out / "once.wav"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::vector<int16_t> samples = samplesOf(m_out / "once.wav");
    EXPECT_GT(peak(samples, 0.5, 2.5), 1000);
    // The clip does not loop and its 3 s tone has ended by 3.5 s, so the output there must be
    // exact silence.
    EXPECT_EQ(peak(samples, 3.5, 4.0), 0);
}

TEST_F(MusicRenderTest, AModuleClipStartsAtItsStartOrder) {
    const ChildProcess::Result result = run({"song", "--seconds", "1", "--out", m_out / "song.wav"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    // The clip's offset starts it at a later order. The test only asks that this order makes sound
    // within the first second.
    EXPECT_GT(peak(samplesOf(m_out / "song.wav"), 0.1, 1.0), 1000);
}

// The tone is 8-bit stereo at 22050 Hz, the MP3 mono at 22050 Hz: both come out at the mix's rate and loop.
TEST_F(MusicRenderTest, WaveAndMp3ClipsRenderAndLoop) {
    for (const char* clip : {"wave", "mp3"}) {
        SCOPED_TRACE(clip);
        const std::string out = m_out / (std::string(clip) + ".wav");
        const ChildProcess::Result result = run({clip, "--seconds", "2.5", "--out", out});
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        // The theme's modules open as it is read: the cut one is warned of, whatever clip is rendered.
        EXPECT_EQ(withoutLinesNaming(result.errors, "\"audio/cut.mod\""), "");
        const std::vector<int16_t> samples = samplesOf(out);
        EXPECT_EQ(samples.size(), 2.5 * kRate * 2);
        EXPECT_GT(peak(samples, 0.1, 0.4), 1000);
        // The window from 2.1 s to 2.4 s lies past the clip's end, so sound there shows that it
        // looped.
        EXPECT_GT(peak(samples, 2.1, 2.4), 1000) << "past the clip's end it plays from its start again";
    }
}

// Whether the damage stops the file at its start or in its middle, the author hears why, once.
TEST_F(MusicRenderTest, ADamagedFileIsWarnedOnceNamingIt) {
    // The cut MP3 and cut module end the run with status 1. The damaged Ogg still renders with
    // status 0 and plays up to its bad page.
    const struct {
        const char* clip;
        const char* file;
        int status;
    } cases[] = {
        {"cutmp3", "audio/cut.mp3", 1},
        {"cutsong", "audio/cut.mod", 1},
        {"damagedogg", "audio/damaged.ogg", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        const std::string out = m_out / (std::string(c.clip) + ".wav");
        const ChildProcess::Result result = run({c.clip, "--seconds", "12", "--out", out});
        EXPECT_EQ(result.exitCode, c.status) << result.errors;
        const std::string warning = std::string("musicrender: Warning: music file \"") + c.file + "\": ";
        EXPECT_THAT(result.errors, testing::HasSubstr(warning));
        // Since the warning was found above, the first and last matches being at the same place
        // means it appears exactly once.
        EXPECT_EQ(result.errors.find(warning), result.errors.rfind(warning)) << "warned once";
        if (c.status == 0) {
            const std::vector<int16_t> samples = samplesOf(out);
            EXPECT_GT(peak(samples, 0.5, 2.0), 1000) << "the part before the damage plays";
            // The bad page lies a few seconds into the twenty-second tone, so a stop there leaves
            // 11–12 s silent.
            EXPECT_EQ(peak(samples, 11.0, 12.0), 0) << "the music stopped at the damage";
        }
    }
}

// The last argument is a file name that the test moves into the output folder before running.
struct Failure {
    std::vector<std::string> args;
    int status;
    const char* reason;
};

TEST_F(MusicRenderTest, WhatCannotBeRenderedFailsWithAReason) {
    // Usage errors, such as zero seconds or no --seconds at all, exit with 2. A missing clip, an
    // unplayable file or an absent theme exit with 1.
    const Failure cases[] = {
        {{"absent", "--seconds", "1", "--out", "x.wav"}, 1, "has no music \"absent\""},
        {{"riff", "--seconds", "1", "--out", "x.wav"}, 1, "\"riff\" (audio/riff.wav) cannot be played"},
        {{"tone", "--seconds", "0", "--out", "x.wav"}, 2, "usage: musicrender"},
        {{"tone", "--out", "x.wav"}, 2, "usage: musicrender"},
        {{"tone", "--seconds", "1", "--theme", "none.xml", "--out", "x.wav"}, 1, "none.xml"},
    };
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.reason);
        std::vector<std::string> args = c.args;
        // Every case ends with "--out" and a bare name, so only the last element needs the folder
        // put before it.
        args.back() = m_out / args.back();
        const ChildProcess::Result result = run(args);
        EXPECT_EQ(result.exitCode, c.status);
        EXPECT_THAT(result.errors, testing::HasSubstr(c.reason));
    }
}

} // namespace
