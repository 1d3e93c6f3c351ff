// simplesounddx::Mp3FileReader: MPEG audio (layers 1 to 3, the MP3 files) decoded to 16-bit PCM through
// libmpg123, which reads its bytes from a sound stream through its replaced reader.
#pragma once

#include "simplesound/FileReaderInt.h"

#include <cstdint>
#include <string>

struct mpg123_handle_struct;

namespace simplesounddx {

class Mp3FileReader final : public FileReaderInt {
public:
    // Playing and every rewind start at startByte of the decoded PCM, rounded down to a whole frame; a start at or
    // past the end starts at the beginning.
    explicit Mp3FileReader(int startByte = 0);
    ~Mp3FileReader() override;
    Mp3FileReader(const Mp3FileReader&) = delete;
    Mp3FileReader& operator=(const Mp3FileReader&) = delete;

    // Scans the whole stream for its exact length. Refuses (false, the stream closed, the reason in getError) a
    // stream that cannot seek, one where libmpg123 finds no MPEG audio, a format or length no voice can play, and a
    // file cut or damaged short of the frames its Info frame counts.
    bool open(simplesound::ISoundInputStream* stream) override;
    const std::string& getError() const override { return m_error; }
    const std::string& getDamage() const override { return m_damage; }
    // Closes the stream and drops the reference to it.
    bool close() override;
    int read(void* dest, int bytes) override;
    int getSampleRate() override { return m_sampleRate; }
    // The bytes from the start position to the end.
    int getPcmBytes() override { return m_pcmBytes; }
    int getChannels() override { return m_channels; }
    void rewind() override;

private:
    // The reason of a refusal, or empty.
    std::string readFormat();

    mpg123_handle_struct* m_handle = nullptr;
    simplesound::ISoundInputStream* m_stream = nullptr;
    int m_startByte;
    int64_t m_startFrame = 0;
    int64_t m_frames = 0;
    int m_sampleRate = 0;
    int m_channels = 0;
    int m_pcmBytes = 0;
    std::string m_error;
    std::string m_damage;
};

} // namespace simplesounddx
