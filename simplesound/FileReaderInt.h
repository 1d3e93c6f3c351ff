// simplesounddx::FileReaderInt: a decoder that turns a sound stream into 16-bit PCM.
#pragma once

#include <string>

namespace simplesound {
class ISoundInputStream;
}

namespace simplesounddx {

class FileReaderInt {
public:
    virtual ~FileReaderInt() = default;

    // Reads the stream's headers; on success the reader holds a reference to the stream.
    virtual bool open(simplesound::ISoundInputStream* stream) = 0;
    virtual bool close() = 0;
    // Up to bytes bytes of PCM; fewer only at the end of the stream (or where it cannot be decoded).
    virtual int read(void* dest, int bytes) = 0;
    virtual int getSampleRate() = 0;
    // The PCM byte count the stream's headers promise.
    virtual int getPcmBytes() = 0;
    virtual int getChannels() = 0;
    virtual void rewind() = 0;
    // Why the last open refused its stream; empty after a success.
    virtual const std::string& getError() const = 0;
    // Why decoding stopped short since the last open or rewind: the data is damaged, or the file ends before the
    // sound its headers promise. Empty while the stream decodes whole.
    virtual const std::string& getDamage() const = 0;
};

} // namespace simplesounddx
