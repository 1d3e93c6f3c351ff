// dxdriver::EngineSurface: a picture in memory, one unpadded block of B, G, R, A pixels, loaded
// from PNG or JPEG files (with an optional separate alpha image) or made blank by the engine.
#pragma once

#include "dxdriver/AbstractSurface.h"
#include "dxdriver/PixelSummary.h"
#include "engine/PixelAccess.h"

#include <cstdint>
#include <memory>
#include <string>

namespace dxdriver {

class EngineSurface : public AbstractSurface, public engine::PixelAccess {
public:
    // 0 x 0, without pixel memory.
    EngineSurface() = default;
    ~EngineSurface() override = default;

    int getWidth() const override { return m_width; }
    int getHeight() const override { return m_height; }
    engine::Rect<int>* getOpaqueBounds(engine::Rect<int>* out) override;
    // Alpha bytes from the image name (its last channel: alpha, or grey level) where it overlaps
    // this surface; the rest keeps its alpha. Then the kind is alpha-blended.
    void loadAlpha(const std::string& name, bool fromFile, bool premultiply) override;
    // The rectangle is clipped to the surface. The colour is stored as colorToPixel gives it.
    void fillRect(const engine::Color& color, const engine::Rect<int>& rect) override;
    void fill(const engine::Color& color) override;
    // The copies below are new objects for the caller to hold in an engine::Ref.
    engine::Surface* scaledFxCopy(float scale, engine::PixelFx* fx) override;
    engine::Surface* fxCopy(engine::PixelFx* fx) override;
    engine::Surface* scaledCopy(float sx, float sy) override;
    engine::Surface* scaledCopy(float s) override;
    // Same size, pixels, kind, origin and name; the copy is not trimmed.
    engine::Surface* copy() override;
    // Resamples in place to width x |sx| by height x |sy| (truncated), drawing the old pixels over
    // transparent black with the blitter's smoothed source-over; the origin scales along.
    void scale(float sx, float sy) override;
    void scale(float s) override;
    // The rectangle is clipped to the surface.
    void applyFx(engine::PixelFx* fx, const engine::Rect<int>& rect) override;
    void applyFx(engine::PixelFx* fx) override;
    // The pixels as stored, alpha included, as an 8-bit RGBA PNG.
    void saveAsPng(engine::Writer* writer) override;
    // Size and pixels of the PNG image; alpha-blended kind when the file has an alpha channel, but
    // the colour is not premultiplied.
    void loadPng(engine::InputStream* stream) override;
    // Crops to the opaque bounds, once. A surface without a pixel of non-zero alpha is left as it is.
    void trimToOpaque() override;

    // No clipping: rect lies inside the surface.
    LockedArea* lock(const engine::Rect<int>* rect) override;
    LockedArea* lockAll() override;
    void unlock() override;
    LockedArea* lockToRead(const engine::Rect<int>* rect) override;
    const PixelSummary* getPixelSummary() override;

    // Whole-picture access without the lock record, which stays free for drawing.
    const uint32_t* getPixelsToRead() const override { return m_pixels.get(); }
    uint32_t* getPixelsToWrite() override {
        pixelsChanged();
        return m_pixels.get();
    }
    int getPixelPitch() const override { return m_width; }

    // New, uninitialised pixel memory of width x height; 0 on either side frees it. Throws
    // engine::Exception for a negative size or one beyond the engine's image limits.
    void resize(int width, int height);
    // Reads the named image (".png" or ".jpg") from a file or a resource, with its alpha image
    // "_<base>.png" beside it when there is one. A missing image or any other extension leaves the
    // surface 0 x 0 under the name; a damaged one throws engine::Exception naming the file, and
    // leaves the surface 0 x 0.
    void load(const std::string& name, bool fromFile);

    // The alpha image's name for an image name: folder, "_", base name without extension, ".png".
    static std::string alphaImageName(const std::string& name);

private:
    EngineSurface(int width, int height, std::unique_ptr<uint32_t[]> pixels);
    // A new surface around pixels, with this surface's kind and origin, under name; nothing in it
    // throws once the pixels exist.
    EngineSurface* adopt(std::unique_ptr<uint32_t[]> pixels, std::string name) const;
    void readImage(engine::InputStream* stream, bool jpeg, bool withAlphaImage);
    LockedArea* area(const engine::Rect<int>* rect);
    // Every way of writing pixels counts here, which retires the summary.
    void pixelsChanged() { ++m_changes; }

    int32_t m_width = 0;
    int32_t m_height = 0;
    std::unique_ptr<uint32_t[]> m_pixels;
    uint64_t m_changes = 0;
    uint64_t m_changesAtLastQuery = ~uint64_t{0};
    uint64_t m_changesAtSummary = ~uint64_t{0};
    std::unique_ptr<PixelSummary> m_summary;
};

} // namespace dxdriver
