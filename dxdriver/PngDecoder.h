// dxdriver::PngDecoder: reads PNG images from an engine stream into locked surface areas, through
// libpng. Errors of the file or of the stream come back as engine::Exception.
#pragma once

#include "dxdriver/LockedArea.h"

#include <memory>

namespace engine {
class InputStream;
}

namespace dxdriver {

class PngDecoder {
public:
    PngDecoder();
    ~PngDecoder();
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    // Checks the signature and reads the header chunks; the image size is checked against the
    // engine's limits here, before anything is allocated for the pixels.
    void open(engine::InputStream* stream);
    // Destroys the libpng records and releases the stream; the destructor closes.
    void close();

    int getWidth() const;
    int getHeight() const;
    // engine::kPixelAlphaBlend when the colour type has an alpha channel, else kPixelOpaque. A tRNS
    // chunk does not count: its transparency reaches the alpha bytes, but the image stays opaque.
    int getPixelKind() const;

    // The whole image as B, G, R, A, decoded straight into the area, which must be the image's size.
    void readImage(const LockedArea& area);
    // Colour only: blue, green and red of every pixel where image and area overlap; alpha is set
    // opaque there, ready for a separate alpha image. Transparency of the file is not used.
    void readColour(const LockedArea& area);
    // Alpha only: byte 3 of every pixel where image and area overlap gets the image's alpha, or its
    // grey level when it has no alpha. The rest of the area keeps its alpha.
    void readAlpha(const LockedArea& area);

    // libpng's records, the stream and the error text; opaque outside the decoder's source.
    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace dxdriver
