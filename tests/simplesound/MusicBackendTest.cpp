// The music backend on the real decoders and a fake audio device: Ogg, WAVE and MP3 streams and a tracker module
// play audible sound from their start position (a module's order, a stream's byte), a fade-in rises, a looping clip
// wraps and a plain one ends, what cannot play gives no clip, and damage is warned of once.
#include "SoundTest.h"
#include "simplesound/SimpleSoundMusicBackend.h"
#include "tests/support/OggWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestModule.h"
#include "tests/support/WavWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gmock/gmock.h>

namespace {

using simplesound::SimpleSoundMusicBackend;

// The loudest sample of one half of the voice's ring (0: the first).
int peakOfHalf(const plat::FakeVoice* voice, size_t which = 0) {
    int peak = 0;
    const size_t half = voice->bytes.size() / 2;
    for (size_t at = which * half; at + 2 <= (which + 1) * half; at += 2) {
        int16_t value;
        std::memcpy(&value, voice->bytes.data() + at, 2);
        peak = std::max(peak, std::abs(static_cast<int>(value)));
    }
    return peak;
}

// Mono at the tests' rate: a second and a half of silence (24000 bytes decoded), then as long a tone.
constexpr int kLateToneStart = 3 * soundtest::kBytesPerSecond / 2;

std::string lateTone() {
    std::vector<int16_t> samples(static_cast<size_t>(kLateToneStart / 2), 0);
    const std::vector<int16_t> tone = testsupport::makeTone(kLateToneStart / 2, soundtest::kRate, 1, 440.0, 8000.0);
    samples.insert(samples.end(), tone.begin(), tone.end());
    return testsupport::writeOggVorbis(samples, 1, soundtest::kRate);
}

std::string mp3Tone() {
    return testsupport::readFile(QUILLAMOOR_SOUND_FIXTURES "/tone440.mp3");
}

class MusicBackendTest : public soundtest::SoundTest {
protected:
    MusicBackendTest() {
        m_engine.setLooseFiles(true);
        m_engine.addFile("music/tone.ogg", soundtest::oggTone(3 * soundtest::kRate));
        m_engine.addFile("music/late.ogg", lateTone());
        m_engine.addFile("music/sine.mod", testsupport::sineModule());
        m_engine.addFile("music/broken.mod", "not a module at all");
        m_engine.addFile("music/tone.wav", testsupport::writeWave(testsupport::makeTone(8000, 8000, 2, 440.0, 8000.0),
                                                                  2, soundtest::kRate));
        m_engine.addFile("music/tone.mp3", mp3Tone());
        EXPECT_TRUE(m_backend.start());
    }

    // Plays the clip and gives the voice its handle was made with.
    plat::FakeVoice* play(int clip, float fadeIn, bool loop, int offset) {
        const size_t before = m_device->voices.size();
        m_backend.play(clip, fadeIn, 1.0f, loop, offset);
        return m_device->voices.size() > before ? m_device->voices.back() : nullptr;
    }

