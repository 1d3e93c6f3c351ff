// dxdriver::CursorImage: a surface turned into the 32 x 32 colour cursor the platform shows, with
// its transparency mask and hot spot. Transparency is given by a key colour.
#pragma once

#include "plat/Cursor.h"

#include <array>
#include <cstdint>
#include <optional>

namespace engine {
class Surface;
}

namespace dxdriver {

struct CursorImage {
    static constexpr int kPixelCount = plat::kCursorSize * plat::kCursorSize;

    // 0xAARRGGBB row by row: alpha 255 where the cursor is opaque; 0, with black colour, where the
    // screen shows through.
    std::array<uint32_t, kPixelCount> pixels{};
    // Set where the screen shows through (the AND mask).
    std::array<bool, kPixelCount> transparent{};
    int hotSpotX = 0;
    int hotSpotY = 0;

    // The cursor of the surface's top-left 32 x 32 pixels. A pixel is opaque when it lies in the
    // surface, its alpha is not 0 and its colour (as stored, premultiplied or not) is not the key
    // colour (red, green, blue floats converted as colorToPixel converts them); every other pixel
    // is transparent. The hot spot is the surface's origin truncated toward zero and kept inside
    // the cursor. Nothing when the surface holds no pixels in memory (the display).
    static std::optional<CursorImage> fromSurface(engine::Surface* surface, const float* keyColour);
};

} // namespace dxdriver
