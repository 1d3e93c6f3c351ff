// plat::Mixer: the software mixer behind every voice: render's pure arithmetic, and the locked list of voices the
// audio callback renders, or rests over while nothing is audible, the voices then moving on by the clock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace plat {

class TickClock;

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
    // True when the voice adds anything to the output: it plays, has samples, and its louder side's gain
    // lifts a full-scale sample above half a step (quieter contributions round to 0).
    static bool isAudible(const VoiceState& voice);
    // Moves the voice on by frames output frames exactly as rendering them would, without mixing: a loop
    // wraps, a one-shot voice that reaches its end stops with its cursor at 0.
    static void advance(VoiceState& voice, uint64_t frames);

    // A mixer whose rests are timed by the monotonic clock.
    Mixer();
    explicit Mixer(std::shared_ptr<TickClock> clock);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // The game thread's hold on the voices. The voice list and every voice's state are guarded by one
    // mutex: the audio callback holds it while it renders, the game thread through an Access while it
    // reads or changes a voice; nothing slow runs under it. While the output rests, taking an Access first
    // moves every voice on by the time that has passed, so cursors read as if the silence had been mixed.
    class Access {
    public:
        explicit Access(Mixer& mixer);
        // Wakes a resting output when a change marked with mayBeHeard made something audible.
        ~Access();
        Access(const Access&) = delete;
        Access& operator=(const Access&) = delete;

        // Call after a change that can make the mix audible (play, a louder volume).
        void mayBeHeard() { m_mayBeHeard = true; }

    private:
        Mixer& m_mixer;
        std::unique_lock<std::mutex> m_lock;
        bool m_mayBeHeard = false;
    };

    // Both take the mutex themselves.
    void addVoice(VoiceState* voice);
    void removeVoice(VoiceState* voice);

    // Renders all voices under the mutex and counts the frames: what a tool that mixes by itself calls.
    void renderOutput(std::span<int16_t> out) noexcept;
    // The audio callback's entry: renderOutput, but while no voice is audible it first rests, blocked, until
    // one is (or until close), so that a silent game costs the audio thread nothing; what it renders then
    // starts from where the clock has moved the voices.
    void renderLive(std::span<int16_t> out) noexcept;
    // Output frames since the mixer was made, the rested ones counted by the clock.
    uint64_t getRenderedFrames();
    // True while the callback rests.
    bool isResting();
    // The device is closing: a resting callback returns at once (with what it renders), and none rests again.
    void close();

private:
    bool anyAudible() const;
    // Moves the voices on to the clock's time while resting; the mutex is held.
    void catchUp();

    std::shared_ptr<TickClock> m_clock;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<VoiceState*> m_voices;
    uint64_t m_renderedFrames = 0;
    bool m_resting = false;
    bool m_closed = false;
    // The clock's tick when the rest began, and the frames it has been moved on by since.
    uint64_t m_restStart = 0;
    uint64_t m_restFrames = 0;
};

} // namespace plat
