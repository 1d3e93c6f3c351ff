// engine::PixelAccess: direct access to the pixels of a surface that keeps them in memory, for
// code that works on whole pictures at once (theme composites). A surface offers it by also
// deriving from it; callers ask with dynamic_cast and fall back to PixelFx runs without it.
#pragma once

#include <cstdint>

namespace engine {

class PixelAccess {
public:
    // Pixels are 32-bit words 0xAARRGGBB (bytes blue, green, red, alpha in memory), rows
    // getPixelPitch() words apart, getWidth() x getHeight() of the surface. Null without pixels.
    // Reading changes nothing, so other threads may draw from the surface meanwhile.
    virtual const uint32_t* getPixelsToRead() const = 0;
    // The same memory for writing; counts as a change of the pixels.
    virtual uint32_t* getPixelsToWrite() = 0;
    virtual int getPixelPitch() const = 0;

protected:
    ~PixelAccess() = default;
};

} // namespace engine
