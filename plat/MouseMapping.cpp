// Letterbox arithmetic in 64-bit integers, safe for any size a window system reports, empty ones included.
#include "plat/MouseMapping.h"

#include <algorithm>
#include <cstdint>

namespace plat {

namespace {

int clampTo(std::int64_t value, int size) {
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::max(size, 1) - 1));
}

// value / divisor rounded toward minus infinity, so that positions left of or above the picture map below 0.
std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

} // namespace

MouseMapping MouseMapping::logical(int width, int height) {
    MouseMapping mapping;
    mapping.m_width = mapping.m_viewWidth = std::max(width, 1);
    mapping.m_height = mapping.m_viewHeight = std::max(height, 1);
    return mapping;
}

MouseMapping MouseMapping::letterboxed(int width, int height, int windowWidth, int windowHeight) {
    MouseMapping mapping = logical(width, height);
    // A minimised window may report no size at all: the picture then keeps its own.
    if (windowWidth <= 0 || windowHeight <= 0) {
        return mapping;
    }
    const std::int64_t w = mapping.m_width;
    const std::int64_t h = mapping.m_height;
    std::int64_t viewWidth = windowWidth;
    std::int64_t viewHeight = windowHeight;
    if (w * windowHeight > h * windowWidth) {
        viewHeight = std::max<std::int64_t>(h * windowWidth / w, 1);
    } else {
        viewWidth = std::max<std::int64_t>(w * windowHeight / h, 1);
    }
    mapping.m_viewWidth = static_cast<int>(viewWidth);
    mapping.m_viewHeight = static_cast<int>(viewHeight);
    mapping.m_viewX = static_cast<int>((windowWidth - viewWidth) / 2);
    mapping.m_viewY = static_cast<int>((windowHeight - viewHeight) / 2);
    return mapping;
}

MousePoint MouseMapping::toLogical(int x, int y) const {
    // The logical pixel under the middle of the window pixel, so that scaling up and back meets again.
    const std::int64_t lx = floorDivide((2 * (std::int64_t{x} - m_viewX) + 1) * m_width, 2 * std::int64_t{m_viewWidth});
    const std::int64_t ly =
        floorDivide((2 * (std::int64_t{y} - m_viewY) + 1) * m_height, 2 * std::int64_t{m_viewHeight});
    return {clampTo(lx, m_width), clampTo(ly, m_height)};
}

MousePoint MouseMapping::toWindow(int x, int y) const {
    const std::int64_t lx = clampTo(x, m_width);
    const std::int64_t ly = clampTo(y, m_height);
    return {static_cast<int>(m_viewX + (2 * lx + 1) * m_viewWidth / (2 * std::int64_t{m_width})),
            static_cast<int>(m_viewY + (2 * ly + 1) * m_viewHeight / (2 * std::int64_t{m_height}))};
}

} // namespace plat
