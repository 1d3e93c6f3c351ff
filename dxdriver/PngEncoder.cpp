// PNG writing through libpng. As in the decoder, libpng errors come back by longjmp to the
// runGuarded frame of the call that caused them; the writer's callbacks catch what it throws.
#include "dxdriver/PngEncoder.h"

#include "dxdriver/AbstractSurface.h"
#include "dxdriver/LongJumpGuard.h"
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "engine/Writer.h"

#include <cstring>
#include <exception>
#include <functional>
#include <png.h>
#include <string>
#include <vector>

namespace dxdriver {

// Given to libpng as error and io pointer; close replaces it whole, so every field restarts from
// its default.
struct PngEncoder::State {
    static constexpr size_t kErrorTextSize = 256;

    engine::Ref<engine::Writer> writer;
    png_structp png = nullptr;
    png_infop info = nullptr;
    uint64_t bytesWritten = 0;
    char errorText[kErrorTextSize] = {};

    // Skips copying errorText onto itself, as when put's own reason comes back through png_error.
    void setText(const char* text) noexcept {
        if (text != errorText) {
            std::strncpy(errorText, text ? text : "", kErrorTextSize - 1);
            errorText[kErrorTextSize - 1] = '\0';
        }
    }

    // Writes all of data; null, or the reason it could not. A writer that takes fewer bytes than
    // it is given (a full disk) fails the save instead of leaving a cut file reported as written.
    const char* put(const unsigned char* data, size_t length) noexcept {
        try {
            // At most 2^30 bytes per write; any returned count other than the chunk, short or
            // long, fails the save.
            while (length > 0) {
                const unsigned chunk = length > (1u << 30) ? 1u << 30 : static_cast<unsigned>(length);
                const int put = writer->write(data, chunk);
                if (put != static_cast<int>(chunk)) {
                    return "the file could not be written";
                }
                data += chunk;
                length -= chunk;
                bytesWritten += chunk;
            }
            return nullptr;
        } catch (const std::exception& e) {
            // Exceptions must not pass through libpng, so the message is kept and handed back as
            // the reason.
            setText(e.what());
            return errorText;
        } catch (...) {
            return "the file could not be written";
        }
    }

    const char* flush() noexcept {
        try {
            writer->flush();
            return nullptr;
        } catch (const std::exception& e) {
            setText(e.what());
            return errorText;
        } catch (...) {
            return "the file could not be written";
        }
    }

    // libpng's callbacks, handed the state as their error and io pointers.
    static void raiseError(png_structp png, png_const_charp message) {
        // Records the message and jumps to the running guarded call; it never returns.
        static_cast<State*>(png_get_error_ptr(png))->setText(message);
        png_longjmp(png, 1);
    }

    static void ignoreWarning(png_structp, png_const_charp) {}

    // A reason from put, like one from flush below, becomes a libpng error and so a jump.
    static void writeData(png_structp png, png_bytep data, size_t length) {
        if (const char* failure = static_cast<State*>(png_get_io_ptr(png))->put(data, length)) {
            png_error(png, failure);
        }
    }

    static void flushData(png_structp png) {
        if (const char* failure = static_cast<State*>(png_get_io_ptr(png))->flush()) {
            png_error(png, failure);
        }
    }

    // The exception is built after runGuarded's frame is left, e.g. "PNG: the file could not be
    // written (at byte 4096 of the output)".
    void guarded(const std::function<void()>& step) {
        if (!runGuarded(png_jmpbuf(png), step)) {
            throw engine::Exception("PNG: " + std::string(errorText) + " (at byte " + std::to_string(bytesWritten) +
                                    " of the output)");
        }
    }
};

PngEncoder::PngEncoder() : m_state(std::make_unique<State>()) {}

PngEncoder::~PngEncoder() {
    close();
}

// Records are destroyed only when created, so closing after a failed open works.
void PngEncoder::close() {
    if (m_state->png) {
        png_destroy_write_struct(&m_state->png, &m_state->info);
    }
    m_state = std::make_unique<State>();
}

// Sets up libpng only; nothing reaches the writer until writeImage.
void PngEncoder::open(engine::Writer* writer) {
    close();
    State& s = *m_state;
    s.writer = writer;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, State::raiseError, State::ignoreWarning);
    if (!s.png) {
        throw engine::Exception("PNG: out of memory");
    }
    s.info = png_create_info_struct(s.png);
    if (!s.info) {
        throw engine::Exception("PNG: out of memory");
    }
    png_set_write_fn(s.png, &s, State::writeData, State::flushData);
}

void PngEncoder::writeImage(const LockedArea& area, Alpha alpha) {
    State& s = *m_state;
    if (!s.png) {
        throw engine::Exception("PNG: no file to write to");
    }
    if (area.width <= 0 || area.height <= 0 || !area.bits) {
        throw engine::Exception("PNG: no pixels to write");
    }
    s.guarded([&s, &area] {
        // 8-bit RGBA, not interlaced, with black as the background colour.
        png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(area.width), static_cast<png_uint_32>(area.height), 8,
                     PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_color_16 black{};
        png_set_bKGD(s.png, s.info, &black);
        // With bgr set, libpng takes each pixel's bytes as B, G, R, A, the surface's own order, so
        // rows go out without conversion.
        png_set_bgr(s.png);
        png_write_info(s.png, s.info);
    });
    std::vector<uint32_t> opaqueRow;
    // For Alpha::Opaque a scratch row of width words is allocated outside the guarded frame, and
    // the lambda captures only its pointer.
    if (alpha == Alpha::Opaque) {
        opaqueRow.resize(static_cast<size_t>(area.width));
    }
    uint32_t* const scratch = opaqueRow.data();
    s.guarded([&s, &area, scratch] {
        for (int y = 0; y < area.height; ++y) {
            const uint32_t* row = area.row(y);
            if (scratch) {
                for (int x = 0; x < area.width; ++x) {
                    // 0x00112233 becomes 0xFF112233; the colour bytes are kept as they are.
                    scratch[x] = row[x] | 0xff000000u;
                }
                row = scratch;
            }
            png_write_row(s.png, reinterpret_cast<png_const_bytep>(row));
        }
        // Ends the file with its IEND chunk.
        png_write_end(s.png, nullptr);
    });
}

// Locks the whole surface, writes it, and unlocks both on success and on every exception; a failed
// lock is reported as an exception after the unlock.
void PngEncoder::save(AbstractSurface& surface, engine::Writer* writer, Alpha alpha) {
    PngEncoder encoder;
    encoder.open(writer);
    LockedArea* area = surface.lockAll();
    try {
        if (!area) {
            throw engine::Exception("PNG: the surface could not be locked");
        }
        encoder.writeImage(*area, alpha);
    } catch (...) {
        surface.unlock();
        throw;
    }
    surface.unlock();
    encoder.close();
}

} // namespace dxdriver
