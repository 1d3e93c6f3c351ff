// PNG reading through libpng. Every libpng call runs inside runGuarded, and every callback that
// reaches C++ code (the stream) catches what it throws, so errors travel back to C++ only by
// libpng's longjmp and become engine::Exception here.
#include "dxdriver/PngDecoder.h"

#include "dxdriver/ImageLimits.h"
#include "dxdriver/LongJumpGuard.h"
#include "engine/Exception.h"
#include "engine/InputStream.h"
#include "engine/Ref.h"
#include "engine/Surface.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <png.h>
#include <string>
#include <vector>

namespace dxdriver {

namespace {

// Room for 255 characters of error text plus the terminator; longer texts are cut.
constexpr size_t kErrorTextSize = 256;

// Skips the copy when out is text itself: fill hands back errorText, which reaches raiseError
// again through png_error, and strncpy onto itself is undefined.
void copyText(char* out, const char* text) {
    if (out != text) {
        std::strncpy(out, text ? text : "", kErrorTextSize - 1);
        out[kErrorTextSize - 1] = '\0';
    }
}

} // namespace

// Passed to libpng as both the error pointer and the io pointer, so raiseError and readData reach
// it; close replaces it whole, resetting every field.
struct PngDecoder::State {
    engine::Ref<engine::InputStream> stream;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = PNG_INTERLACE_NONE;
    bool consumed = false; // libpng decodes an image once
    uint64_t bytesRead = 0;
    char errorText[kErrorTextSize] = {};

    // Fills data with exactly length bytes of the stream. Returns null, or the reason it could not:
    // a stream that ends early is an error here rather than uninitialised bytes for libpng.
    const char* fill(unsigned char* data, size_t length) noexcept {
        while (length > 0) {
            // Asks for at most 2^30 bytes per call, which keeps each request within an int; a 3
            // GiB fill takes three calls.
            const unsigned chunk = length > (1u << 30) ? 1u << 30 : static_cast<unsigned>(length);
            int got = 0;
            try {
                got = stream->read(data, chunk);
            } catch (const std::exception& e) {
                copyText(errorText, e.what());
                return errorText;
            } catch (...) {
                return "the stream failed";
            }
            if (got <= 0) {
                return "unexpected end of file";
            }
            // A stream reporting more than it was asked for is counted as chunk, so data and
            // bytesRead never run past the request.
            const size_t n = static_cast<unsigned>(got) > chunk ? chunk : static_cast<unsigned>(got);
            data += n;
            length -= n;
            bytesRead += n;
        }
        return nullptr;
    }

    // An early end at byte 1234 gives "PNG: unexpected end of file (at byte 1234)".
    [[noreturn]] void fail() const {
        throw engine::Exception("PNG: " + std::string(errorText) + " (at byte " + std::to_string(bytesRead) + ")");
    }

    // The step runs in runGuarded's frame; on a jump runGuarded returns false and the exception is
    // thrown only once that frame is gone.
    void guarded(const std::function<void()>& step) {
        if (!runGuarded(png_jmpbuf(png), step)) {
            fail();
        }
    }