    SimpleSoundMusicBackend m_backend;
};

struct Audible {
    const char* resource;
    bool module;
    int offset;
    bool audible;
};

TEST_F(MusicBackendTest, ClipsDecodeToSoundFromTheirStart) {
    const Audible cases[] = {
        {"music/tone.ogg", false, 0, true},
        {"music/late.ogg", false, 0, false},                     // a second of the silence
        {"music/late.ogg", false, kLateToneStart, true},         // at the tone
        {"music/late.ogg", false, 65536 + kLateToneStart, true}, // only the low 16 bits count
        {"music/late.ogg", false, 2 * kLateToneStart, false},    // past the end: from the start
        {"music/sine.mod", true, 0, false},                      // the silent first order
        {"music/sine.mod", true, 1, true},
        {"music/sine.mod", true, 65536 + 1, true}, // only the low 16 bits count
        {"music/sine.mod", true, 7, false},        // past the end: from the start
        {"music/tone.wav", false, 0, true},
        {"music/TONE.WAV", false, 4 * 4000, true}, // any case; a second in
        {"music/tone.mp3", false, 0, true},
        {"music/Tone.Mp3", false, 2 * 5000, true},
    };
    for (const Audible& c : cases) {
        SCOPED_TRACE(std::string(c.resource) + " offset " + std::to_string(c.offset));
        const int clip = m_backend.openClip(c.resource, c.module);
        ASSERT_NE(clip, 0);
        plat::FakeVoice* const voice = play(clip, 0.0f, true, c.offset);
        ASSERT_TRUE(voice);
        EXPECT_TRUE(m_backend.isActive(clip));
        EXPECT_EQ(peakOfHalf(voice) > 1000, c.audible) << peakOfHalf(voice);
        m_backend.closeClip(clip);
        EXPECT_FALSE(m_backend.isActive(clip));
    }
    EXPECT_EQ(m_sound->getSoundCount(), 0);
}

// The start position is a byte of the decoded sound, taken down to a whole frame, and a looping stream returns
// there: each lap of the late tone from its tone on is audible in every half of the ring, where laps from the
// file's start would bring a whole half of silence round.
TEST_F(MusicBackendTest, AStreamStartsAtItsByteAndLoopsBackThere) {
    const std::vector<uint8_t> pcm = soundtest::decodePcm(lateTone());
    int clip = m_backend.openClip("music/late.ogg", false);
    plat::FakeVoice* voice = play(clip, 0.0f, false, kLateToneStart + 1);
    ASSERT_TRUE(voice);
    const size_t half = voice->bytes.size() / 2;
    ASSERT_GE(pcm.size(), kLateToneStart + half);
    EXPECT_TRUE(std::equal(voice->bytes.begin(), voice->bytes.begin() + static_cast<std::ptrdiff_t>(half),
                           pcm.begin() + kLateToneStart));
    m_backend.closeClip(clip);

    clip = m_backend.openClip("music/late.ogg", false);
    voice = play(clip, 0.0f, true, kLateToneStart);
    ASSERT_TRUE(voice);
    for (int lap = 0; lap < 4; ++lap) {
        SCOPED_TRACE(lap);
        playTo(voice, 10);
        EXPECT_GT(peakOfHalf(voice, 1), 1000);
        playTo(voice, static_cast<uint32_t>(half) + 2);
        EXPECT_GT(peakOfHalf(voice, 0), 1000);
    }
    m_backend.closeClip(clip);
}

TEST_F(MusicBackendTest, AFadeInRisesFromSilence) {
    const int clip = m_backend.openClip("music/sine.mod", true);
    plat::FakeVoice* const voice = play(clip, 2.0f, true, 1);
    ASSERT_TRUE(voice);
    std::vector<int32_t> levels{voice->volume};
    for (int i = 0; i < 4; ++i) {
        m_sound->update(500);
        levels.push_back(voice->volume);
    }
    EXPECT_EQ(levels.front(), -10000);
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
    EXPECT_LT(levels[1], levels[2]);
    EXPECT_EQ(levels.back(), 0);
}

TEST_F(MusicBackendTest, ALoopingClipWrapsAndAPlainOneEnds) {
    for (const bool module : {false, true}) {
        for (const bool loop : {false, true}) {
            SCOPED_TRACE(std::string(module ? "module" : "stream") + (loop ? " looping" : " once"));
            const int clip = m_backend.openClip(module ? "music/sine.mod" : "music/tone.ogg", module);
            plat::FakeVoice* const voice = play(clip, 0.0f, loop, module ? 1 : 0);
            ASSERT_TRUE(voice);
            const uint32_t half = static_cast<uint32_t>(voice->bytes.size() / 2);
            // Six ring halves: past the end of either clip, well into a second lap.
            for (int lap = 0; lap < 4 && m_backend.isActive(clip); ++lap) {
                playTo(voice, 10);
                playTo(voice, half + 2);
            }
            EXPECT_EQ(m_backend.isActive(clip), loop);
            if (loop) {
                EXPECT_GT(peakOfHalf(voice), 1000);
            }
            m_backend.closeClip(clip);
        }
    }
}

TEST_F(MusicBackendTest, FadeOutEndsTheClipAndPauseAllHoldsIt) {
    const int clip = m_backend.openClip("music/tone.ogg", false);
    plat::FakeVoice* const voice = play(clip, 0.0f, true, 0);
    ASSERT_TRUE(voice);
    m_backend.pauseAll();
    EXPECT_FALSE(voice->playing);
    EXPECT_TRUE(m_backend.isActive(clip));
    m_backend.resumeAll();
    EXPECT_TRUE(voice->playing);
    m_backend.setGlobalVolume(0.5f);
    m_sound->update(10);
    EXPECT_LT(voice->volume, 0);
    m_backend.fadeOut(clip, 0.5f);
    EXPECT_TRUE(m_backend.isActive(clip));
    m_sound->update(300);
    m_sound->update(300);
    EXPECT_FALSE(m_backend.isActive(clip));
}

TEST_F(MusicBackendTest, WhatCannotPlayGivesNoClip) {
    EXPECT_EQ(m_backend.openClip("music/absent.wav", false), 0);
    EXPECT_EQ(m_backend.openClip("music/absent.wav", false), 0);
    EXPECT_EQ(m_backend.openClip("music/absent.ogg", false), 0);
    EXPECT_EQ(m_backend.openClip("music/broken.mod", true), 0);
    EXPECT_EQ(m_backend.openClip("music/absent.mod", true), 0);
    const std::string& log = m_engine.log;
    const std::string wav = "Warning: music file \"music/absent.wav\": the file cannot be opened";
    EXPECT_THAT(log, testing::HasSubstr(wav));
    EXPECT_EQ(log.find(wav), log.rfind(wav)) << "logged once";
    EXPECT_THAT(log, testing::HasSubstr("\"music/broken.mod\": not a module libopenmpt can play"));
    EXPECT_THAT(log, testing::HasSubstr("\"music/absent.ogg\": the file cannot be opened"));
}

// A damaged music file plays nothing, or less than it should; whoever runs the game hears silence, so the file is named
// in a warning, once however often the music is asked for, and the music stops.
TEST_F(MusicBackendTest, DamagedMusicWarnsOnceNamingTheFile) {
    const std::string tone = soundtest::oggTone(3 * soundtest::kRate);
    const std::string wave = testsupport::writeWave(
        testsupport::makeTone(3 * soundtest::kRate, soundtest::kRate, 1, 440.0, 8000.0), 1, soundtest::kRate);
    const std::string mp3 = mp3Tone();
    const std::string module = testsupport::sineModule();
    std::string noise(6000, '\0');
    for (size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    const struct {
        const char* name;
        std::string bytes;
        bool module;
    } files[] = {
        {"music/cut.ogg", tone.substr(0, tone.size() / 2), false},
        {"music/headers-cut.ogg", tone.substr(0, 200), false},
        {"music/noise.ogg", noise, false},
        {"music/noise.mod", noise, true},
        {"music/cut.wav", wave.substr(0, wave.size() / 2), false},
        {"music/cut.mp3", mp3.substr(0, mp3.size() / 2), false},
        {"music/noise.mp3", noise, false},
        {"music/cut.mod", module.substr(0, module.size() - 100), true},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        m_engine.addFile(file.name, file.bytes);
        for (int time = 0; time < 2; ++time) {
            const int clip = m_backend.openClip(file.name, file.module);
            if (clip != 0) {
                // Looping: the music stops at the damage rather than going round the part before it.
                if (plat::FakeVoice* const voice = play(clip, 0.0f, true, 0)) {
                    for (int step = 0; step < 4 && m_backend.isActive(clip); ++step) {
                        playTo(voice, 10);
                        playTo(voice, static_cast<uint32_t>(voice->bytes.size() / 2) + 2);
                    }
                    EXPECT_FALSE(m_backend.isActive(clip));
                }
                m_backend.closeClip(clip);
            }
        }
        const std::string& log = m_engine.log;
        const std::string warning = std::string("Warning: music file \"") + file.name + "\"";
        EXPECT_THAT(log, testing::HasSubstr(warning));
        EXPECT_EQ(log.find(warning), log.rfind(warning)) << "warned once";
    }
}

} // namespace
