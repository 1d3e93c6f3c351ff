// simplesounddx::OggFileReader: Ogg Vorbis decoding through vorbisfile, reading its bytes from a sound
// stream through vorbisfile's callbacks. The header's sizes are checked before anything relies on them.
#pragma once

#include "simplesound/FileReaderInt.h"

#include <cstdint>
#include <memory>

struct OggVorbis_File;

namespace simplesounddx {

// The most PCM a stream may promise: about 100 minutes of 44.1 kHz stereo. Anything above is a damaged
// header, not a sound of this game.
inline constexpr int64_t kMaxPcmBytes = int64_t{1} << 30;

class OggFileReader final : public FileReaderInt {
public:
    OggFileReader();
    ~OggFileReader() override;
    OggFileReader(const OggFileReader&) = delete;
    OggFileReader& operator=(const OggFileReader&) = delete;

    // Refuses (false, the stream closed) what vorbisfile cannot open, a stream that cannot seek, links of
    // different channels or rates, a rate above what a voice can play, and a PCM length that is not positive
    // or above kMaxPcmBytes.
    bool open(simplesound::ISoundInputStream* stream) override;
    // Closes the stream and drops the reference to it.
    bool close() override;
    int read(void* dest, int bytes) override;
    int getSampleRate() override { return m_sampleRate; }
    int getBitsPerSample() override { return 16; }
    int getRawSize() override { return m_rawSize; }
    int getPcmBytes() override { return m_pcmBytes; }
    int getChannels() override { return m_channels; }
    void rewind() override;

private:
    bool readHeaderSizes();

    std::unique_ptr<OggVorbis_File> m_file; // null while closed
    simplesound::ISoundInputStream* m_stream = nullptr;
    int m_sampleRate = 0;
    int m_channels = 0;
    int m_pcmBytes = 0;
    int m_rawSize = 0;
};

} // namespace simplesounddx
