// Pixel rectangles for blitter tests: an owned buffer with a margin around the area that the
// loops get to see, so that writes outside the area show up as changed margin pixels.
#pragma once

#include "dxdriver/LockedArea.h"

#include <cstdint>
#include <random>
#include <vector>

namespace blittest {

class PixelBuffer {
public:
    static constexpr int kMargin = 3;

    PixelBuffer(int width, int height, uint32_t fill = 0)
        : m_width(width), m_height(height), m_pitch(width + 2 * kMargin),
          m_pixels(static_cast<size_t>(m_pitch) * (height + 2 * kMargin), fill) {}

    // The area as a span loop sees it: pitch wider than the area, margins all round.
    dxdriver::LockedArea area() {
        return {m_width, m_height, 0, 0, m_pitch, m_pixels.data() + kMargin * m_pitch + kMargin};
    }
    uint32_t& at(int x, int y) { return m_pixels[static_cast<size_t>(y + kMargin) * m_pitch + x + kMargin]; }
    uint32_t at(int x, int y) const { return m_pixels[static_cast<size_t>(y + kMargin) * m_pitch + x + kMargin]; }
    const std::vector<uint32_t>& all() const { return m_pixels; }
    std::vector<uint32_t>& all() { return m_pixels; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    int m_width;
    int m_height;
    int m_pitch;
    std::vector<uint32_t> m_pixels;
};

// Pixels of every sort a loop must handle alike: transparent with and without colour bytes,
// opaque, and partly transparent with arbitrary bytes.
inline uint32_t randomPixel(std::mt19937& rng) {
    const uint32_t bits = static_cast<uint32_t>(rng());
    switch (rng() % 8) {
    case 0:
        return 0;
    case 1:
        return bits & 0x00ffffffu;
    case 2:
    case 3:
        return bits | 0xff000000u;
    default:
        return bits;
    }
}

// Fills with random pixels; runs of one value stand in for the flat stretches of real pictures.
inline void fillRandom(PixelBuffer& buffer, std::mt19937& rng) {
    uint32_t pixel = randomPixel(rng);
    for (uint32_t& p : buffer.all()) {
        if (rng() % 4 != 0) {
            pixel = randomPixel(rng);
        }
        p = pixel;
    }
}

} // namespace blittest
