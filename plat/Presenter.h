// Puts the engine's finished frames on the screen: the back surface's pixels letterboxed into the window,
// in a window or on the whole desktop, with the display's loss and recovery made visible to the engine.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// The largest logical screen, a side, that a window and its presenter take.
inline constexpr int kLargestScreenSide = 16384;

class Presenter {
public:
    virtual ~Presenter() = default;

    // Shows one frame of width x height pixels, each 32 bits 0xAARRGGBB (bytes blue, green, red, alpha),
    // rows of width pixels top to bottom; the alpha byte is not looked at. The size must be the logical size
    // the presenter was made with. False when nothing was shown: the size is wrong (lastError says so), or
    // the display is lost, before or during the call.
    virtual bool present(const std::uint32_t* pixels, int width, int height) = 0;
    // Shows a frame that differs from the last one shown only in its rows firstRow to firstRow + rowCount - 1:
    // a presenter that still shows that last frame may put out those rows alone, and one that does not (a new
    // surface, a lost display, a resized or exposed window) shows the whole frame. The rows must lie within the
    // frame. False as for present().
    virtual bool presentRows(const std::uint32_t* pixels, int width, int height, int /*firstRow*/, int /*rowCount*/) {
        return present(pixels, width, height);
    }

    // True after the renderer lost its device or its textures, or a frame could not be put out; frames are
    // refused until restore().
    virtual bool isLost() const = 0;
    // Builds the display anew (falling back to the window surface when no renderer can be made). False,
    // with the reason in lastError, when nothing could be made; the presenter then stays lost.
    virtual bool restore() = 0;

    // Desktop full screen (the desktop keeps its mode; the picture is letterboxed into it) or a window of
    // the logical size. False when the window system refused; the mode is then unchanged.
    virtual bool setFullScreen(bool on) = 0;
    virtual bool isFullScreen() const = 0;

    // The refresh rate of the display the window is on, in hertz; 0 when it is not known.
    virtual int refreshRate() const = 0;
    // The desktop mode of the display the window is on: size in pixels and bits per pixel. False when
    // it is not known.
    virtual bool desktopMode(int& width, int& height, int& bitsPerPixel) const = 0;
    // The largest client area a framed window has room for on that display: the desktop less its panels and
    // the window's frame. False when it is not known.
    virtual bool workArea(int& width, int& height) const = 0;
    // A window without frame at the display's top left corner, above all other windows, for a desktop whose
    // work area cannot hold the framed window; off gives the frame back. False when the window is gone.
    virtual bool setBorderless(bool on) = 0;
    // True while frames go to the window surface: chosen where a renderer would cost more than it gives, or
    // because no renderer could be made.
    virtual bool usesWindowSurface() const = 0;
    // Why no renderer could be made for the frames on the window surface; empty when a renderer is in use or the
    // window surface was chosen.
    virtual const std::string& rendererFailure() const = 0;

    virtual const std::string& lastError() const = 0;
};

} // namespace plat
