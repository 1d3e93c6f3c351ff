// dxdriver::JpegDecoder: reads JPEG images from an engine stream into locked surface areas, through
// libjpeg. Errors of the file or of the stream come back as engine::Exception.
#pragma once

#include "dxdriver/LockedArea.h"

#include <memory>

namespace engine {
class InputStream;
}

namespace dxdriver {

class JpegDecoder {
public:
    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Reads the header, checks the image size against the engine's limits and starts decoding to
    // RGB (greyscale files are converted; CMYK and YCCK files are refused).
    void open(engine::InputStream* stream);
    // Destroys the decompression record and releases the stream; the destructor closes.
    void close();

    int getWidth() const;
    int getHeight() const;

    // Every row as B, G, R with alpha 255, for the pixels where image and area overlap.
    void readImage(const LockedArea& area);

    // libjpeg's records, the stream and the error text; opaque outside the decoder's source.
    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace dxdriver
