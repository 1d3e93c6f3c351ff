// librsvg draws into a cairo image surface, whose pixels are already 0xAARRGGBB premultiplied words.
#include "devtools/assetgen/SvgRenderer.h"

#include "devtools/assetgen/SourceError.h"
#include "devtools/support/ImageWriters.h"

#include <cairo.h>
#include <cmath>
#include <cstring>
#include <fstream>
#include <librsvg/rsvg.h>
#include <memory>
#include <sstream>

namespace assetgen {

namespace {

// Deleters for unique_ptr, so the librsvg handle, the cairo surface and the cairo context are
// released on every way out of renderSvg, the throws included.
struct GObjectFree {
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceFree {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextFree {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

[[noreturn]] void failWith(GError* error, const std::string& shownName, const std::string& what) {
    const std::string message = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) {
        g_error_free(error);
    }
    throw SourceError(shownName, 0, what + ": " + message);
}

} // namespace

std::string readWholeFile(const std::string& path, const std::string& shownName) {
    // A file that cannot be opened throws; the bytes are read in binary mode, unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw SourceError(shownName, 0, "cannot be read");
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

Picture renderSvg(const std::string& svg, int width, int height, const std::string& shownName) {
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, GObjectFree> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
    if (!handle) {
        failWith(error, shownName, "not a valid SVG document");
    }
    // Either size at 0 takes both from the document's intrinsic size, rounded to nearest: 99.6 x
    // 50.4 becomes 100 x 50.
    if (width == 0 || height == 0) {
        gdouble documentWidth = 0;
        gdouble documentHeight = 0;
        if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &documentWidth, &documentHeight)) {
            throw SourceError(shownName, 0, "the document has no width and height in pixels");
        }
        width = static_cast<int>(std::lround(documentWidth));
        height = static_cast<int>(std::lround(documentHeight));
    }
    // Checked after the intrinsic size is taken, so a negative request and an oversized document
    // both fail here.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        throw SourceError(shownName, 0, "the picture must be 1 to 4096 pixels each way");
    }
    std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    std::unique_ptr<cairo_t, ContextFree> context(cairo_create(surface.get()));
    // The viewport covers the whole surface, so the document is fitted to width x height.
    const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    if (!rsvg_handle_render_document(handle.get(), context.get(), &viewport, &error)) {
        failWith(error, shownName, "cannot be rendered");
    }
    // Flushed so every pending drawing has reached the memory read directly below.
    cairo_surface_flush(surface.get());
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // The stride can exceed width * 4, so rows are copied one at a time; each row's first width *
    // 4 bytes are the native-order 32-bit pixels.
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        std::memcpy(&picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(width)],
                    data + static_cast<ptrdiff_t>(y) * stride, static_cast<size_t>(width) * 4);
    }
    return picture;
}

std::string pictureToPng(const Picture& picture) {
    devtools::PngImage image;
    image.width = picture.width;
    image.height = picture.height;
    // Each pixel becomes four samples in R, G, B, A order, each in the 0..255 range; the shifts
    // 16, 8 and 0 pick red, green and blue.
    image.colourType = devtools::PngImage::Rgba;
    image.samples.reserve(picture.pixels.size() * 4);
    for (std::uint32_t pixel : picture.pixels) {
        // Worked: alpha 128 with a stored channel of 64 gives (64 * 255 + 64) / 128 = 128;
        // std::min caps any result above 255.
        const unsigned alpha = pixel >> 24;
        for (int shift : {16, 8, 0}) {
            const unsigned channel = (pixel >> shift) & 0xff;
            // Undo cairo's premultiplication, rounding to nearest; fully transparent pixels are black.
            image.samples.push_back(
                static_cast<uint16_t>(alpha == 0 ? 0 : std::min(255u, (channel * 255 + alpha / 2) / alpha)));
        }
        image.samples.push_back(static_cast<uint16_t>(alpha));
    }
    return devtools::writePng(image);
}

} // namespace assetgen
