// Where the logical picture lies in the window, and the pointer's way between window and logical coordinates.
#pragma once

namespace plat {

struct MousePoint {
    int x = 0;
    int y = 0;

    bool operator==(const MousePoint&) const = default;
};

class MouseMapping {
public:
    // The whole window shows the picture one to one; also what a mapping made without sizes gives.
    MouseMapping() = default;
    // Positions that arrive already in logical coordinates (the renderer converts them): only clamped.
    static MouseMapping logical(int width, int height);
    // The width x height picture scaled as large as it fits into a windowWidth x windowHeight window,
    // keeping its shape and centred, with bars on the two sides left over.
    static MouseMapping letterboxed(int width, int height, int windowWidth, int windowHeight);

    // A window position as a logical one, clamped to 0..width-1 and 0..height-1.
    MousePoint toLogical(int x, int y) const;
    // The window position at the middle of a logical pixel, so that toLogical gives the pixel back (where the
    // picture is not shown smaller than its size, which would put two pixels on one).
    MousePoint toWindow(int x, int y) const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // The picture's rectangle in the window.
    int viewX() const { return m_viewX; }
    int viewY() const { return m_viewY; }
    int viewWidth() const { return m_viewWidth; }
    int viewHeight() const { return m_viewHeight; }

private:
    int m_width = 1;
    int m_height = 1;
    int m_viewX = 0;
    int m_viewY = 0;
    int m_viewWidth = 1;
    int m_viewHeight = 1;
};

} // namespace plat
