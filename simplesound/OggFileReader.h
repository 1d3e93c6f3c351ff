// simplesounddx::OggFileReader: Ogg Vorbis decoding through vorbisfile, reading its bytes from a sound
// stream through vorbisfile's callbacks. The header's sizes are checked before anything relies on them.
#pragma once

#include "simplesound/FileReaderInt.h"

#include <cstdint>
#include <memory>
#include <string>

struct OggVorbis_File;

namespace simplesounddx {

class OggFileReader final : public FileReaderInt {
public:
    // Playing and every rewind start at startByte of the decoded PCM, rounded down to a whole frame; a start at
    // or past the end starts at the beginning.
    explicit OggFileReader(int startByte = 0);
    ~OggFileReader() override;
    OggFileReader(const OggFileReader&) = delete;
    OggFileReader& operator=(const OggFileReader&) = delete;

    // Refuses (false, the stream closed, the reason in getError) what vorbisfile cannot open, a stream that
    // cannot seek, links of different channels or rates, and a format or PCM length that no voice can play
    // (plat::isPlayableVoice; above plat::kMaxVoiceBytes it is a damaged header, not a sound of this game).
    bool open(simplesound::ISoundInputStream* stream) override;
    // Why the last open refused its stream; empty after a success.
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
    std::string readHeaderSizes();

    std::unique_ptr<OggVorbis_File> m_file; // null while closed
    simplesound::ISoundInputStream* m_stream = nullptr;
    int m_startByte;
    // The frame playing starts at, once the stream is open.
    int64_t m_startFrame = 0;
    int m_sampleRate = 0;
    int m_channels = 0;
    int m_pcmBytes = 0;
    std::string m_error;
    std::string m_damage;
};

} // namespace simplesounddx