    // Once the transforms are set: decodes the final image and hands it to sink row by row.
    void decodeRows(size_t rowBytes, const std::function<void(int, const png_byte*)>& sink);
    void finish() {
        guarded([this] { png_read_end(png, endInfo); });
    }
};

namespace {

// Keeps libpng's message in the state and jumps to the jmp_buf of the guarded call that is
// running; it never returns to libpng.
void raiseError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngDecoder::State*>(png_get_error_ptr(png));
    copyText(state->errorText, message);
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// libpng's read callback: fill reports failure instead of throwing, and png_error turns the reason
// into the jump.
void readData(png_structp png, png_bytep data, size_t length) {
    auto* state = static_cast<PngDecoder::State*>(png_get_io_ptr(png));
    const char* failure = state->fill(data, length);
    if (failure) {
        png_error(png, failure);
    }
}

} // namespace

void PngDecoder::State::decodeRows(size_t rowBytes, const std::function<void(int, const png_byte*)>& sink) {
    if (interlace != PNG_INTERLACE_NONE) {
        // The passes of an interlaced image complete a row only together, so it is decoded whole.
        std::vector<png_byte> image(rowBytes * height);
        std::vector<png_bytep> rows(height);
        for (png_uint_32 y = 0; y < height; ++y) {
            rows[y] = image.data() + y * rowBytes;
        }
        // The lambdas capture only plain pointers, so the frames a jump crosses own nothing with a
        // destructor.
        png_bytepp pointers = rows.data();
        guarded([this, pointers] { png_read_image(png, pointers); });
        for (png_uint_32 y = 0; y < height; ++y) {
            sink(static_cast<int>(y), rows[y]);
        }
    } else {
        // One row buffer is reused; each row is read in its own guarded call, so the sink runs
        // outside the jump's reach.
        std::vector<png_byte> row(rowBytes);
        png_bytep pointer = row.data();
        for (png_uint_32 y = 0; y < height; ++y) {
            guarded([this, pointer] { png_read_row(png, pointer, nullptr); });
            sink(static_cast<int>(y), pointer);
        }
    }
    finish();
}

PngDecoder::PngDecoder() : m_state(std::make_unique<State>()) {}

PngDecoder::~PngDecoder() {
    close();
}

// Also the way out after a failure: the libpng records are destroyed only when they were created,
// and the fresh State drops the stream reference.
void PngDecoder::close() {
    if (m_state->png) {
        png_destroy_read_struct(&m_state->png, &m_state->info, &m_state->endInfo);
    }
    m_state = std::make_unique<State>();
}

void PngDecoder::open(engine::InputStream* stream) {
    close();
    State& s = *m_state;
    s.stream = stream;

    // The signature is read before any libpng record exists, so its failures are thrown directly
    // rather than jumped.
    png_byte signature[8];
    if (const char* failure = s.fill(signature, sizeof signature)) {
        // A text in errorText came from the stream's exception; any other reason, an early end or
        // an unknown throw, is reported as a short file.
        throw engine::Exception(failure == s.errorText ? "PNG: " + std::string(failure)
                                                       : std::string("PNG: too short to be a PNG file"));
    }
    if (png_sig_cmp(signature, 0, sizeof signature) != 0) {
        throw engine::Exception("PNG: not a PNG file (wrong signature)");
    }

    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, raiseError, ignoreWarning);
    if (!s.png) {
        throw engine::Exception("PNG: out of memory");
    }
    s.info = png_create_info_struct(s.png);
    s.endInfo = png_create_info_struct(s.png);
    if (!s.info || !s.endInfo) {
        throw engine::Exception("PNG: out of memory");
    }
    // libpng then refuses larger dimensions inside png_read_info, through raiseError, before
    // checkImageSize runs.
    png_set_user_limits(s.png, kMaxImageSide, kMaxImageSide);
    png_set_read_fn(s.png, &s, readData);
    // The eight signature bytes are already consumed, so libpng starts at the first chunk.
    png_set_sig_bytes(s.png, sizeof signature);
    s.guarded([&s] {
        png_read_info(s.png, s.info);
        png_get_IHDR(s.png, s.info, &s.width, &s.height, &s.bitDepth, &s.colourType, &s.interlace, nullptr, nullptr);
    });
    checkImageSize(s.width, s.height, "PNG image");
}

int PngDecoder::getWidth() const {
    return static_cast<int>(m_state->width);
}

int PngDecoder::getHeight() const {
    return static_cast<int>(m_state->height);
}

int PngDecoder::getPixelKind() const {
    // Without libpng records, as after close, the kind is opaque.
    return m_state->png && (m_state->colourType & PNG_COLOR_MASK_ALPHA) ? engine::kPixelAlphaBlend
                                                                        : engine::kPixelOpaque;
}

namespace {

void requireOpen(const PngDecoder::State& s) {
    // consumed is set before decoding starts, so after a failed read too the file must be opened
    // again.
    if (!s.png || s.consumed) {
        throw engine::Exception("PNG: no image to read");
    }
}

} // namespace

void PngDecoder::readImage(const LockedArea& area) {
    State& s = *m_state;
    requireOpen(s);
    // Rows are decoded straight into the surface, 4 * width bytes each, so only an exact fit is
    // accepted.
    if (area.width != getWidth() || area.height != getHeight() || !area.bits) {
        throw engine::Exception("PNG: the image does not fit the area it is read into");
    }
    s.consumed = true;
    s.guarded([&s] {
        png_set_expand(s.png); // palette to RGB, grey below 8 bits to 8, tRNS to alpha
        if (!(s.colourType & PNG_COLOR_MASK_COLOR)) {
            png_set_gray_to_rgb(s.png);
        }
        png_set_filler(s.png, 0xff, PNG_FILLER_AFTER); // only where the image has no alpha
        png_set_strip_16(s.png);
        // Swapping red and blue gives B, G, R, A in memory, the surface's own layout.
        png_set_bgr(s.png);
        png_set_interlace_handling(s.png);
        png_read_update_info(s.png, s.info);
    });
    // Any layout other than 4 bytes a pixel, such as 2560 bytes a row for a 640-wide image, is
    // refused before a row is written.
    if (png_get_rowbytes(s.png, s.info) != static_cast<size_t>(s.width) * 4) {
        throw engine::Exception("PNG: unsupported pixel layout");
    }
    // Rows go straight into the surface; the passes of an interlaced image fill them in turn.
    std::vector<png_bytep> rows(s.height);
    for (png_uint_32 y = 0; y < s.height; ++y) {
        rows[y] = reinterpret_cast<png_bytep>(area.row(static_cast<int>(y)));
    }
    png_bytepp pointers = rows.data();
    s.guarded([&s, pointers] { png_read_image(s.png, pointers); });
    s.finish();
}

