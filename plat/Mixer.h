// plat::Mixer: the software mixer behind every voice. render is the pure arithmetic that tests call
// directly; the rest is the shared, locked list of voices that the audio callback renders.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace plat {

class Mixer {
public:
    // One voice as the mixer sees it.
    struct VoiceState {
        std::vector<int16_t> samples; // interleaved frames
        int channels = 1;
        // The play cursor in frames, 32.32 fixed point, so resampling keeps the fraction between calls.
        uint64_t position = 0;
        uint32_t frequency = 44100;
        int32_t volume = 0;
        int32_t pan = 0;
        bool playing = false;
        bool looping = false;

        uint32_t frames() const { return static_cast<uint32_t>(samples.size() / static_cast<size_t>(channels)); }
    };

    // Mixes every playing voice into out (interleaved stereo frames at 44.1 kHz, overwritten) and moves
    // their cursors on. Each voice contributes its linearly interpolated samples times 10^(volume / 2000),
    // with the pan attenuating one side the same way, each contribution rounded to the nearest integer;
    // the sum saturates at the 16-bit limits. A voice that reaches its end without looping stops there with
    // its cursor back at 0. Depends on nothing but its arguments.
    static void render(std::span<VoiceState* const> voices, std::span<int16_t> out);

    // The voice list and every voice's state are guarded by this one mutex: the audio callback holds it
    // while it renders, the game thread while it changes a voice. Nothing slow runs under it.
    std::mutex& mutex() { return m_mutex; }
    // Both take the mutex themselves.
    void addVoice(VoiceState* voice);
    void removeVoice(VoiceState* voice);

    // The audio callback's entry: renders all voices under the mutex and counts the frames.
    void renderOutput(std::span<int16_t> out) noexcept;
    uint64_t getRenderedFrames() const;

private:
    mutable std::mutex m_mutex;
    std::vector<VoiceState*> m_voices;
    uint64_t m_renderedFrames = 0;
};

} // namespace plat
