// simplesounddx::WaveFileReader: RIFF WAVE files of PCM sound (8 or 16 bits, mono or stereo, any rate a voice can
// play) read from a sound stream and delivered as 16-bit PCM. Every size in the header is checked against what a
// voice can hold before anything relies on it.
#pragma once

#include "simplesound/FileReaderInt.h"

#include <cstdint>
#include <string>

namespace simplesounddx {

class WaveFileReader final : public FileReaderInt {
public:
    // Playing and every rewind start at startByte of the 16-bit PCM, rounded down to a whole frame; a start at or
    // past the end starts at the beginning.
    explicit WaveFileReader(int startByte = 0);
    ~WaveFileReader() override;
    WaveFileReader(const WaveFileReader&) = delete;
    WaveFileReader& operator=(const WaveFileReader&) = delete;

    // Refuses (false, the stream closed, the reason in getError) a stream that cannot seek, anything but a RIFF
    // WAVE file with a PCM format chunk before its data chunk, and a format or length no voice can play.
    bool open(simplesound::ISoundInputStream* stream) override;
    const std::string& getError() const override { return m_error; }
    const std::string& getDamage() const override { return m_damage; }
    // Closes the stream and drops the reference to it.
    bool close() override;
    int read(void* dest, int bytes) override;
    int getSampleRate() override { return m_sampleRate; }
    // The bytes of 16-bit PCM from the start position to the end the header gives.
    int getPcmBytes() override { return m_pcmBytes; }
    int getChannels() override { return m_channels; }
    void rewind() override;

private:
    // The reason of a refusal, or empty; leaves the stream at the first byte of sound.
    std::string readHeader();
    // Reads exactly bytes bytes at the stream's position.
    bool readExactly(void* dest, int bytes);
    // Reads up to frames whole frames as 16-bit PCM; fewer where the file ends or cannot be read.
    int64_t readFrames(int16_t* dest, int64_t frames);

    simplesound::ISoundInputStream* m_stream = nullptr;
    int m_startByte;
    int64_t m_position = 0;  // the stream's byte position while reading the header
    int64_t m_dataStart = 0; // the byte where the sound begins
    int64_t m_frames = 0;    // the frames the data chunk holds
    int64_t m_startFrame = 0;
    int64_t m_frame = 0; // the next frame read delivers
    int m_bytesPerSample = 0;
    int m_sampleRate = 0;
    int m_channels = 0;
    int m_pcmBytes = 0;
    std::string m_error;
    std::string m_damage;
};

} // namespace simplesounddx
