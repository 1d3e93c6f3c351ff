// Sound: decoding a five-second stereo Ogg Vorbis sound through the engine's reader beside
// vorbisfile reading the same bytes from memory; and mixing eight voices at different rates,
// volumes and pans into one 1,024-frame buffer beside a plain loop doing the same arithmetic.
#include "plat/AudioDevice.h"
#include "plat/Mixer.h"
#include "simplesound/ISoundInputStream.h"
#include "simplesound/OggFileReader.h"
#include "tests/support/OggWriter.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace {

constexpr int kRate = 44100;
// Five seconds at 44,100 frames per second is 220,500 frames; as interleaved 16-bit stereo that is
// 4 bytes a frame, or 882,000 bytes of PCM.
constexpr int kSoundFrames = 5 * kRate;

// A chord with a slow swell, as the game's music stings are.
const std::string& testSound() {
    // The lambda runs once, on the first call, and the function-local static keeps the encoded
    // bytes for the rest of the run, so both decode benchmarks read the very same stream and the
    // encode is never timed.
    static const std::string bytes = [] {
        // The loop below reads fifth[i] for every index of samples, so the two tones must come out
        // the same length; both calls pass the same frame count, rate and channel count.
        std::vector<int16_t> samples = testsupport::makeTone(kSoundFrames, kRate, 2, 440.0, 6000.0);
        const std::vector<int16_t> fifth = testsupport::makeTone(kSoundFrames, kRate, 2, 659.3, 4000.0);
        for (size_t i = 0; i < samples.size(); ++i) {
            // The gain is 0.5 at i = 0 and peaks at 1.0 near i = 157,080; a full cycle of the sine
            // takes about 628,000 samples.
            const double swell = 0.5 + 0.5 * std::sin(static_cast<double>(i) * 1e-5);
            // The sum is taken in int before scaling, and the conversion back to int16_t truncates
            // toward zero.
            samples[i] = static_cast<int16_t>((samples[i] + fifth[i]) * swell);
        }
        return testsupport::writeOggVorbis(samples, 2, kRate);
    }();
    return bytes;
}

// A counted sound stream over bytes kept by the benchmark.
class MemorySoundStream final : public simplesound::ISoundInputStream {
public:
    // Only a reference is kept, so the bytes must outlive the stream; the static in testSound does
    // this.
    explicit MemorySoundStream(const std::string& bytes) : m_bytes(bytes) {}
    int read(void* buffer, int count) override {
        // A negative count is treated as zero and the copy never passes the end: with 100 bytes
        // left and a count of 4,096 it copies 100 and returns 100, and at the end it returns 0.
        const size_t n = std::min(static_cast<size_t>(std::max(count, 0)), m_bytes.size() - m_pos);
        std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return static_cast<int>(n);
    }
    int seek(int offset, int whence) override {
        // 0 counts from the start, 1 from the cursor and any other value from the end.
        const int64_t base = whence == 0   ? 0
                             : whence == 1 ? static_cast<int64_t>(m_pos)
                                           : static_cast<int64_t>(m_bytes.size());
        const int64_t to = base + offset;
        // A target before the start or past the end fails with -1 and leaves the cursor where it
        // was; landing exactly on the end is allowed.
        if (to < 0 || to > static_cast<int64_t>(m_bytes.size())) {
            return -1;
        }
        m_pos = static_cast<size_t>(to);
        return 0;
    }
    int tell() override { return static_cast<int>(m_pos); }
    // The bytes are not owned, so closing has nothing to free.
    int close() override { return 0; }
    int addRef() override { return ++m_count; }
    // The count starts at 1 for the creator and the object deletes itself when it reaches zero, so
    // a released stream must have been made with new; the vorbisfile benchmark's stack stream is
    // never released.
    int release() override {
        const int left = --m_count;
        if (left == 0) {
            delete this;
        }
        return left;
    }

private:
    const std::string& m_bytes;
    size_t m_pos = 0;
    std::atomic<int> m_count{1};
};

