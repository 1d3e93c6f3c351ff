// dxdriver::LockedArea: direct access to a rectangle of a surface's pixels while it is locked.
#pragma once

#include <bit>
#include <cstdint>

namespace dxdriver {

struct PixelSummary;

// Pixels are 32-bit words whose bytes are blue, green, red, alpha in memory order, so a pixel
// read as a little-endian uint32_t is 0xAARRGGBB.
static_assert(std::endian::native == std::endian::little, "pixel words are read as 0xAARRGGBB");

struct LockedArea {
    int32_t width = 0;        // pixels per row of the area
    int32_t height = 0;       // rows of the area
    int32_t left = 0;         // column of the area's first pixel in the surface
    int32_t top = 0;          // row of the area's first pixel in the surface
    int32_t pitch = 0;        // distance between rows, in pixels
    uint32_t* bits = nullptr; // first pixel of the area; null while not locked
    // Of an area the blitter draws from: what is known of the whole surface's pixels, or null.
    const PixelSummary* summary = nullptr;

    uint32_t* row(int y) const { return bits + static_cast<intptr_t>(y) * pitch; }
};

} // namespace dxdriver
