// dxdriver::PngEncoder: writes a locked surface area as an 8-bit RGBA PNG file to an engine writer,
// through libpng. Errors of the library or of the writer come back as engine::Exception.
#pragma once

#include "dxdriver/LockedArea.h"

#include <memory>

namespace engine {
class Writer;
}

namespace dxdriver {

class AbstractSurface;

class PngEncoder {
public:
    enum class Alpha {
        AsStored, // the fourth byte of every pixel, premultiplied or not, so a load gives the same bytes
        Opaque,   // 255 everywhere: screen captures, whose alpha bytes mean nothing to a viewer
    };

    PngEncoder();
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    void open(engine::Writer* writer);
    // Destroys the libpng records and releases the writer; the destructor closes.
    void close();

    void writeImage(const LockedArea& area, Alpha alpha = Alpha::AsStored);

    // The whole surface through lockAll and unlock: saveAsPng and the screen capture.
    static void save(AbstractSurface& surface, engine::Writer* writer, Alpha alpha);

    // libpng's records, the writer and the error text; opaque outside the encoder's source.
    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace dxdriver
