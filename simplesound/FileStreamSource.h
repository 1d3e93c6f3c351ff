// simplesounddx::FileStreamSource: a sound that keeps its stream and decodes it while it plays; one handle
// at a time may play it.
#pragma once

#include "simplesound/SoundDataSource.h"
#include "simplesound/StreamFormat.h"

#include <memory>
#include <string>

namespace simplesounddx {

class FileReaderInt;

class FileStreamSource final : public SoundDataSource {
public:
    // A stream of the format that starts, and rewinds, at start: a byte of its decoded PCM, or a tracker module's
    // order.
    explicit FileStreamSource(simplesound::StreamFormat format = simplesound::StreamFormat::OggVorbis, int start = 0);
    ~FileStreamSource() override;

    bool load(simplesound::ISoundInputStream* stream) override;
    // Decodes bytes bytes; the position is not used. At the end of the stream a looping read starts again
    // from the beginning, a plain read fills the rest with silence. Where the data is damaged or cut the rest is
    // silence and the source is exhausted, looping or not: playing the part before the damage again and again
    // would only hide it.
    bool read(int bytes, void* dest, bool loop, int* position) override;
    void rewind() override;
    void unload() override;
    int getByteLength() override;
    bool isExhausted() override { return m_exhausted; }
    std::string getDamage() const override { return m_damage; }
    // Refuses a second handle.
    int attach(simplesound::SoundHandle* handle) override;

private:
    std::unique_ptr<FileReaderInt> m_reader;
    bool m_exhausted = false;
    std::string m_damage;
    simplesound::StreamFormat m_streamFormat;
    int m_start;
};

} // namespace simplesounddx
