// BackdropCover: how much of the window a backdrop layout leaves undrawn, drawn as the game draws it behind a
// chapter's opening pages.
#pragma once

class ScreenLayout;

namespace contentlint {

// The pixels of the window that no opaque pixel of the backdrop covers, and the rectangle that holds them.
struct Uncovered {
    int pixels = 0;
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
};

// Draws the loaded layout at the window's corner, as it stands once the chapter's data are in (its "loadingimg"
// hidden), over black and over white: a pixel that differs is one the backdrop does not cover.
Uncovered uncoveredPixels(ScreenLayout& layout, int width, int height);

} // namespace contentlint
