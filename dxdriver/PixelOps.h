// The pixel conversions shared by surfaces, loaders and the software draw context: colour to
// pixel, and premultiplication of colour by alpha.
#pragma once

#include "dxdriver/LockedArea.h"
#include "engine/Color.h"

#include <cstdint>

namespace dxdriver {

// Division by 255 rounded to nearest, for t = c * a with c and a in 0..255; the draw context
// uses the same arithmetic, so premultiplied images and blended pixels agree exactly.
inline uint32_t div255(uint32_t t) {
    t += 128;
    return (t + (t >> 8)) >> 8;
}

// Each channel times 255, truncated toward zero, low byte kept (so 1.0 gives 255, 0.5 gives 127
// and 2.0 gives 254); red to byte 2, green to byte 1, blue to byte 0, alpha to byte 3. Not
// premultiplied. A channel whose product lies outside the 32-bit range, or is not a number, gives
// 0, which is what the x86 truncation the data was tuned on produces there.
uint32_t colorToPixel(const engine::Color& color);

// One channel as colorToPixel converts it.
uint8_t channelToByte(float value);

// Multiplies blue, green and red of every pixel of the area by its alpha / 255 (div255); alpha is
// unchanged.
void premultiplyAlpha(const LockedArea& area);

} // namespace dxdriver
