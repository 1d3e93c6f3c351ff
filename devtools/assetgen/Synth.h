// The content build's small synthesiser: tones with envelopes, glides, vibrato and a resonant filter, mixed
// into a stereo buffer, with echo and reverb, then levelled and turned into 16-bit samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Statement;

constexpr int kSampleRate = 44100;

struct ToneRequest {
    enum Wave { Sine, Triangle, Square, Saw, Noise };
    enum Filter { None, LowPass, HighPass, BandPass };

    Wave wave = Sine;
    double frequency = 440;
    double frequencyEnd = 0; // 0: no glide
    double start = 0;        // seconds
    double length = 0.1;     // seconds until the release begins
    double attack = 0.005;
    double decay = 0; // time constant of the fall towards sustain; 0 holds the full level
    double sustain = 0;
    double release = 0.02;
    double level = 0.5;
    double pan = 0; // -1 left .. 1 right
    Filter filter = None;
    double cutoff = 2000;
    double cutoffEnd = 0; // 0: fixed cutoff
    double resonance = 0.7;
    double vibratoRate = 0;
    double vibratoDepth = 0; // semitones
    double detune = 0;       // cents of a second oscillator; 0: one oscillator
    uint32_t seed = 1;       // of the noise
};

// The option keys readToneOptions understands.
const std::vector<std::string>& toneOptionKeys();
// Fills request from the options of a statement; the wave from a word, when given.
void readToneOptions(const Statement& statement, ToneRequest& request);
ToneRequest::Wave parseWave(const Statement& statement, const std::string& word);

class Mix {
public:
    explicit Mix(double seconds);

    void addTone(const ToneRequest& tone);
    // A feedback delay: each repeat delay seconds later, feedback times as loud.
    void echo(double delay, double feedback, double wet);
    // A small room: parallel comb filters into all-pass diffusers.
    void reverb(double size, double wet);
    // Adds what lies beyond loopLength seconds onto the start, so the end flows into the beginning.
    void wrapInto(double loopLength);
    // Cuts the tail where it has fallen silent (never before minimum seconds), with a short fade.
    void trimSilence(double minimum);
    // Scales to the peak level (0..1) and rounds to 16 bits; channels 1 mixes down to mono.
    std::vector<int16_t> finish(double peak, int channels) const;

    size_t frames() const { return m_left.size(); }

private:
    std::vector<float> m_left;
    std::vector<float> m_right;
};

} // namespace assetgen