// No size check here: only the overlap is written, while every row is still decoded through
// decodeRows.
void PngDecoder::readColour(const LockedArea& area) {
    State& s = *m_state;
    requireOpen(s);
    s.consumed = true;
    s.guarded([&s] {
        png_set_expand(s.png);
        if (!(s.colourType & PNG_COLOR_MASK_COLOR)) {
            png_set_gray_to_rgb(s.png);
        }
        png_set_strip_16(s.png);
        // Also drops the alpha that tRNS expands into, so rows are always 3 bytes a pixel.
        png_set_strip_alpha(s.png);
        png_set_interlace_handling(s.png);
        png_read_update_info(s.png, s.info);
    });
    const size_t rowBytes = png_get_rowbytes(s.png, s.info);
    if (png_get_channels(s.png, s.info) != 3 || rowBytes != static_cast<size_t>(s.width) * 3) {
        throw engine::Exception("PNG: unsupported pixel layout");
    }
    // A 100-wide image into a 64-wide area writes columns 0..63; image rows past the area's height
    // are skipped in the sink.
    const int columns = std::min(area.width, getWidth());
    s.decodeRows(rowBytes, [&](int y, const png_byte* row) {
        if (y >= area.height) {
            return;
        }
        uint32_t* out = area.row(y);
        for (int x = 0; x < columns; ++x) {
            const png_byte* p = row + static_cast<size_t>(x) * 3;
            // Without png_set_bgr the bytes are R, G, B; packed as 0xFFRRGGBB they land in memory
            // as B, G, R, 255.
            out[x] = 0xff000000u | static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
        }
    });
}

void PngDecoder::readAlpha(const LockedArea& area) {
    State& s = *m_state;
    requireOpen(s);
    s.consumed = true;
    s.guarded([&s] {
        // Palette images with tRNS keep its alpha as a fourth channel, other palette and colour
        // images turn grey, so the last channel holds alpha where the image has it and grey
        // otherwise.
        if (s.colourType == PNG_COLOR_TYPE_PALETTE) {
            if (png_get_valid(s.png, s.info, PNG_INFO_tRNS)) {
                png_set_expand(s.png);
            } else {
                png_set_palette_to_rgb(s.png);
                // PNG_ERROR_ACTION_NONE converts without reporting pixels that were not grey; the
                // -1 weights keep libpng's defaults.
                png_set_rgb_to_gray(s.png, PNG_ERROR_ACTION_NONE, -1, -1);
            }
        } else if (s.colourType & PNG_COLOR_MASK_COLOR) {
            png_set_rgb_to_gray(s.png, PNG_ERROR_ACTION_NONE, -1, -1);
        }
        png_set_strip_16(s.png);
        png_set_expand_gray_1_2_4_to_8(s.png);
        png_set_interlace_handling(s.png);
        png_read_update_info(s.png, s.info);
    });
    const size_t channels = png_get_channels(s.png, s.info);
    const size_t rowBytes = png_get_rowbytes(s.png, s.info);
    if (channels < 1 || channels > 4 || rowBytes != s.width * channels) {
        throw engine::Exception("PNG: unsupported pixel layout");
    }
    const int columns = std::min(area.width, getWidth());
    s.decodeRows(rowBytes, [&](int y, const png_byte* row) {
        if (y >= area.height) {
            return;
        }
        auto* out = reinterpret_cast<uint8_t*>(area.row(y));
        for (int x = 0; x < columns; ++x) {
            // Byte 3 of each pixel word is alpha; with 2 channels, pixel x takes row[2x + 1].
            out[x * 4 + 3] = row[x * channels + channels - 1];
        }
    });
}

} // namespace dxdriver