void OggDecode_Ours(benchmark::State& state) {
    const std::string& bytes = testSound();
    // 4 bytes per stereo 16-bit frame for the whole sound, plus 4,096 bytes of slack.
    std::vector<char> pcm(static_cast<size_t>(kSoundFrames) * 4 + 4096);
    for (auto _ : state) {
        // A fresh stream and reader each iteration put opening and header parsing inside the timed
        // work, as ov_open_callbacks is in the vorbisfile benchmark.
        auto* stream = new MemorySoundStream(bytes);
        simplesounddx::OggFileReader reader;
        if (!reader.open(stream)) {
            // Dropping the only reference here deletes the stream; the benchmark is then marked as
            // failed and the loop stops.
            stream->release();
            state.SkipWithError("the reader refused the sound");
            break;
        }
        stream->release(); // the reader holds it now
        // The whole decoded sound is asked for in one read, sized by the reader's own PCM byte
        // count.
        benchmark::DoNotOptimize(reader.read(pcm.data(), reader.getPcmBytes()));
        reader.close();
    }
    // Items are frames, so items per second read as decoded frames per second; the count is
    // kSoundFrames whatever the read returned.
    state.SetItemsProcessed(state.iterations() * kSoundFrames);
}

size_t readMemory(void* buffer, size_t size, size_t count, void* source) {
    // Forwards size × count bytes to the stream and returns the bytes it copied, narrowing through
    // int both ways.
    return static_cast<size_t>(static_cast<MemorySoundStream*>(source)->read(buffer, static_cast<int>(size * count)));
}
int seekMemory(void* source, ogg_int64_t offset, int whence) {
    // The 64-bit offset is narrowed to int before the stream checks it against its bounds.
    return static_cast<MemorySoundStream*>(source)->seek(static_cast<int>(offset), whence);
}
long tellMemory(void* source) {
    return static_cast<MemorySoundStream*>(source)->tell();
}

void OggDecode_Vorbisfile(benchmark::State& state) {
    const std::string& bytes = testSound();
    std::vector<char> pcm(static_cast<size_t>(kSoundFrames) * 4 + 4096);
    // The fields follow ov_callbacks' order of read, seek, close and tell; the null close leaves
    // the stack stream alone when ov_clear runs.
    const ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
    for (auto _ : state) {
        MemorySoundStream stream(bytes);
        OggVorbis_File file;
        if (ov_open_callbacks(&stream, &file, nullptr, 0, callbacks) != 0) {
            state.SkipWithError("vorbisfile refused the sound");
            break;
        }
        // ov_pcm_total with -1 gives the frames in the whole stream; at 4 bytes per 16-bit stereo
        // frame, a total of 220,500 frames wants 882,000 bytes, inside the 886,096-byte buffer.
        const long wanted = static_cast<long>(ov_pcm_total(&file, -1) * 4);
        long got = 0;
        int section = 0;
        while (got < wanted) {
            // ov_read may return fewer bytes than asked, so the loop keeps asking; the arguments
            // request little-endian, 2-byte, signed samples.
            const long n = ov_read(&file, pcm.data() + got, static_cast<int>(wanted - got), 0, 2, 1, &section);
            // Zero means the end of the stream and a negative value an error or hole; either stops
            // the read with what was gathered.
            if (n <= 0) {
                break;
            }
            got += n;
        }
        benchmark::DoNotOptimize(got);
        // ov_clear frees the decoder; the stream itself simply goes out of scope.
        ov_clear(&file);
    }
    state.SetItemsProcessed(state.iterations() * kSoundFrames);
}

constexpr int kVoices = 8;
constexpr size_t kMixFrames = 1024;

// Eight one-second looping voices, mono and stereo, at rates from 11 to 48 kHz, with their own
// volumes and pans; each run starts them at the same cursors.
std::vector<plat::Mixer::VoiceState> makeVoices() {
    // Each voice holds exactly one second of samples, so its length in frames equals its rate.
    static const uint32_t kRates[kVoices] = {44100, 22050, 11025, 48000, 32000, 44100, 16000, 24000};
    std::vector<plat::Mixer::VoiceState> voices(kVoices);
    for (int v = 0; v < kVoices; ++v) {
        plat::Mixer::VoiceState& voice = voices[static_cast<size_t>(v)];
        // Odd voices are stereo, even ones mono.
        voice.channels = 1 + v % 2;
        voice.frequency = kRates[v];
        // Tone frequencies step by 220 Hz, from 220 to 1,760.
        voice.samples = testsupport::makeTone(static_cast<int>(kRates[v]), static_cast<int>(kRates[v]), voice.channels,
                                              220.0 * (v + 1), 3000.0);
        // The plain loop turns this into a gain of 10^(volume/2000): voice 0 at 0 gets 1.0, voice
        // 1 at -300 about 0.71, and voice 7 at -2,100 about 0.089.
        voice.volume = -300 * v;
        // Pans run from -1,600 to 1,200; a positive pan cuts only the left side and a negative one
        // only the right, so voice 7 at 1,200 keeps its left at 10^-0.6, about 0.25 of its gain.
        voice.pan = (v - 4) * 400;
        voice.playing = true;
        voice.looping = true;
        // A 32.32 cursor with frame v × 997 in the high word and no fraction; the largest, 6,979
        // for voice 7, lies inside even the shortest voice's 11,025 frames.
        voice.position = static_cast<uint64_t>(v * 997) << 32;
    }
    return voices;
}

