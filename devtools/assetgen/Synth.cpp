// Tone rendering: band-limited oscillators, an envelope that never jumps, and a topology-preserving
// state-variable filter that stays stable while its cutoff sweeps.
#include "devtools/assetgen/Synth.h"

#include "devtools/assetgen/Description.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The correction that takes the step out of a naive saw or square at a wrap, so high notes do not alias.
double polyBlep(double phase, double step) {
    // phase is the oscillator's position in [0, 1) and step its rise per sample. Just after a wrap
    // the result climbs from -1 to 0, just before one from 0 to 1; elsewhere it is 0. Worked: at
    // phase 0 a naive saw gives -1 and the correction -1, so the saw outputs 0, the midpoint of
    // its jump.
    if (phase < step) {
        const double t = phase / step;
        return t + t - t * t - 1;
    }
    if (phase > 1 - step) {
        const double t = (phase - 1) / step;
        return t * t + t + t + 1;
    }
    return 0;
}

class Oscillator {
public:
    // The seed is scrambled into the xorshift state; seed 0 starts at 12345 rather than at zero, a
    // state xorshift never leaves.
    Oscillator(ToneRequest::Wave wave, uint32_t seed) : m_wave(wave), m_noise(seed * 2654435761u + 12345u) {}

    double next(double frequency) {
        // Capping step at 0.45 keeps the two polyBlep regions (phase < step and phase > 1 - step)
        // from overlapping, and so caps the tone near 19845 Hz.
        const double step = std::min(frequency / kSampleRate, 0.45);
        double value = 0;
        switch (m_wave) {
        case ToneRequest::Sine:
            value = std::sin(kTwoPi * m_phase);
            break;
        case ToneRequest::Triangle:
            // Phase 0 gives -1 and phase 0.5 gives 1, linear in between.
            value = 1 - 4 * std::abs(m_phase - 0.5);
            break;
        case ToneRequest::Saw:
            value = 2 * m_phase - 1 - polyBlep(m_phase, step);
            break;
        case ToneRequest::Square:
            // The second correction, on the phase moved by half a cycle, smooths the falling edge
            // at 0.5 as the first smooths the rising one at the wrap.
            value =
                (m_phase < 0.5 ? 1.0 : -1.0) + polyBlep(m_phase, step) - polyBlep(std::fmod(m_phase + 0.5, 1.0), step);
            break;
        case ToneRequest::Noise:
            // xorshift32 with shifts 13, 17 and 5; the state is mapped from [0, 2^32) to [-1, 1),
            // 2^31 giving 0. Noise ignores the phase.
            m_noise ^= m_noise << 13;
            m_noise ^= m_noise >> 17;
            m_noise ^= m_noise << 5;
            value = static_cast<double>(m_noise) / 2147483648.0 - 1;
            break;
        }
        // The phase advances after the value is taken, so a tone's first sample is at phase 0.
        m_phase += step;
        if (m_phase >= 1) {
            m_phase -= 1;
        }
        return value;
    }

private:
    ToneRequest::Wave m_wave;
    double m_phase = 0;
    uint32_t m_noise;
};

class StateVariableFilter {
public:
    double next(double input, ToneRequest::Filter mode, double cutoff, double resonance) {
        // g is the prewarped integrator gain, the cutoff clamped to 20 Hz .. 0.45 of the sample
        // rate: 2000 Hz gives tan(0.1425) ≈ 0.143. k is 1 / resonance, the resonance floored at
        // 0.5 so k never exceeds 2.
        const double g = std::tan(std::numbers::pi * std::clamp(cutoff, 20.0, kSampleRate * 0.45) / kSampleRate);
        const double k = 1 / std::max(resonance, 0.5);
        const double a1 = 1 / (1 + g * (g + k));
        const double v3 = input - m_ic2;
        const double v1 = a1 * m_ic1 + g * a1 * v3;
        const double v2 = m_ic2 + g * v1;
        // Both integrator states advance on each call, before the output is picked by mode.
        m_ic1 = 2 * v1 - m_ic1;
        m_ic2 = 2 * v2 - m_ic2;
        switch (mode) {
        case ToneRequest::LowPass:
            return v2;
        case ToneRequest::BandPass:
            return v1;
        case ToneRequest::HighPass:
            // High-pass is what remains of the input once the band and low parts are taken out.
            return input - k * v1 - v2;
        case ToneRequest::None:
            break;
        }
        return input;
    }

private:
    double m_ic1 = 0;
    double m_ic2 = 0;
};

