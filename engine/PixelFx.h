// A per-pixel effect that surfaces apply to their pixels, row by row.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

class PixelFx {
public:
    // Computes the new colour of the pixel at (x, y) from its four channels.
    virtual void apply(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t* outR, uint8_t* outG,
                       uint8_t* outB, uint8_t* outA) = 0;
    // A short name, used in the names of effect copies.
    virtual std::string getName() const = 0;
    // The count pixels of row y from column x on, as 0xAARRGGBB words, in place. Surfaces call
    // this once a row; an effect that fills whole rows at once overrides it, so it pays no call
    // per pixel. The default applies each pixel in turn.
    virtual void applyRow(int x, int y, int count, uint32_t* pixels) {
        for (int i = 0; i < count; ++i) {
            auto* p = reinterpret_cast<uint8_t*>(&pixels[i]);
            apply(x + i, y, p[2], p[1], p[0], p[3], &p[2], &p[1], &p[0], &p[3]);
        }
    }

protected:
    ~PixelFx() = default;
};

} // namespace engine
