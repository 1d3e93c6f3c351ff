// PNG and JPEG fixtures encoded by libpng and libjpeg into memory. The libraries' errors come
// back by longjmp into frames that hold only plain values.
#include "devtools/support/ImageWriters.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <stdexcept>
#include <zlib.h>

namespace devtools {

namespace {

// One object serves libpng as both the error pointer and the I/O pointer: bytes collects the
// encoded file, error holds the last libpng message for the exception.
struct PngOutput {
    std::string* bytes;
    char error[256];
};

// Copies the message, cut to fit the buffer, then jumps back to the setjmp in encodePng, so
// control never returns into libpng.
void pngError(png_structp png, png_const_charp message) {
    auto* out = static_cast<PngOutput*>(png_get_error_ptr(png));
    std::snprintf(out->error, sizeof out->error, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped, so they neither print nor stop the encode.
void pngWarning(png_structp, png_const_charp) {}

// libpng's output arrives in order, and each piece is appended to the string.
void pngWrite(png_structp png, png_bytep data, size_t length) {
    static_cast<PngOutput*>(png_get_io_ptr(png))->bytes->append(reinterpret_cast<const char*>(data), length);
}

void pngFlush(png_structp) {}

// Samples per pixel; palette images hold one index per pixel, and 0 marks an unknown type, which
// writePng rejects.
int channelsOf(PngImage::ColourType type) {
    switch (type) {
    case PngImage::Grey:
    case PngImage::Palette:
        return 1;
    case PngImage::GreyAlpha:
        return 2;
    case PngImage::Rgb:
        return 3;
    case PngImage::Rgba:
        return 4;
    }
    return 0;
}

// Everything libpng may fail on, in one frame without destructors.
bool encodePng(png_structp png, png_infop info, const PngImage& image, png_bytepp rows, png_colorp palette,
               int paletteSize, png_bytep paletteAlpha, png_color_16p transparentColour) {
    // Any libpng error raised by the calls below lands here with a nonzero value, and the encode
    // reports failure.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                 image.bitDepth, image.colourType, image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (paletteSize > 0) {
        png_set_PLTE(png, info, palette, paletteSize);
    }
    // paletteAlpha is only non-null for palette images, with one alpha per transparency entry;
    // grey and RGB images get a transparent colour instead.
    if (paletteAlpha) {
        png_set_tRNS(png, info, paletteAlpha, static_cast<int>(image.transparency.size()), nullptr);
    } else if (transparentColour) {
        png_set_tRNS(png, info, nullptr, 0, transparentColour);
    }
    png_write_info(png, info);
    // png_write_image takes all rows at once, so libpng performs the Adam7 passes itself when
    // interlacing is set.
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

// pub comes first so the jpeg_error_mgr pointer in cinfo->err can be cast back to the whole
// struct.
struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->text);
    std::longjmp(error->jump, 1);
}

bool encodeJpeg(jpeg_compress_struct* cinfo, JpegError* error, const JpegImage& image, unsigned char** out,
                unsigned long* outSize) {
    if (setjmp(error->jump)) {
        return false;
    }
    // Created inside the guarded frame so that failures during creation are caught as well.
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, out, outSize);
    cinfo->image_width = static_cast<JDIMENSION>(image.width);
    cinfo->image_height = static_cast<JDIMENSION>(image.height);
    cinfo->input_components = image.components;
    // One component is grey, four are CMYK, any other count is treated as RGB.
    cinfo->in_color_space = image.components == 1 ? JCS_GRAYSCALE : image.components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, image.quality, TRUE);
    // Set after jpeg_set_defaults, which would otherwise choose subsampled chroma; every factor at
    // 1 keeps chroma at full resolution.
    for (int c = 0; c < cinfo->num_components; ++c) {
        cinfo->comp_info[c].h_samp_factor = 1;
        cinfo->comp_info[c].v_samp_factor = 1;
    }
    if (image.progressive) {
        jpeg_simple_progression(cinfo);
    }
    jpeg_start_compress(cinfo, TRUE);
    // Bytes per scanline, e.g. width 5 in RGB gives 15.
    const size_t stride = static_cast<size_t>(image.width) * static_cast<size_t>(image.components);
    while (cinfo->next_scanline < cinfo->image_height) {
        // libjpeg's row type is non-const, but the samples are only read.
        JSAMPROW row = const_cast<JSAMPLE*>(image.samples.data() + cinfo->next_scanline * stride);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

// Writes value most significant byte first, e.g. 0x01020304 becomes the bytes 01 02 03 04 at
// at..at+3.
void putBigEndian32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
    }
}

} // namespace

