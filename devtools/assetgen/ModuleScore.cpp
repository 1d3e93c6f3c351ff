// Reading a module description: "title", "speed", "sample", "pattern", "notes" and "order" lines.
#include "devtools/assetgen/ModuleScore.h"

#include "devtools/assetgen/Description.h"
#include "devtools/assetgen/SourceError.h"
#include "devtools/assetgen/Synth.h"
#include "devtools/support/ModuleWriter.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace assetgen {

namespace {

// A sample is played back at this rate for the tracker's middle C (period 428), and holds its base note in
// exactly kCycle bytes per period, so loops of whole periods join without a seam.
constexpr double kPlaybackRate = 8363.0;
constexpr int kCycle = 32;
constexpr int kMiddleSemitone = 12; // modulePeriod's index of period 428

// Only what a note needs from a sample: the 1-based number its cells store, and the octave that
// shifts which note names it can play.
struct SampleInfo {
    int number = 0; // 1-based
    int octave = 0; // the base note is C4 shifted by this many octaves
};

// Renders the tone at the output rate and takes every sample at the playback rate's instants, averaged over
// the span it covers so the high partials fold back only faintly.
std::vector<std::int8_t> synthesiseSample(const ToneRequest& tone, double seconds, bool loop, int octave) {
    // The extra 10 ms gives the averaging windows of the last bytes rendered audio to read.
    Mix mix(seconds + 0.01);
    mix.addTone(tone);
    const std::vector<int16_t> rendered = mix.finish(0.9, 1);
    // How many rendered samples each 8-bit sample covers; it sets both the sampling instants and
    // the width of each averaging window.
    const double ratio = kSampleRate / kPlaybackRate;
    size_t count = static_cast<size_t>(seconds * kPlaybackRate);
    // The base frequency is kPlaybackRate / 32 · 2^octave, so one period spans 32 bytes at octave
    // 0, 64 at −1 and 128 at −2. At octave 1 a period is 16 bytes, and 32 holds two of them.
    const size_t period = static_cast<size_t>(kCycle) << std::max(0, -octave);
    if (loop) {
        // A looped sample is cut to whole periods, so its end meets its start in phase.
        count = count / period * period;
    }
    // The length is rounded up to even, since module samples are counted in two-byte words.
    count += count % 2;
    std::vector<std::int8_t> data(count, 0);
    // The first word stays silent: players repeat it after a sample without a loop has ended.
    for (size_t i = 2; i < count; ++i) {
        const double centre = static_cast<double>(i) * ratio;
        // The window spans half a ratio on either side of the instant and is clipped to the
        // rendered length.
        const size_t from = static_cast<size_t>(std::max(0.0, centre - ratio / 2));
        const size_t to = std::min(rendered.size(), static_cast<size_t>(centre + ratio / 2) + 1);
        long sum = 0;
        for (size_t j = from; j < to; ++j) {
            sum += rendered[j];
        }
        const long mean = to > from ? sum / static_cast<long>(to - from) : 0;
        // Dividing by 256 turns 16-bit samples into 8-bit ones, clamped to ±127.
        data[i] = static_cast<std::int8_t>(std::clamp<long>(mean / 256, -127, 127));
    }
    return data;
}

class ModuleReader {
public:
    explicit ModuleReader(const std::string& shownName) : m_name(shownName) {}

