// The memory surface: pixel operations, copies, trimming and the loading of image files by name.
#include "dxdriver/EngineSurface.h"

#include "dxdriver/BlitOps.h"
#include "dxdriver/FloatToInt.h"
#include "dxdriver/ImageBlit.h"
#include "dxdriver/ImageLimits.h"
#include "dxdriver/JpegDecoder.h"
#include "dxdriver/PixelOps.h"
#include "dxdriver/PngDecoder.h"
#include "dxdriver/PngEncoder.h"
#include "engine/Engine.h"
#include "engine/Exception.h"
#include "engine/InputStream.h"
#include "engine/PixelFx.h"
#include "engine/Ref.h"
#include "engine/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dxdriver {

namespace {

// Returns null when either side is zero or negative, so an empty surface holds no block. The count
// is multiplied in size_t so that large sides cannot overflow int. The pixels are left unset, so
// every caller must write each one.
std::unique_ptr<uint32_t[]> allocatePixels(int width, int height) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    return std::make_unique_for_overwrite<uint32_t[]>(static_cast<size_t>(width) * static_cast<size_t>(height));
}

// The result can be empty or inverted: (12,0,20,5) on a 10 x 10 surface gives (12,0,10,5), with
// left past right, and every caller must allow for that.
engine::Rect<int> clipTo(const engine::Rect<int>& rect, int width, int height) {
    return {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width), std::min(rect.bottom, height)};
}

} // namespace

EngineSurface::EngineSurface(int width, int height, std::unique_ptr<uint32_t[]> pixels)
    : m_width(width), m_height(height), m_pixels(std::move(pixels)) {}

// The new surface keeps this one's size, pixel kind, parameter and origin, so the block passed in
// must hold m_width * m_height pixels.
EngineSurface* EngineSurface::adopt(std::unique_ptr<uint32_t[]> pixels, std::string name) const {
    auto* surface = new EngineSurface(m_width, m_height, std::move(pixels));
    surface->m_pixelKind = m_pixelKind;
    surface->m_pixelParam = m_pixelParam;
    surface->m_origin[0] = m_origin[0];
    surface->m_origin[1] = m_origin[1];
    surface->m_name = std::move(name);
    return surface;
}

// A zero side is allowed and leaves no block, and only a non-empty size is checked against the
// limits.
void EngineSurface::resize(int width, int height) {
    if (width < 0 || height < 0) {
        throw engine::Exception("Surface size " + std::to_string(width) + " x " + std::to_string(height) +
                                " is negative");
    }
    if (width > 0 && height > 0) {
        checkImageSize(width, height, "Surface");
    }
    m_pixels = allocatePixels(width, height);
    m_width = width;
    m_height = height;
    // A locked area would otherwise still point into the block just freed.
    m_lockedArea.bits = nullptr;
    pixelsChanged();
}

// Writing through lock counts as a change and makes the summary stale; lockToRead does not.
LockedArea* EngineSurface::lock(const engine::Rect<int>* rect) {
    pixelsChanged();
    return area(rect);
}

LockedArea* EngineSurface::lockToRead(const engine::Rect<int>* rect) {
    return area(rect);
}

// The rect must be non-null and inside the surface, because it is not clipped. The pitch is the
// full width: on a surface 10 wide, (2,3,6,5) gives bits at offset 3*10+2 = 32, width 4 and height
// 2.
LockedArea* EngineSurface::area(const engine::Rect<int>* rect) {
    m_lockedArea.width = rect->right - rect->left;
    m_lockedArea.height = rect->bottom - rect->top;
    m_lockedArea.left = rect->left;
    m_lockedArea.top = rect->top;
    m_lockedArea.pitch = m_width;
    m_lockedArea.bits = m_pixels ? m_pixels.get() + static_cast<ptrdiff_t>(rect->top) * m_width + rect->left : nullptr;
    return &m_lockedArea;
}

LockedArea* EngineSurface::lockAll() {
    pixelsChanged();
    m_lockedArea = {m_width, m_height, 0, 0, m_width, m_pixels.get()};
    return &m_lockedArea;
}

// A summary is only built on the second query with no change in between. If a change brings
// m_changes to 5, the first query stores 5 in m_changesAtLastQuery and returns null, the second
// builds the summary, and later queries reuse it. A surface that changes between every query never
// pays for one.
const PixelSummary* EngineSurface::getPixelSummary() {
    if (m_summary && m_changesAtSummary == m_changes) {
        return m_summary.get();
    }
    if (m_changesAtLastQuery != m_changes) {
        m_changesAtLastQuery = m_changes;
        return nullptr;
    }
    if (!m_summary) {
        m_summary = std::make_unique<PixelSummary>();
    }
    *m_summary = PixelSummary::of({m_width, m_height, 0, 0, m_width, m_pixels.get()});
    m_changesAtSummary = m_changes;
    return m_summary.get();
}