// t is seconds from the tone's start. At t = attack the decay branch starts from exp(0) = 1,
// meeting the attack's peak. Worked with length 0.1 and release 0.02: at t = 0.11, u is 0.5, fall
// 0.5, and the level is held * 0.25 * 2 = held / 2.
double envelope(const ToneRequest& tone, double t) {
    double held;
    if (t < tone.attack) {
        // A raised-sine attack starts without a corner.
        held = 0.5 - 0.5 * std::cos(std::numbers::pi * t / tone.attack);
    } else if (tone.decay > 0) {
        held = tone.sustain + (1 - tone.sustain) * std::exp(-(t - tone.attack) / tone.decay);
    } else {
        held = 1;
    }
    // A length shorter than the attack releases from a partly risen level.
    if (t <= tone.length) {
        return held;
    }
    const double u = std::min((t - tone.length) / tone.release, 1.0);
    const double fall = 1 - u;
    // A smooth step down to silence: no corner at either end.
    return held * fall * fall * (3 - 2 * fall);
}

// An exponential glide: from 220 to 440 Hz, position 0.5 gives 220 * 2^0.5 ≈ 311 Hz. Position is
// clamped, so through the release the frequency stays at the target; a target of 0 keeps from.
double glide(double from, double to, double position) {
    return to > 0 ? from * std::pow(to / from, std::clamp(position, 0.0, 1.0)) : from;
}

} // namespace

// Built once; the list matches the keys readToneOptions reads.
const std::vector<std::string>& toneOptionKeys() {
    static const std::vector<std::string> keys = {
        "start",  "length",     "attack",    "decay",   "sustain",       "release", "level", "pan", "filter",
        "cutoff", "cutoff_end", "resonance", "vibrato", "vibrato_depth", "detune",  "seed",  "to"};
    return keys;
}

ToneRequest::Wave parseWave(const Statement& statement, const std::string& word) {
    static const std::pair<const char*, ToneRequest::Wave> kWaves[] = {{"sine", ToneRequest::Sine},
                                                                    {"triangle", ToneRequest::Triangle},
                                                                    {"square", ToneRequest::Square},
                                                                    {"saw", ToneRequest::Saw},
                                                                    {"noise", ToneRequest::Noise}};
    for (const auto& [name, wave] : kWaves) {
        if (word == name) {
            return wave;
        }
    }
    statement.fail("unknown wave \"" + word + "\" (sine, triangle, square, saw, noise)");
}

void readToneOptions(const Statement& s, ToneRequest& request) {
    // Each field's present value goes in as the fallback, with the key's bounds, so options left
    // out keep what the caller set.
    request.start = s.number("start", request.start, 0, 600);
    request.length = s.number("length", request.length, 0, 600);
    request.attack = s.number("attack", request.attack, 0.001, 30);
    request.decay = s.number("decay", request.decay, 0, 60);
    request.sustain = s.number("sustain", request.sustain, 0, 1);
    request.release = s.number("release", request.release, 0.002, 30);
    request.level = s.number("level", request.level, 0, 4);
    request.pan = s.number("pan", request.pan, -1, 1);
    request.cutoff = s.number("cutoff", request.cutoff, 20, 20000);
    request.cutoffEnd = s.number("cutoff_end", request.cutoffEnd, 20, 20000);
    request.resonance = s.number("resonance", request.resonance, 0.5, 20);
    request.vibratoRate = s.number("vibrato", request.vibratoRate, 0, 20);
    request.vibratoDepth = s.number("vibrato_depth", request.vibratoDepth, 0, 2);
    request.detune = s.number("detune", request.detune, 0, 100);
    // The seed is read as a number and truncated to an integer.
    request.seed = static_cast<uint32_t>(s.number("seed", request.seed, 0, 65535));
    if (s.has("to")) {
        request.frequencyEnd = parsePitch(s, s.text("to", ""));
    }
    if (s.has("filter")) {
        const std::string filter = s.text("filter", "");
        if (filter == "lowpass") {
            request.filter = ToneRequest::LowPass;
        } else if (filter == "highpass") {
            request.filter = ToneRequest::HighPass;
        } else if (filter == "bandpass") {
            request.filter = ToneRequest::BandPass;
        } else if (filter == "none") {
            request.filter = ToneRequest::None;
        } else {
            s.fail("unknown filter \"" + filter + "\" (lowpass, highpass, bandpass, none)");
        }
    }
}

// ceil rounds up to whole frames: 1.5 seconds gives 66150.
Mix::Mix(double seconds) {
    const size_t frames = static_cast<size_t>(std::ceil(seconds * kSampleRate));
    m_left.assign(frames, 0.0f);
    m_right.assign(frames, 0.0f);
}

