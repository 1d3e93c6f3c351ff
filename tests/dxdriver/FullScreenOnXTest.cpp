// Full screen on an X server without a window manager (run by run-on-xvfb.sh on a 1024 x 768 screen): SDL takes
// the request as done and reports the desktop's size, but nothing makes the window grow. The picture must
// still fill the window that stayed, and the pointer must reach the game where it points. Read back from the
// X server itself, which shows what the player sees.
#include "plat/SdlPresenter.h"
#include "plat/SdlWindow.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would otherwise rename words in the headers above.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// Every pixel of its own colour, so that a picture shifted, scaled or cut shows at once.
std::vector<std::uint32_t> pattern() {
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            frame[static_cast<std::size_t>(y) * kScreenWidth + x] =
                0xFF000000u |
                static_cast<std::uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x >> 8) | (y >> 8) << 4));
        }
    }
    return frame;
}

// The window's pixels as the X server has them, 0x00RRGGBB, with the window's size; empty on failure.
std::vector<std::uint32_t> shownByX(SDL_Window* window, int& width, int& height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return {};
    }
    Display* display = info.info.x11.display;
    XWindowAttributes attributes{};
    XSync(display, False);
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) {
        return {};
    }
    width = attributes.width;
    height = attributes.height;
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return {};
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFFu);
        }
    }
    XDestroyImage(image);
    return pixels;
}

TEST(FullScreenOnXTest, WithoutAWindowManagerThePictureFillsTheWindowThatStayedAndThePointerFindsIt) {
    std::string error;
    std::unique_ptr<plat::SdlWindow> window =
        plat::SdlWindow::create("Quillamoor full screen", kScreenWidth, kScreenHeight, error);
    if (!window) {
        GTEST_SKIP() << "no X display to open the window on: " << error;
    }
    std::unique_ptr<plat::Presenter> presenter = window->createPresenter(kScreenWidth, kScreenHeight, error);
    ASSERT_TRUE(presenter) << error;
    window->show();
    ASSERT_TRUE(presenter->setFullScreen(true)) << presenter->lastError();
    plat::WindowEvent event;
    while (window->waitEvent(event, 200)) {
    }
    int sdlWidth = 0;
    int sdlHeight = 0;
    SDL_GetWindowSize(window->sdlWindow(), &sdlWidth, &sdlHeight);
    int drawableWidth = 0;
    int drawableHeight = 0;
    window->drawableSize(drawableWidth, drawableHeight);
    const std::vector<std::uint32_t> frame = pattern();
    ASSERT_TRUE(presenter->present(frame.data(), kScreenWidth, kScreenHeight)) << presenter->lastError();

    int shownWidth = 0;
    int shownHeight = 0;
    const std::vector<std::uint32_t> shown = shownByX(window->sdlWindow(), shownWidth, shownHeight);
    ASSERT_FALSE(shown.empty()) << "the X server gave no picture of the window";
    EXPECT_EQ(drawableWidth, shownWidth);
    EXPECT_EQ(drawableHeight, shownHeight);
    if (shownWidth == kScreenWidth && shownHeight == kScreenHeight) {
        // The window kept its size (whatever SDL says): the picture is shown one to one.
        std::vector<std::uint32_t> opaque = frame;
        for (std::uint32_t& pixel : opaque) {
            pixel &= 0xFFFFFFu;
        }
        EXPECT_TRUE(shown == opaque) << "SDL reports " << sdlWidth << " x " << sdlHeight
                                     << "; the window shows the picture scaled or cut";
    }

    // The pointer put on a window pixel, as the X server reports it, reaches the game at that logical pixel.
    const int windowX = shownWidth * 3 / 8;
    const int windowY = shownHeight * 5 / 8;
    SDL_WarpMouseInWindow(window->sdlWindow(), windowX, windowY);
    bool moved = false;
    while (!moved && window->waitEvent(event, 2000)) {
        moved = event.type == plat::WindowEventType::MouseMove;
    }
    ASSERT_TRUE(moved) << "no pointer motion came";
    const plat::MouseMapping fit =
        plat::MouseMapping::letterboxed(kScreenWidth, kScreenHeight, shownWidth, shownHeight);
    const plat::MousePoint expected = fit.toLogical(windowX, windowY);
    EXPECT_EQ(event.x, expected.x);
    EXPECT_EQ(event.y, expected.y);
    presenter.reset();
}

} // namespace