void MixBuffer_Ours(benchmark::State& state) {
    std::vector<plat::Mixer::VoiceState> voices = makeVoices();
    // render takes pointers; voices is never resized afterwards, so they stay valid.
    std::vector<plat::Mixer::VoiceState*> list;
    for (plat::Mixer::VoiceState& voice : voices) {
        list.push_back(&voice);
    }
    std::vector<int16_t> out(kMixFrames * plat::kOutputChannels);
    for (auto _ : state) {
        plat::Mixer::render(list, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kMixFrames));
}

// The mixer's arithmetic written plainly: a 32.32 cursor, linear interpolation, a gain per side
// and rounding per contribution, 32-bit sums saturated at the end.
void MixBuffer_PlainLoop(benchmark::State& state) {
    std::vector<plat::Mixer::VoiceState> voices = makeVoices();
    // Interleaved left and right sums in 32 bits, so eight 16-bit contributions cannot overflow
    // before the final saturation.
    std::vector<int32_t> sums(kMixFrames * 2);
    std::vector<int16_t> out(kMixFrames * 2);
    for (auto _ : state) {
        // Sums restart at zero each iteration, but the voice cursors carry on from where the last
        // iteration left them.
        std::fill(sums.begin(), sums.end(), 0);
        for (plat::Mixer::VoiceState& voice : voices) {
            const double amplitude = std::pow(10.0, voice.volume / 2000.0);
            const float left =
                static_cast<float>(voice.pan > 0 ? amplitude * std::pow(10.0, -voice.pan / 2000.0) : amplitude);
            const float right =
                static_cast<float>(voice.pan < 0 ? amplitude * std::pow(10.0, voice.pan / 2000.0) : amplitude);
            const uint64_t length = voice.frames();
            // Source frames per output frame in 32.32: with an output rate of 44,100, a 22,050 Hz
            // voice steps 2^31, half a frame.
            const uint64_t step = (static_cast<uint64_t>(voice.frequency) << 32) / plat::kOutputRate;
            const int channels = voice.channels;
            for (size_t i = 0; i < kMixFrames; ++i) {
                const uint64_t index = voice.position >> 32;
                // The low word over 2^32 is the fraction between index and index + 1.
                const float fraction = static_cast<float>(voice.position & 0xffffffffu) * (1.0f / 4294967296.0f);
                // At the last frame the interpolation reaches back to frame 0, as a looping voice
                // does.
                const uint64_t next = index + 1 < length ? index + 1 : 0;
                const int16_t* a = &voice.samples[index * channels];
                const int16_t* b = &voice.samples[next * channels];
                const float l = a[0] + (b[0] - a[0]) * fraction;
                // A mono voice sends the same interpolated value to both sides.
                const float r = channels == 2 ? a[1] + (b[1] - a[1]) * fraction : l;
                // Each contribution is rounded with lrint before it is summed, rather than the
                // total being rounded.
                sums[2 * i] += static_cast<int32_t>(std::lrint(l * left));
                sums[2 * i + 1] += static_cast<int32_t>(std::lrint(r * right));
                // The modulo wraps the cursor at the voice's length while keeping its fraction.
                voice.position = (voice.position + step) % (length << 32);
            }
        }
        for (size_t i = 0; i < sums.size(); ++i) {
            // Saturation to the 16-bit range happens once, after all eight voices are added.
            out[i] = static_cast<int16_t>(std::clamp<int32_t>(sums[i], INT16_MIN, INT16_MAX));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kMixFrames));
}

} // namespace

BENCHMARK(OggDecode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(OggDecode_Vorbisfile)->Unit(benchmark::kMillisecond);
BENCHMARK(MixBuffer_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(MixBuffer_PlainLoop)->Unit(benchmark::kMicrosecond);