    // Statements are handled in file order, so a sample or pattern must be defined before a notes
    // or order line names it.
    void read(const Statement& s) {
        const std::string& word = s.words[0];
        if (word == "title") {
            std::string title;
            for (size_t i = 1; i < s.words.size(); ++i) {
                title += (i > 1 ? " " : "") + s.words[i];
            }
            // The words after "title" are joined with single blanks and cut to 20 characters.
            m_module.title = title.substr(0, 20);
        } else if (word == "speed") {
            m_speed = static_cast<int>(s.wordNumber(1, 1, 31));
        } else if (word == "sample") {
            readSample(s);
        } else if (word == "pattern") {
            if (s.words.size() != 2) {
                s.fail("write: pattern NAME");
            }
            // Naming a known pattern selects it again, so later notes lines add to it; a new name
            // appends an empty pattern.
            if (m_patterns.count(s.words[1]) == 0) {
                m_patterns[s.words[1]] = static_cast<int>(m_module.patterns.size());
                m_module.patterns.emplace_back();
            }
            m_current = m_patterns[s.words[1]];
        } else if (word == "notes") {
            readNotes(s);
        } else if (word == "order") {
            for (size_t i = 1; i < s.words.size(); ++i) {
                const auto found = m_patterns.find(s.words[i]);
                if (found == m_patterns.end()) {
                    s.fail("\"order\" names the unknown pattern \"" + s.words[i] + "\"");
                }
                // Patterns may appear in the order more than once, and every name must already be
                // defined.
                m_module.order.push_back(found->second);
            }
        } else {
            s.fail("unknown statement \"" + word + "\" (title, speed, sample, pattern, notes, order)");
        }
    }

    std::vector<std::uint8_t> finish() {
        if (m_module.order.empty() || m_module.samples.empty()) {
            throw SourceError(m_name, 0, "a module needs samples, patterns and an \"order\"");
        }
        // The speed is set where playback starts, on the last channel, unless a note there set its volume.
        devtools::ModuleCell& first = m_module.patterns[static_cast<size_t>(m_module.order[0])][0][3];
        if (first.effect != 0 || first.param != 0) {
            throw SourceError(m_name, 0, "the first row's fourth channel must stay free for the speed");
        }
        first.effect = 0xF;
        // m_speed holds the last "speed" statement's value, 6 if there was none.
        first.param = m_speed;
        try {
            return devtools::writeModule(m_module);
        } catch (const std::invalid_argument& e) {
            throw SourceError(m_name, 0, e.what());
        }
    }

private:
    void readSample(const Statement& s) {
        if (s.words.size() != 3) {
            s.fail("write: sample NAME WAVE options...");
        }
        // A module holds at most 31 samples, and each name may be defined once.
        if (m_samples.count(s.words[1]) != 0 || m_module.samples.size() == 31) {
            s.fail("sample \"" + s.words[1] + "\" is defined twice, or there are more than 31");
        }
        std::vector<std::string> keys = toneOptionKeys();
        keys.insert(keys.end(), {"volume", "loop", "octave"});
        s.allowOnly(keys);
        ToneRequest tone;
        tone.wave = parseWave(s, s.words[2]);
        // A default length of half a second, which readToneOptions may replace.
        tone.length = 0.5;
        readToneOptions(s, tone);
        const int octave = static_cast<int>(s.number("octave", 0, -2, 1));
        const bool loop = s.number("loop", 0, 0, 1) != 0;
        // At octave 0 one period is exactly kCycle bytes at the playback rate, 8363/32 ≈ 261.3 Hz;
        // each octave doubles or halves it.
        tone.frequency = kPlaybackRate / kCycle * std::exp2(octave);
        tone.start = 0;
        // A looped sample stops at the tone's length because its loop sustains it; a one-shot
        // sample keeps its release.
        const double seconds = loop ? tone.length : tone.length + tone.release;
        // The size in bytes is checked before anything is synthesised.
        if (seconds * kPlaybackRate > 131000) {
            s.fail("the sample is longer than a module allows");
        }
        devtools::ModuleSample sample;
        sample.name = s.words[1];
        sample.volume = static_cast<int>(s.number("volume", 64, 0, 64));
        sample.data = synthesiseSample(tone, seconds, loop, octave);
        if (loop) {
            const size_t period = static_cast<size_t>(kCycle) << std::max(0, -octave);
            // The loop covers at most the last 8 periods, never the two silent leading bytes, and
            // is rounded to even. 4000 bytes at octave 0 give min(3998, 256) = 256, so the loop
            // starts at 3744.
            const size_t loopLength = std::min(sample.data.size() - 2, period * 8) / 2 * 2;
            sample.loopStart = sample.data.size() - loopLength;
            sample.loopLength = loopLength;
        }
        m_module.samples.push_back(sample);
        // The sample's number is the count after the push, so the first sample is 1.
        m_samples[s.words[1]] = SampleInfo{static_cast<int>(m_module.samples.size()), octave};
    }