void EngineSurface::unlock() {
    m_lockedArea.bits = nullptr;
}

// Any pixel whose alpha byte is not zero counts. The bounds start inverted as (width,height,0,0),
// so with no visible pixel right stays at or below left. On a 4 x 4 surface where only (1,2) is
// visible, the result is (1,2,2,3).
engine::Rect<int>* EngineSurface::getOpaqueBounds(engine::Rect<int>* out) {
    engine::Rect<int> bounds(m_width, m_height, 0, 0);
    for (int y = 0; y < m_height; ++y) {
        const uint32_t* row = m_pixels.get() + static_cast<ptrdiff_t>(y) * m_width;
        for (int x = 0; x < m_width; ++x) {
            if (row[x] >> 24) {
                bounds.left = std::min(bounds.left, x);
                bounds.top = std::min(bounds.top, y);
                bounds.right = std::max(bounds.right, x + 1);
                bounds.bottom = std::max(bounds.bottom, y + 1);
            }
        }
    }
    *out = bounds;
    return out;
}

// An empty surface has no block, so only the change is counted.
void EngineSurface::fill(const engine::Color& color) {
    pixelsChanged();
    if (m_pixels) {
        std::fill_n(m_pixels.get(), static_cast<size_t>(m_width) * static_cast<size_t>(m_height), colorToPixel(color));
    }
}

void EngineSurface::fillRect(const engine::Color& color, const engine::Rect<int>& rect) {
    // Clipped here: a rectangle reaching outside would otherwise write outside the pixel block.
    const engine::Rect<int> r = clipTo(rect, m_width, m_height);
    const uint32_t pixel = colorToPixel(color);
    pixelsChanged();
    // The max keeps an inverted clip from giving a negative range, and rows outside the clip are
    // never reached.
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* row = m_pixels.get() + static_cast<ptrdiff_t>(y) * m_width;
        std::fill(row + r.left, row + std::max(r.left, r.right), pixel);
    }
}

// An empty source gives a copy with no block as well, since allocatePixels returns null and
// nothing is copied.
engine::Surface* EngineSurface::copy() {
    std::string name = m_name;
    auto pixels = allocatePixels(m_width, m_height);
    if (m_pixels) {
        std::memcpy(pixels.get(), m_pixels.get(), static_cast<size_t>(m_width) * m_height * 4);
    }
    return adopt(std::move(pixels), std::move(name));
}

// The pixel words are 0xAARRGGBB and lie in memory as B, G, R, A bytes, so out[2] receives red,
// out[1] green, out[0] blue and out[3] alpha.
engine::Surface* EngineSurface::fxCopy(engine::PixelFx* fx) {
    std::string name = engine::formatString("%s(%s)", m_name.c_str(), fx->getName().c_str());
    auto pixels = allocatePixels(m_width, m_height);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const size_t i = static_cast<size_t>(y) * m_width + x;
            const uint32_t p = m_pixels[i];
            // An effect that leaves an output alone leaves the source's byte there.
            pixels[i] = p;
            auto* out = reinterpret_cast<uint8_t*>(&pixels[i]);
            fx->apply(x, y, static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                      static_cast<uint8_t>(p >> 24), &out[2], &out[1], &out[0], &out[3]);
        }
    }
    return adopt(std::move(pixels), std::move(name));
}

// The name takes both suffixes. For example, "door.png" with effect "glow" at 0.5 becomes
// "door.png(glow)(0.50,0.50)", which replaces the name fxCopy gave.
engine::Surface* EngineSurface::scaledFxCopy(float scale, engine::PixelFx* fx) {
    // Named before the copy exists, so nothing can throw once it does.
    std::string name = engine::formatString("%s(%s)", m_name.c_str(), fx->getName().c_str());
    name = engine::formatString("%s(%.2f,%.2f)", name.c_str(), scale, scale);
    auto* result = static_cast<EngineSurface*>(fxCopy(fx));
    result->scale(scale);
    result->m_name = std::move(name);
    return result;
}

// For example, "a.png" scaled by 2 and 1 is named "a.png(2.00,1.00)".
engine::Surface* EngineSurface::scaledCopy(float sx, float sy) {
    std::string name = engine::formatString("%s(%.2f,%.2f)", m_name.c_str(), sx, sy);
    auto* result = static_cast<EngineSurface*>(copy());
    result->scale(sx, sy);
    result->m_name = std::move(name);
    return result;
}

engine::Surface* EngineSurface::scaledCopy(float s) {
    return scaledCopy(s, s);
}

