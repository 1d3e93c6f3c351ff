// simplesounddx::FileStreamSource: a sound that keeps its stream and decodes it while it plays; one handle
// at a time may play it.
#pragma once

#include "simplesound/SoundDataSource.h"

#include <memory>

namespace simplesounddx {

class FileReaderInt;

class FileStreamSource final : public SoundDataSource {
public:
    // An Ogg Vorbis stream that starts, and rewinds, at streamStartByte of its decoded PCM; with a start order of 0
    // or more a tracker module that starts, and rewinds, there.
    explicit FileStreamSource(int moduleStartOrder = -1, int streamStartByte = 0);
    ~FileStreamSource() override;

    bool load(simplesound::ISoundInputStream* stream) override;
    // Decodes bytes bytes; the position is not used. At the end of the stream a looping read starts again
    // from the beginning, a plain read fills the rest with silence.
    bool read(int bytes, void* dest, bool loop, int* position) override;
    void rewind() override;
    void unload() override;
    int getByteLength() override;
    bool isExhausted() override { return m_exhausted; }
    // Refuses a second handle.
    int attach(simplesound::SoundHandle* handle) override;

private:
    std::unique_ptr<FileReaderInt> m_reader;
    bool m_exhausted = false;
    int m_moduleStartOrder;
    int m_streamStartByte;
};

} // namespace simplesounddx