    // notes CHANNEL SAMPLE STEP tokens: each token fills STEP rows; a note name plays (NOTE@VOLUME sets its
    // volume), "-" lets the channel ring on, "off" silences it.
    void readNotes(const Statement& s) {
        if (m_current < 0) {
            s.fail("\"notes\" before any \"pattern\"");
        }
        if (s.words.size() < 5) {
            s.fail("write: notes CHANNEL SAMPLE STEP notes...");
        }
        // Channels are written 1 to 4 and stored as 0 to 3.
        const int channel = static_cast<int>(s.wordNumber(1, 1, 4)) - 1;
        const auto sample = m_samples.find(s.words[2]);
        if (sample == m_samples.end()) {
            s.fail("unknown sample \"" + s.words[2] + "\"");
        }
        const int step = static_cast<int>(s.wordNumber(3, 1, 64));
        // 16 tokens at step 4 fill rows 0, 4, …, 60, exactly the 64 rows; one token more fails.
        if (static_cast<int>(s.words.size() - 4) * step > devtools::kModuleRows) {
            s.fail("the notes run past the pattern's 64 rows");
        }
        auto& pattern = m_module.patterns[static_cast<size_t>(m_current)];
        int row = 0;
        // Each token lands step rows after the one before; the rows between keep whatever earlier
        // lines put there.
        for (size_t i = 4; i < s.words.size(); ++i, row += step) {
            readCell(s, s.words[i], sample->second, pattern[static_cast<size_t>(row)][static_cast<size_t>(channel)]);
        }
    }

    void readCell(const Statement& s, const std::string& token, const SampleInfo& sample, devtools::ModuleCell& cell) {
        // "-" leaves the cell as it is, including anything an earlier notes line wrote there.
        if (token == "-") {
            return;
        }
        if (token == "off") {
            // Effect C with parameter 0 sets the channel's volume to 0.
            cell.effect = 0xC;
            cell.param = 0;
            return;
        }
        const size_t at = token.find('@');
        const std::string note = token.substr(0, at);
        const int midi = noteNumber(note);
        // modulePeriod's index, where 12 is the sample's C. At octave 0, "C4" (60) gives 12, "C3"
        // gives 0 and "B5" (83) gives 35, so C3 to B5 are playable.
        const int semitone = midi - 60 - 12 * sample.octave + kMiddleSemitone;
        if (midi < 0 || semitone < 0 || semitone > 35) {
            s.fail("\"" + note + "\" is no note name this sample can play (three octaves from its C, one below)");
        }
        cell.sample = sample.number;
        cell.period = devtools::modulePeriod(semitone);
        if (at != std::string::npos) {
            // The volume after '@' is written as a C effect, rounded to a whole number; on row 0
            // of channel 4 of the first pattern played, finish then refuses it.
            cell.effect = 0xC;
            cell.param = static_cast<int>(std::lround(parseNumber(s, token.substr(at + 1))));
            if (cell.param < 0 || cell.param > 64) {
                s.fail("the volume in \"" + token + "\" must lie between 0 and 64");
            }
        }
    }

    std::string m_name;
    devtools::Module m_module;
    std::map<std::string, int> m_patterns;
    std::map<std::string, SampleInfo> m_samples;
    int m_current = -1;
    int m_speed = 6;
};

} // namespace

// Feeds every statement to one reader in file order; finish then checks the whole module and
// returns its bytes.
std::vector<std::uint8_t> renderModule(const std::string& path, const std::string& shownName) {
    ModuleReader reader(shownName);
    for (const Statement& s : readDescription(path, shownName)) {
        reader.read(s);
    }
    return reader.finish();
}

} // namespace assetgen
