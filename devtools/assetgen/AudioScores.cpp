// Reading sound descriptions and scores into tones for the synthesiser.
#include "devtools/assetgen/AudioScores.h"

#include "devtools/assetgen/Description.h"
#include "devtools/assetgen/Synth.h"
#include "devtools/support/OggWriter.h"

#include <map>
#include <sstream>

namespace assetgen {

namespace {

// Effect settings gathered across one description. Echo and reverb stay off unless named; peak is
// the level later handed to Mix::finish.
struct Effects {
    double peak = 0.7;
    bool echo = false;
    double echoDelay = 0.2;
    double echoFeedback = 0.3;
    double echoMix = 0.3;
    bool reverb = false;
    double reverbSize = 0.5;
    double reverbMix = 0.2;
};

// "echo", "reverb" and "peak"; false for any other statement.
bool readEffect(const Statement& s, Effects& effects) {
    const std::string& word = s.words[0];
    if (word == "peak") {
        effects.peak = s.wordNumber(1, 0.05, 0.98);
    } else if (word == "echo") {
        s.allowOnly({"delay", "feedback", "mix"});
        effects.echo = true;
        effects.echoDelay = s.number("delay", effects.echoDelay, 0.01, 2);
        effects.echoFeedback = s.number("feedback", effects.echoFeedback, 0, 0.9);
        effects.echoMix = s.number("mix", effects.echoMix, 0, 1);
    } else if (word == "reverb") {
        s.allowOnly({"size", "mix"});
        effects.reverb = true;
        effects.reverbSize = s.number("size", effects.reverbSize, 0, 1);
        effects.reverbMix = s.number("mix", effects.reverbMix, 0, 1);
    } else {
        return false;
    }
    return true;
}

// Echo is applied before reverb, and each only when its statement appeared.
void applyEffects(Mix& mix, const Effects& effects) {
    if (effects.echo) {
        mix.echo(effects.echoDelay, effects.echoFeedback, effects.echoMix);
    }
    if (effects.reverb) {
        mix.reverb(effects.reverbSize, effects.reverbMix);
    }
}

// Per-instrument state in renderMusic. tone holds the wave and options every note copies. cursor
// lets each part of one instrument continue where its earlier parts ended, while every instrument
// starts at beat 0.
struct Instrument {
    ToneRequest tone;
    double gate = 0.9; // the part of a note's time it is held
    double cursor = 0; // beats written so far
};

// "C4/2", "C4+E4+G4/4", "r/1": the pitches (none for a rest) and the beats.
void readNoteToken(const Statement& s, const std::string& token, std::vector<double>& pitches, double& beats) {
    const size_t slash = token.find('/');
    if (slash == std::string::npos) {
        s.fail("\"" + token + "\" needs a length in beats: NOTE/BEATS");
    }
    beats = parseNumber(s, token.substr(slash + 1));
    if (beats <= 0 || beats > 64) {
        s.fail("\"" + token + "\" must last more than 0 and at most 64 beats");
    }
    const std::string notes = token.substr(0, slash);
    pitches.clear();
    if (notes == "r") {
        return;
    }
    std::istringstream parts(notes);
    std::string note;
    while (std::getline(parts, note, '+')) {
        // noteNumber is checked first so a bad note gets a message with examples before parsePitch
        // reads it.
        if (noteNumber(note) < 0) {
            s.fail("\"" + note + "\" is not a note name (such as C4, F#3, Bb5)");
        }
        pitches.push_back(parsePitch(s, note));
    }
}

} // namespace

// Every statement is either an effect or a tone; tone takes exactly a wave and a pitch, with
// options limited to toneOptionKeys. Seeds count from 1 in statement order, so each tone gets its
// own.
std::string renderSound(const std::string& path, const std::string& shownName) {
    Effects effects;
    std::vector<ToneRequest> tones;
    for (const Statement& s : readDescription(path, shownName)) {
        if (readEffect(s, effects)) {
            continue;
        }
        if (s.words[0] != "tone") {
            s.fail("unknown statement \"" + s.words[0] + "\" (tone, echo, reverb, peak)");
        }
        if (s.words.size() != 3) {
            s.fail("write: tone WAVE PITCH options...");
        }
        s.allowOnly(toneOptionKeys());
        ToneRequest tone;
        tone.wave = parseWave(s, s.words[1]);
        tone.frequency = parsePitch(s, s.words[2]);
        tone.seed = static_cast<uint32_t>(tones.size() + 1);
        readToneOptions(s, tone);
        tones.push_back(tone);
    }
    if (tones.empty()) {
        throw std::runtime_error(shownName + ": a sound needs at least one tone");
    }
    // The order is mixing, effects, trimSilence, then finish with one channel, matching the single
    // channel given to writeOggVorbis.
    Mix mix(0.01);
    for (const ToneRequest& tone : tones) {
        mix.addTone(tone);
    }
    applyEffects(mix, effects);
    mix.trimSilence(0.02);
    return devtools::writeOggVorbis(mix.finish(effects.peak, 1), 1, kSampleRate);
}

std::string renderMusic(const std::string& path, const std::string& shownName) {
    Effects effects;
    double tempo = 0;
    double loopBeats = 0;
    std::map<std::string, Instrument> instruments;
    std::vector<ToneRequest> tones;
    for (const Statement& s : readDescription(path, shownName)) {
        const std::string& word = s.words[0];
        // readEffect consumes effect statements; the empty branch keeps them from reaching the
        // checks below.
        if (readEffect(s, effects)) {
        } else if (word == "tempo") {
            tempo = s.wordNumber(1, 20, 300);
        } else if (word == "loop") {
            loopBeats = s.wordNumber(1, 1, 1024);
        } else if (word == "instrument") {
            if (s.words.size() != 3) {
                s.fail("write: instrument NAME WAVE options...");
            }
            std::vector<std::string> keys = toneOptionKeys();
            keys.push_back("gate");
            s.allowOnly(keys);
            Instrument instrument;
            instrument.tone.wave = parseWave(s, s.words[2]);
            instrument.tone.seed = static_cast<uint32_t>(instruments.size() + 1);
            readToneOptions(s, instrument.tone);
            instrument.gate = s.number("gate", instrument.gate, 0.05, 4);
            instruments[s.words[1]] = instrument;
        } else if (word == "part") {
            // tempo must come first because note times are worked out as each part is read.
            if (tempo <= 0) {
                s.fail("\"tempo\" must come before the parts");
            }
            if (s.words.size() < 2 || instruments.count(s.words[1]) == 0) {
                s.fail("\"part\" needs the name of an instrument defined above");
            }
            Instrument& instrument = instruments[s.words[1]];
            // Seconds per beat: tempo 120 gives 0.5, so "C4/2" with the cursor at beat 4 starts at
            // 2 s and, with the default gate 0.9, sounds for 2 * 0.5 * 0.9 = 0.9 s.
            const double beat = 60.0 / tempo;
            for (size_t i = 2; i < s.words.size(); ++i) {
                // "|" is a bar mark for readability and takes no time.
                if (s.words[i] == "|") {
                    continue;
                }
                std::vector<double> pitches;
                double beats = 0;
                readNoteToken(s, s.words[i], pitches, beats);
                for (double pitch : pitches) {
                    ToneRequest tone = instrument.tone;
                    tone.frequency = pitch;
                    tone.start = instrument.cursor * beat;
                    tone.length = beats * beat * instrument.gate;
                    // Each note gets its own seed from its place in the whole score, replacing the
                    // instrument's seed.
                    tone.seed = static_cast<uint32_t>(tones.size() + 1);
                    tones.push_back(tone);
                }
                instrument.cursor += beats;
            }
        } else {
            s.fail("unknown statement \"" + word + "\" (tempo, loop, instrument, part, echo, reverb, peak)");
        }
    }
    if (tempo <= 0 || loopBeats <= 0 || tones.empty()) {
        throw std::runtime_error(shownName + ": a score needs \"tempo\", \"loop\" and at least one note");
    }
    // Loop length in seconds: 16 beats at tempo 120 give 8 s. The mix is made that long, and
    // wrapInto gets the same length after the effects.
    const double loopSeconds = loopBeats * 60.0 / tempo;
    Mix mix(loopSeconds);
    for (const ToneRequest& tone : tones) {
        mix.addTone(tone);
    }
    applyEffects(mix, effects);
    mix.wrapInto(loopSeconds);
    // Two channels here, against one for sounds.
    return devtools::writeOggVorbis(mix.finish(effects.peak, 2), 2, kSampleRate);
}

} // namespace assetgen
