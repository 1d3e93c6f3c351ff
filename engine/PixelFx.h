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

protected:
    ~PixelFx() = default;
};

} // namespace engine
