// musicrender run as a child process on a content root written for each test: an Ogg clip renders with
// its fade-in and wraps when it loops, a module clip starts at its start order, and what cannot play or
// does not exist fails with a reason.
#include "tests/support/ChildProcess.h"
#include "tests/support/OggWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestModule.h"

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

constexpr int kRate = 44100;

class MusicRenderTest : public testing::Test {
protected:
    MusicRenderTest() {
        m_root.write("theme.xml", R"(<theme>
            <music name="tone" file="audio/tone.ogg" fadeInTime="1" fadeOutTime="0" loop="true"/>
            <music name="once" file="audio/tone.ogg" fadeInTime="0" loop="false"/>
            <mod name="sinemod" file="audio/sine.mod"/>
            <music name="song" fullPath="sinemod" fadeInTime="0" offset="1"/>
            <music name="wave" file="audio/tone.wav"/></theme>)");
        m_root.write("audio/tone.ogg",
                     testsupport::writeOggVorbis(testsupport::makeTone(3 * 8000, 8000, 1, 440.0, 8000.0), 1, 8000));
        m_root.write("audio/sine.mod", testsupport::sineModule());
        m_root.write("audio/tone.wav", "RIFF");
    }

    ChildProcess::Result run(std::vector<std::string> args) {
        args.insert(args.begin(), {"musicrender", "--root", m_root.path()});
        ChildProcess child([&](int output) {
            dup2(output, STDOUT_FILENO);
            std::vector<char*> argv;
            for (std::string& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            execv(QUILLAMOOR_MUSICRENDER, argv.data());
            return 127;
        });
        return child.finish(600000);
    }

    // The interleaved samples of a WAV file the tool wrote, after checking its header.
    std::vector<int16_t> samplesOf(const std::string& path) {
        const std::string bytes = testsupport::readFile(path);
        EXPECT_GE(bytes.size(), 44u);
        if (bytes.size() < 44) {
            return {};
        }
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        uint32_t rate = 0;
        uint16_t channels = 0;
        uint32_t dataBytes = 0;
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
    EXPECT_THAT(result.output, testing::HasSubstr("tone\taudio/tone.ogg\t198450 frames"));
    const std::vector<int16_t> samples = samplesOf(m_out / "tone.wav");
    EXPECT_EQ(samples.size(), 4.5 * kRate * 2);
    EXPECT_LT(peak(samples, 0.0, 0.2), peak(samples, 0.5, 0.7));
    EXPECT_LT(peak(samples, 0.5, 0.7), peak(samples, 1.5, 2.0));
    EXPECT_GT(peak(samples, 3.5, 4.5), 1000) << "past the clip's end it plays from its start again";
}

TEST_F(MusicRenderTest, APlainClipEndsInSilence) {
    const ChildProcess::Result result = run({"once", "--seconds", "4", "--out", m_out / "once.wav"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::vector<int16_t> samples = samplesOf(m_out / "once.wav");
    EXPECT_GT(peak(samples, 0.5, 2.5), 1000);
    EXPECT_EQ(peak(samples, 3.5, 4.0), 0);
}

TEST_F(MusicRenderTest, AModuleClipStartsAtItsStartOrder) {
    const ChildProcess::Result result = run({"song", "--seconds", "1", "--out", m_out / "song.wav"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_GT(peak(samplesOf(m_out / "song.wav"), 0.1, 1.0), 1000);
}

struct Failure {
    std::vector<std::string> args;
    int status;
    const char* reason;
};

TEST_F(MusicRenderTest, WhatCannotBeRenderedFailsWithAReason) {
    const Failure cases[] = {
        {{"absent", "--seconds", "1", "--out", "x.wav"}, 1, "has no music \"absent\""},
        {{"wave", "--seconds", "1", "--out", "x.wav"}, 1, "\"wave\" (audio/tone.wav) cannot be played"},
        {{"tone", "--seconds", "0", "--out", "x.wav"}, 2, "usage: musicrender"},
        {{"tone", "--out", "x.wav"}, 2, "usage: musicrender"},
        {{"tone", "--seconds", "1", "--theme", "none.xml", "--out", "x.wav"}, 1, "none.xml"},
    };
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.reason);
        std::vector<std::string> args = c.args;
        args.back() = m_out / args.back();
        const ChildProcess::Result result = run(args);
        EXPECT_EQ(result.exitCode, c.status);
        EXPECT_THAT(result.errors, testing::HasSubstr(c.reason));
    }
}

} // namespace
