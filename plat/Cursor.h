// A mouse cursor made by a window, which only that window can show.
#pragma once

namespace plat {

// Cursor images are kCursorSize x kCursorSize pixels of 32 bits, 0xAARRGGBB, rows top to bottom.
inline constexpr int kCursorSize = 32;

class Cursor {
public:
    virtual ~Cursor() = default;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

protected:
    Cursor() = default;
};

} // namespace plat