std::string writePng(const PngImage& image) {
    const int channels = channelsOf(image.colourType);
    const size_t perRow = static_cast<size_t>(image.width) * static_cast<size_t>(channels);
    // For example, a 3x2 RGB image needs exactly 18 samples.
    if (channels == 0 || image.width <= 0 || image.height <= 0 ||
        image.samples.size() != perRow * static_cast<size_t>(image.height)) {
        throw std::runtime_error("writePng: the samples do not match the size and colour type");
    }

    // Rows packed as the file holds them: samples below 8 bits first in the high bits of a byte,
    // 16-bit samples most significant byte first.
    const size_t rowBytes = (perRow * static_cast<size_t>(image.bitDepth) + 7) / 8;
    // Zero-filled because samples below 8 bits are ORed into their bytes; e.g. width 5 grey at
    // depth 1 gives (5 + 7) / 8 = 1 byte per row.
    std::vector<png_byte> pixels(rowBytes * static_cast<size_t>(image.height), 0);
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        png_bytep row = pixels.data() + static_cast<size_t>(y) * rowBytes;
        rows[static_cast<size_t>(y)] = row;
        for (size_t i = 0; i < perRow; ++i) {
            const uint16_t v = image.samples[static_cast<size_t>(y) * perRow + i];
            if (image.bitDepth == 16) {
                row[2 * i] = static_cast<png_byte>(v >> 8);
                row[2 * i + 1] = static_cast<png_byte>(v);
            } else if (image.bitDepth == 8) {
                row[i] = static_cast<png_byte>(v);
            } else {
                // Depth 2, sample 5: bit 10 lands in byte 1 with shift 8 - 2 - 2 = 4.
                const size_t bit = i * static_cast<size_t>(image.bitDepth);
                const int shift = 8 - image.bitDepth - static_cast<int>(bit % 8);
                row[bit / 8] = static_cast<png_byte>(row[bit / 8] | (v << shift));
            }
        }
    }

    std::vector<png_color> palette;
    for (const auto& entry : image.palette) {
        palette.push_back({entry[0], entry[1], entry[2]});
    }
    std::vector<png_byte> paletteAlpha;
    png_color_16 transparentColour{};
    const bool hasTransparency = !image.transparency.empty();
    // Palette images take every entry as an alpha byte; grey uses only the first value; RGB uses
    // three values only when exactly three are given.
    if (hasTransparency && image.colourType == PngImage::Palette) {
        for (uint16_t a : image.transparency) {
            paletteAlpha.push_back(static_cast<png_byte>(a));
        }
    } else if (hasTransparency && image.colourType == PngImage::Grey) {
        transparentColour.gray = image.transparency[0];
    } else if (hasTransparency && image.colourType == PngImage::Rgb && image.transparency.size() == 3) {
        transparentColour.red = image.transparency[0];
        transparentColour.green = image.transparency[1];
        transparentColour.blue = image.transparency[2];
    }

    std::string bytes;
    // The error buffer starts zeroed.
    PngOutput output{&bytes, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Reached when either allocation fails, since info stays null whenever png is null.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("writePng: out of memory");
    }
    png_set_write_fn(png, &output, pngWrite, pngFlush);
    const bool ok = encodePng(png, info, image, rows.data(), palette.empty() ? nullptr : palette.data(),
                              static_cast<int>(palette.size()), paletteAlpha.empty() ? nullptr : paletteAlpha.data(),
                              hasTransparency && paletteAlpha.empty() ? &transparentColour : nullptr);
    // Destroyed on both paths before any throw, so an error does not leave the libpng structures
    // allocated.
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        throw std::runtime_error(std::string("writePng: ") + output.error);
    }
    return bytes;
}

std::string writeJpeg(const JpegImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.samples.size() != static_cast<size_t>(image.width) * image.height * image.components) {
        throw std::runtime_error("writeJpeg: the samples do not match the size and components");
    }
    jpeg_compress_struct cinfo{};
    JpegError error{};
    // The standard manager is installed first, then its error_exit is swapped so that errors jump
    // back into encodeJpeg instead of ending the process.
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = jpegErrorExit;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const bool ok = encodeJpeg(&cinfo, &error, image, &out, &outSize);
    // Destroyed on both paths; the buffer from jpeg_mem_dest is released separately with free.
    jpeg_destroy_compress(&cinfo);
    // The bytes are copied only on success.
    std::string bytes = ok && out ? std::string(reinterpret_cast<const char*>(out), outSize) : std::string();
    std::free(out);
    if (!ok) {
        throw std::runtime_error(std::string("writeJpeg: ") + error.text);
    }
    return bytes;
}

std::string withPngSize(std::string png, uint32_t width, uint32_t height) {
    // Signature (8), then IHDR: length (4), type (4), width (4), height (4), five bytes, CRC (4).
    if (png.size() < 33 || png.compare(12, 4, "IHDR") != 0) {
        throw std::runtime_error("withPngSize: no IHDR chunk where the header belongs");
    }
    putBigEndian32(png, 16, width);
    putBigEndian32(png, 20, height);
    // The CRC covers the type and the 13 data bytes, 17 bytes from offset 12, and is stored at
    // offset 29.
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    putBigEndian32(png, 29, static_cast<uint32_t>(crc));
    return png;
}

std::string withJpegSize(std::string jpeg, uint16_t width, uint16_t height) {
    // Segments after the start-of-image marker: FF, marker, big-endian length including itself.
    size_t at = 2;
    // Requires bytes up to at + 8 for the size fields, and stops at the first byte that does not
    // begin a marker.
    while (at + 9 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xff) {
        const unsigned marker = static_cast<unsigned char>(jpeg[at + 1]);
        const size_t length = static_cast<size_t>(static_cast<unsigned char>(jpeg[at + 2])) << 8 |
                              static_cast<unsigned char>(jpeg[at + 3]);
        // SOF0 to SOF2 (baseline, extended, progressive): after length (2) and precision (1) come
        // height and width, at at + 5 to at + 8.
        if (marker >= 0xc0 && marker <= 0xc2) {
            jpeg[at + 5] = static_cast<char>(height >> 8);
            jpeg[at + 6] = static_cast<char>(height);
            jpeg[at + 7] = static_cast<char>(width >> 8);
            jpeg[at + 8] = static_cast<char>(width);
            return jpeg;
        }
        // Skips the marker's two bytes plus the segment length.
        at += 2 + length;
    }
    throw std::runtime_error("withJpegSize: no frame header");
}

} // namespace devtools