void Mix::addTone(const ToneRequest& tone) {
    // The start is rounded to the nearest frame and the tone covers its length plus its release;
    // the buffers grow when a tone runs past their end, so the constructor's length is only a
    // minimum.
    const size_t first = static_cast<size_t>(std::llround(tone.start * kSampleRate));
    const double seconds = tone.length + tone.release;
    const size_t count = static_cast<size_t>(std::ceil(seconds * kSampleRate));
    if (first + count > m_left.size()) {
        m_left.resize(first + count, 0.0f);
        m_right.resize(first + count, 0.0f);
    }
    Oscillator one(tone.wave, tone.seed);
    // An offset seed makes the noise of a detuned pair differ; this oscillator runs only when
    // detune is above 0.
    Oscillator two(tone.wave, tone.seed + 7919);
    StateVariableFilter filter;
    // Cents to a frequency ratio: 1200 cents is an octave, so 10 cents gives about 1.0058.
    const double detune = std::pow(2.0, tone.detune / 1200.0);
    // Equal-power panning.
    const double angle = (tone.pan + 1) * std::numbers::pi / 4;
    // pan -1 gives angle 0, all left; pan 0 gives pi/4, 0.707 on each side, so the summed power
    // stays level across the field.
    const double gainLeft = std::cos(angle) * tone.level;
    const double gainRight = std::sin(angle) * tone.level;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // position is the fraction of the length elapsed, past 1 in the release; the 0.001 floor
        // keeps a zero length from dividing by zero.
        const double position = t / std::max(tone.length, 0.001);
        double frequency = glide(tone.frequency, tone.frequencyEnd, position);
        if (tone.vibratoDepth > 0) {
            // The vibrato fades in over the first third of a second, as a player's would.
            const double depth = tone.vibratoDepth * std::min(t / 0.3, 1.0);
            // Depth is in semitones: 0.5 swings the frequency by a factor of up to 2^(0.5/12) ≈
            // 1.029 either way.
            frequency *= std::pow(2.0, depth * std::sin(kTwoPi * tone.vibratoRate * t) / 12.0);
        }
        double value = one.next(frequency);
        if (tone.detune > 0) {
            // Averaging the two keeps the level near that of one oscillator.
            value = 0.5 * (value + two.next(frequency * detune));
        }
        if (tone.filter != ToneRequest::None) {
            value = filter.next(value, tone.filter, glide(tone.cutoff, tone.cutoffEnd, position), tone.resonance);
        }
        // The envelope comes after the filter, so the filter is fed a steady level and its
        // resonance fades with the note.
        value *= envelope(tone, t);
        m_left[first + i] += static_cast<float>(value * gainLeft);
        m_right[first + i] += static_cast<float>(value * gainRight);
    }
}

void Mix::echo(double delay, double feedback, double wet) {
    // The delay is rounded to whole frames; a lag of 0 leaves the mix unchanged.
    const size_t lag = static_cast<size_t>(std::llround(delay * kSampleRate));
    if (lag == 0) {
        return;
    }
    // Room for the repeats until they have fallen by 60 dB, at most ten of them.
    const int repeats =
        std::clamp(static_cast<int>(std::ceil(std::log(0.001) / std::log(std::max(feedback, 0.01)))), 1, 10);
    const size_t original = m_left.size();
    // The buffer grows by lag * repeats: feedback 0.5 gives ceil(6.91 / 0.69) = 10 repeats, 0.3
    // gives 6; feedback is floored at 0.01 so the logarithm stays finite.
    m_left.resize(original + lag * static_cast<size_t>(repeats), 0.0f);
    m_right.resize(m_left.size(), 0.0f);
    // Separate wet buffers let the repeats read the dry signal and earlier repeats without hearing
    // their own output; a sound on the left returns on the right after one lag and on the left
    // after two.
    std::vector<float> left(m_left.size(), 0.0f);
    std::vector<float> right(m_left.size(), 0.0f);
    for (size_t i = lag; i < m_left.size(); ++i) {
        // Ping-pong: each repeat crosses to the other side.
        left[i] = static_cast<float>((i - lag < original ? m_right[i - lag] : 0.0f) + feedback * right[i - lag]);
        right[i] = static_cast<float>((i - lag < original ? m_left[i - lag] : 0.0f) + feedback * left[i - lag]);
    }
    for (size_t i = 0; i < m_left.size(); ++i) {
        // The wet echoes are added on top of the dry signal.
        m_left[i] += static_cast<float>(wet * left[i]);
        m_right[i] += static_cast<float>(wet * right[i]);
    }
}