void EngineSurface::scale(float sx, float sy) {
    sx = std::fabs(sx);
    sy = std::fabs(sy);
    const int oldWidth = m_width;
    const int oldHeight = m_height;
    const int newWidth = truncToInt(static_cast<float>(m_width) * sx);
    const int newHeight = truncToInt(static_cast<float>(m_height) * sy);
    // The new pixels exist before anything changes here, so a size beyond the limits throws with
    // this surface as it was.
    engine::Ref<EngineSurface> blank(new EngineSurface());
    blank->resize(newWidth, newHeight);
    blank->fill(engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    // The origin is set aside and zeroed while this surface is the blit's image, then scaled back
    // in below.
    const float originX = m_origin[0];
    const float originY = m_origin[1];
    m_origin[0] = 0.0f;
    m_origin[1] = 0.0f;
    // Premultiplied source-over, smoothed, whatever this surface's kind; never the debug image box.
    ImageBlit blit;
    blit.target = blank.get();
    blit.clip = engine::Rect<int>(0, 0, newWidth, newHeight);
    blit.image = this;
    blit.source = engine::Rect<int>(0, 0, oldWidth, oldHeight);
    blit.sx = sx;
    blit.sy = sy;
    blit.smoothing = kSmoothingOn;
    transformBlit<blitop::Over>(blit, {});
    // After the swap the old block belongs to blank, and its Ref frees it when the method returns.
    std::swap(m_pixels, blank->m_pixels);
    std::swap(m_width, blank->m_width);
    std::swap(m_height, blank->m_height);
    m_lockedArea.bits = nullptr;
    pixelsChanged();
    // This avoids dividing by a zero size, and the product is taken in 64 bits. For example,
    // origin (4,6) on 8 x 12 scaled by 0.5 gives (2,3) on 4 x 6. An empty surface keeps the zeroed
    // origin.
    if (static_cast<int64_t>(oldWidth) * oldHeight > 0) {
        setOrigin(originX / static_cast<float>(oldWidth) * static_cast<float>(newWidth),
                  originY / static_cast<float>(oldHeight) * static_cast<float>(newHeight));
    }
}

void EngineSurface::scale(float s) {
    scale(s, s);
}

// On an empty surface the clip leaves right ≤ 0 ≤ left, so the early return also keeps the missing
// block from being touched. The change is counted even then.
void EngineSurface::applyFx(engine::PixelFx* fx, const engine::Rect<int>& rect) {
    const engine::Rect<int> r = clipTo(rect, m_width, m_height);
    pixelsChanged();
    if (r.right <= r.left) {
        return;
    }
    // Pixels are stored as B, G, R, A bytes: the 0xAARRGGBB words the effect's rows take.
    for (int y = r.top; y < r.bottom; ++y) {
        fx->applyRow(r.left, y, r.right - r.left, &m_pixels[static_cast<size_t>(y) * m_width + r.left]);
    }
}

void EngineSurface::applyFx(engine::PixelFx* fx) {
    applyFx(fx, engine::Rect<int>(0, 0, m_width, m_height));
}

void EngineSurface::saveAsPng(engine::Writer* writer) {
    PngEncoder::save(*this, writer, PngEncoder::Alpha::AsStored);
}

// The pixel kind comes from the decoder and nothing is premultiplied here. The resize in the catch
// also clears any locked area that a throw left behind.
void EngineSurface::loadPng(engine::InputStream* stream) {
    try {
        PngDecoder decoder;
        decoder.open(stream);
        resize(decoder.getWidth(), decoder.getHeight());
        setPixelKind(decoder.getPixelKind(), 0);
        decoder.readImage(*lockAll());
        unlock();
    } catch (...) {
        // Nothing half-decoded stays behind.
        resize(0, 0);
        setPixelKind(engine::kPixelOpaque, 0);
        throw;
    }
}

// Trimming happens at most once. A surface with no visible pixel, or one already tight, is not
// marked as trimmed, so it is scanned again on the next call.
void EngineSurface::trimToOpaque() {
    if (m_trimmed) {
        return;
    }
    engine::Rect<int> b;
    getOpaqueBounds(&b);
    // Without a visible pixel the bounds are inverted: the surface stays whole, drawable as it was.
    if (b.right <= b.left || b.bottom <= b.top) {
        return;
    }
    if (b.left == 0 && b.top == 0 && b.right == m_width && b.bottom == m_height) {
        return;
    }
    // For example, visible pixels in columns 2–7 and rows 3–8 of a 10 x 10 surface give bounds
    // (2,3,8,9) and a 6 x 6 block. An origin of (5,5) moves to (3,2), so it stays on the same
    // image point.
    const int width = b.right - b.left;
    const int height = b.bottom - b.top;
    auto pixels = allocatePixels(width, height);
    // Each row is read with the old pitch, m_width, and written with the new one, width.
    for (int y = 0; y < height; ++y) {
        std::memcpy(pixels.get() + static_cast<size_t>(y) * width,
                    m_pixels.get() + static_cast<size_t>(b.top + y) * m_width + b.left, static_cast<size_t>(width) * 4);
    }
    m_trimmed = true;
    m_untrimmedWidth = m_width;
    m_untrimmedHeight = m_height;
    m_trimLeft = b.left;
    m_trimTop = b.top;
    m_origin[0] -= static_cast<float>(b.left);
    m_origin[1] -= static_cast<float>(b.top);
    m_pixels = std::move(pixels);
    m_width = width;
    m_height = height;
    m_lockedArea.bits = nullptr;
    pixelsChanged();
}

// A missing alpha file is only logged, and the colour pixels stay as they were read. The pixel
// kind becomes alpha blend only after the alpha has been read.
void EngineSurface::loadAlpha(const std::string& name, bool fromFile, bool premultiply) {
    engine::Engine* host = engine::gEngine;
    engine::Ref<engine::InputStream> stream(fromFile ? host->openFile(name) : host->openResource(name));
    if (!stream) {
        host->logPrintf("TRIED TO LOAD ALPHA, BUT NO ALPHA CHANNEL FOUND in %s\n", name.c_str());
        return;
    }
    try {
        PngDecoder decoder;
        decoder.open(stream.get());
        decoder.readAlpha(*lockAll());
        if (premultiply) {
            premultiplyAlpha(m_lockedArea);
        }
        unlock();
        setPixelKind(engine::kPixelAlphaBlend, 0);
    } catch (engine::Exception& e) {
        unlock();
        e.append("Alpha Image File: " + name);
        throw;
    }
}

// Both slash kinds end the folder part, and a dot inside a folder name is ignored. For example,
// "gfx/door.jpg" gives "gfx/_door.png", "a.b/door" gives "a.b/_door.png" and "door" gives
// "_door.png".
std::string EngineSurface::alphaImageName(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    const size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = name.rfind('.');
    const size_t baseEnd = dot == std::string::npos || dot < fileStart ? name.size() : dot;
    return name.substr(0, fileStart) + "_" + name.substr(fileStart, baseEnd - fileStart) + ".png";
}

// A JPEG is always opaque. For a PNG with a separate alpha image, only its colour is read and it
// stays opaque until loadAlpha changes it.
void EngineSurface::readImage(engine::InputStream* stream, bool jpeg, bool withAlphaImage) {
    if (jpeg) {
        JpegDecoder decoder;
        decoder.open(stream);
        resize(decoder.getWidth(), decoder.getHeight());
        setPixelKind(engine::kPixelOpaque, 0);
        decoder.readImage(*lockAll());
    } else {
        PngDecoder decoder;
        decoder.open(stream);
        resize(decoder.getWidth(), decoder.getHeight());
        if (withAlphaImage) {
            setPixelKind(engine::kPixelOpaque, 0);
            decoder.readColour(*lockAll());
        } else {
            setPixelKind(decoder.getPixelKind(), 0);
            decoder.readImage(*lockAll());
        }
    }
    unlock();
}

// The name is set first, so it is kept even when nothing loads. An unsupported extension or a
// missing stream returns without throwing and leaves the pixels as they were.
void EngineSurface::load(const std::string& name, bool fromFile) {
    setName(name);
    engine::Engine* host = engine::gEngine;
    // The extension is matched exactly, as the data names it: "door.JPG" is not read.
    const bool jpeg = engine::endsWith(name, ".jpg");
    if (!jpeg && !engine::endsWith(name, ".png")) {
        host->logPrintf("Image File: %s: only .png and .jpg images are read\n", name.c_str());
        return;
    }
    engine::Ref<engine::InputStream> stream(fromFile ? host->openFile(name) : host->openResource(name));
    if (!stream) {
        return;
    }
    const std::string alphaName = alphaImageName(name);
    // The alpha image is looked for in the same place as the image: among files or among
    // resources.
    const bool withAlphaImage = fromFile ? host->fileExists(alphaName) : host->resourceExists(alphaName);
    try {
        readImage(stream.get(), jpeg, withAlphaImage);
        // Either way, a blended image leaves load with premultiplied pixels: through loadAlpha, or
        // here when the PNG's own alpha made it alpha blend.
        if (withAlphaImage) {
            loadAlpha(alphaName, fromFile, true);
        } else if (m_pixelKind == engine::kPixelAlphaBlend) {
            premultiplyAlpha(*lockAll());
            unlock();
        }
    } catch (engine::Exception& e) {
        // The surface is emptied so that no half-read image stays drawable, and the file name is
        // added to the message before it is rethrown.
        resize(0, 0);
        setPixelKind(engine::kPixelOpaque, 0);
        e.append("Image File: " + name);
        throw;
    }
}

} // namespace dxdriver
