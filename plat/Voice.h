// plat::Voice: one sound buffer of 16-bit PCM that the mixer plays, with the controls of a DirectSound
// secondary buffer (lock, play, stop, play cursor, volume, pan, frequency).
#pragma once

#include <cstdint>

namespace plat {

// Limits of the controls, in the units the engine's sound code computes in.
inline constexpr int32_t kVolumeMin = -10000; // hundredths of a decibel; amplitude 10^(volume / 2000)
inline constexpr int32_t kVolumeMax = 0;
inline constexpr int32_t kPanLeft = -10000; // the right channel attenuated by 100 dB
inline constexpr int32_t kPanRight = 10000; // the left channel attenuated by 100 dB
inline constexpr uint32_t kFrequencyMin = 100;
inline constexpr uint32_t kFrequencyMax = 200000;

// Samples are always signed 16-bit, little-endian, interleaved.
struct VoiceFormat {
    int channels = 1; // 1 or 2
    uint32_t sampleRate = 44100;

    uint32_t blockAlign() const { return static_cast<uint32_t>(channels) * 2; }
};

// A locked range of the ring: part2 is non-empty only when the range wraps past the end.
struct VoiceLock {
    uint8_t* part1 = nullptr;
    uint32_t bytes1 = 0;
    uint8_t* part2 = nullptr;
    uint32_t bytes2 = 0;
};

class Voice {
public:
    virtual ~Voice() = default;

    virtual const VoiceFormat& getFormat() const = 0;
    // The buffer's size in bytes, a whole number of sample frames.
    virtual uint32_t getSize() const = 0;

    // Hands out bytes of the ring from offset, in two parts where they wrap; the parts hold the buffer's
    // current contents and are written back by unlock. One lock at a time; false for a range outside
    // the buffer (offset at or past the end, bytes 0 or above the size).
    virtual bool lock(uint32_t offset, uint32_t bytes, VoiceLock& locked) = 0;
    virtual void unlock(const VoiceLock& locked) = 0;

    // Plays from the cursor. Without looping the voice stops at the end of the buffer and its cursor goes
    // back to 0; with looping it wraps until stopped. Playing a playing voice only changes the looping.
    virtual void play(bool looping) = 0;
    // Stops where it is: the cursor stays, so play continues from there.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;

    // The play cursor in bytes from the start of the buffer.
    virtual uint32_t getCurrentPosition() const = 0;
    // False, changing nothing, for an offset past the end; otherwise rounded down to a frame.
    virtual bool setCurrentPosition(uint32_t offset) = 0;

    // Each setter refuses (false, nothing changed) a value outside its range above; the frequency also
    // when the voice was made without frequency control.
    virtual bool setVolume(int32_t hundredthsOfDb) = 0;
    virtual int32_t getVolume() const = 0;
    virtual bool setPan(int32_t pan) = 0;
    virtual int32_t getPan() const = 0;
    virtual bool setFrequency(uint32_t samplesPerSecond) = 0;
    virtual uint32_t getFrequency() const = 0;
};

} // namespace plat