void Mix::reverb(double size, double wet) {
    // Delay lengths in frames; the longest comb, 1617, sets the tail.
    static const int kCombs[4] = {1557, 1617, 1491, 1422};
    static const int kAllPasses[2] = {225, 556};
    const size_t original = m_left.size();
    // size 0..1 maps the comb feedback to 0.7..0.98.
    const double feedback = 0.7 + 0.28 * std::clamp(size, 0.0, 1.0);
    // The tail: until the slowest comb has fallen by 60 dB.
    const double tail = std::log(0.001) / std::log(feedback) * kCombs[1] / kSampleRate;
    // Worked: size 0.5 gives feedback 0.84, about 39.6 passes of 1617 frames, about 1.45 s; size 1
    // would give about 12.5 s, capped at 6.
    const size_t frames = original + static_cast<size_t>(std::min(tail, 6.0) * kSampleRate);
    m_left.resize(frames, 0.0f);
    m_right.resize(frames, 0.0f);
    for (int channel = 0; channel < 2; ++channel) {
        std::vector<float>& samples = channel == 0 ? m_left : m_right;
        const int spread = channel * 23; // the channels differ slightly, for width
        std::vector<double> out(frames, 0.0);
        for (int comb : kCombs) {
            std::vector<double> line(static_cast<size_t>(comb + spread), 0.0);
            double damped = 0;
            size_t at = 0;
            for (size_t i = 0; i < frames; ++i) {
                const double delayed = line[at];
                // A one-pole low-pass inside the loop, so high frequencies die away sooner than
                // low ones.
                damped = delayed * 0.6 + damped * 0.4;
                line[at] = samples[i] + damped * feedback;
                // The four combs, at a quarter each, sum to their average.
                out[i] += delayed * 0.25;
                at = at + 1 == line.size() ? 0 : at + 1;
            }
        }
        for (int allPass : kAllPasses) {
            std::vector<double> line(static_cast<size_t>(allPass + spread), 0.0);
            size_t at = 0;
            for (size_t i = 0; i < frames; ++i) {
                const double delayed = line[at];
                // An all-pass with gain 0.5 smears the comb echoes in time without colouring the
                // spectrum.
                line[at] = out[i] + delayed * 0.5;
                out[i] = delayed - out[i];
                at = at + 1 == line.size() ? 0 : at + 1;
            }
        }
        for (size_t i = 0; i < frames; ++i) {
            // Each channel reverberates only its own input.
            samples[i] = static_cast<float>(samples[i] + wet * out[i]);
        }
    }
}

void Mix::wrapInto(double loopLength) {
    // Worked: with a 2 s loop a sound at 2.5 s is added at 0.5 s, and anything beyond twice the
    // loop wraps again; a buffer shorter than the loop is padded with silence.
    const size_t loop = static_cast<size_t>(std::llround(loopLength * kSampleRate));
    for (size_t i = loop; i < m_left.size(); ++i) {
        m_left[i % loop] += m_left[i];
        m_right[i % loop] += m_right[i];
    }
    m_left.resize(loop, 0.0f);
    m_right.resize(loop, 0.0f);
}

void Mix::trimSilence(double minimum) {
    // The threshold applies to the unlevelled float mix.
    const float quiet = 0.0005f;
    size_t end = m_left.size();
    while (end > 0 && std::abs(m_left[end - 1]) < quiet && std::abs(m_right[end - 1]) < quiet) {
        --end;
    }
    // The cut never falls before minimum seconds, nor past the current end.
    end = std::max(end, std::min(m_left.size(), static_cast<size_t>(minimum * kSampleRate)));
    m_left.resize(end);
    m_right.resize(end);
    // A linear fade over the last 220 frames (5 ms), with gain 0 on the final frame.
    const size_t fade = std::min(end, static_cast<size_t>(kSampleRate / 200));
    for (size_t i = 0; i < fade; ++i) {
        const float gain = static_cast<float>(i) / static_cast<float>(fade);
        m_left[end - 1 - i] *= gain;
        m_right[end - 1 - i] *= gain;
    }
}

std::vector<int16_t> Mix::finish(double peak, int channels) const {
    float loudest = 0;
    for (size_t i = 0; i < m_left.size(); ++i) {
        // The peak is measured as the output will hold it: the mono mix when channels is 1,
        // otherwise the louder side.
        const float value =
            channels == 1 ? 0.5f * (m_left[i] + m_right[i]) : std::max(std::abs(m_left[i]), std::abs(m_right[i]));
        loudest = std::max(loudest, std::abs(value));
    }
    // Worked: loudest 0.8 at peak 0.9 scales by 0.9 * 32767 / 0.8 ≈ 36863. A silent mix gives
    // scale 0 and all-zero samples.
    const double scale = loudest > 0 ? peak * 32767.0 / loudest : 0;
    std::vector<int16_t> samples;
    samples.reserve(m_left.size() * static_cast<size_t>(channels));
    // Clamped to ±32767, symmetric, so -32768 never occurs.
    auto toSample = [&](double value) {
        return static_cast<int16_t>(std::clamp<long>(std::lround(value * scale), -32767, 32767));
    };
    for (size_t i = 0; i < m_left.size(); ++i) {
        if (channels == 1) {
            samples.push_back(toSample(0.5 * (m_left[i] + m_right[i])));
        } else {
            // Any channels other than 1 give interleaved left and right pairs.
            samples.push_back(toSample(m_left[i]));
            samples.push_back(toSample(m_right[i]));
        }
    }
    return samples;
}

} // namespace assetgen
