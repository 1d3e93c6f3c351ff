// The conversion of a surface into a cursor image.
#include "dxdriver/CursorImage.h"

#include "dxdriver/EngineSurface.h"
#include "dxdriver/PixelOps.h"

#include <algorithm>

namespace dxdriver {

namespace {

// Truncated toward zero, inside 0..plat::kCursorSize-1: the platform refuses a hot spot outside the image,
// and an origin from data may be anything, not a number included.
int hotSpotCoordinate(float origin) {
    if (!(origin > 0.0f)) {
        return 0;
    }
    return static_cast<int>(std::min(origin, static_cast<float>(plat::kCursorSize - 1)));
}

} // namespace

std::optional<CursorImage> CursorImage::fromSurface(engine::Surface* surface, const float* keyColour) {
    auto* memory = dynamic_cast<EngineSurface*>(surface);
    if (!memory) {
        return std::nullopt;
    }
    const uint32_t key = static_cast<uint32_t>(channelToByte(keyColour[0])) << 16 |
                         static_cast<uint32_t>(channelToByte(keyColour[1])) << 8 | channelToByte(keyColour[2]);
    CursorImage image;
    const LockedArea area = *memory->lockAll();
    for (int y = 0; y < plat::kCursorSize; ++y) {
        for (int x = 0; x < plat::kCursorSize; ++x) {
            uint32_t colour = key;
            if (x < area.width && y < area.height) {
                const uint32_t pixel = area.row(y)[x];
                if (pixel >> 24) {
                    colour = pixel & 0xffffffu;
                }
            }
            const int i = y * plat::kCursorSize + x;
            image.transparent[i] = colour == key;
            image.pixels[i] = colour == key ? 0u : 0xff000000u | colour;
        }
    }
    memory->unlock();
    const float* origin = surface->getOrigin();
    image.hotSpotX = hotSpotCoordinate(origin[0]);
    image.hotSpotY = hotSpotCoordinate(origin[1]);
    return image;
}

} // namespace dxdriver
