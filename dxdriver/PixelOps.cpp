// Pixel conversions.
#include "dxdriver/PixelOps.h"

namespace dxdriver {

uint8_t channelToByte(float value) {
    const float scaled = value * 255.0f;
    // The negated test also catches NaN, since every comparison with it is false.
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) {
        return 0;
    }
    // Going through int32_t wraps negatives: -0.5 gives -127.5, truncated to -127, whose low byte
    // is 129.
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xffu);
}

uint32_t colorToPixel(const engine::Color& color) {
    return static_cast<uint32_t>(channelToByte(color.a)) << 24 | static_cast<uint32_t>(channelToByte(color.r)) << 16 |
           static_cast<uint32_t>(channelToByte(color.g)) << 8 | static_cast<uint32_t>(channelToByte(color.b));
}

void premultiplyAlpha(const LockedArea& area) {
    for (int y = 0; y < area.height; ++y) {
        uint32_t* row = area.row(y);
        for (int x = 0; x < area.width; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            // div255(c * 255) is c again, so opaque pixels are skipped unchanged; alpha 0 turns
            // every channel to 0.
            if (a == 255) {
                continue;
            }
            // Channel 200 at alpha 128: 25600 + 128 = 25728, plus 25728 >> 8 = 100 gives 25828,
            // and 25828 >> 8 = 100.
            const uint32_t b = div255((p & 0xffu) * a);
            const uint32_t g = div255((p >> 8 & 0xffu) * a);
            const uint32_t r = div255((p >> 16 & 0xffu) * a);
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
}

} // namespace dxdriver
