// Full screen on an X server without a window manager (run by run-on-xvfb.sh on a 1024 x 768 screen): SDL takes
// the request as done and reports the desktop's size, but nothing makes the window grow. The picture must
// still fill the window that stayed, and the pointer must reach the game where it points. Read back from the
// X server itself, which shows what the player sees.
#include "plat/MouseMapping.h"
#include "plat/SdlPresenter.h"
#include "plat/SdlWindow.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would otherwise rename words in the headers above.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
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

// A shown window of the game's size with its presenter; a test without an X display is skipped.
class FullScreenOnXTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window = plat::SdlWindow::create("Quillamoor full screen", kScreenWidth, kScreenHeight, error);
        if (!window) {
            GTEST_SKIP() << "no X display to open the window on: " << error;
        }
        presenter = window->createPresenter(kScreenWidth, kScreenHeight, error);
        ASSERT_TRUE(presenter) << error;
        window->show();
    }
    // The presenter goes before its window.
    void TearDown() override { presenter.reset(); }

    std::unique_ptr<plat::SdlWindow> window;
    std::unique_ptr<plat::Presenter> presenter;
};

TEST_F(FullScreenOnXTest, WithoutAWindowManagerThePictureFillsTheWindowThatStayedAndThePointerFindsIt) {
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
}

// What a window manager does at the player's word (a key or a menu of its own, which the game never hears of): it
// marks the window full screen in the window's state and gives it the whole screen, or takes both back. Done here
// from a connection of the test's own, as a window manager does it from its.
class FakeWindowManager {
public:
    explicit FakeWindowManager(SDL_Window* window) : m_display(XOpenDisplay(nullptr)) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (m_display != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
            m_window = info.info.x11.window;
        }
    }
    ~FakeWindowManager() {
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
        }
    }
    FakeWindowManager(const FakeWindowManager&) = delete;
    FakeWindowManager& operator=(const FakeWindowManager&) = delete;

    bool ready() const { return m_display != nullptr && m_window != 0; }
    int screenWidth() const { return DisplayWidth(m_display, DefaultScreen(m_display)); }
    int screenHeight() const { return DisplayHeight(m_display, DefaultScreen(m_display)); }

    void setFullScreen(bool on, int width, int height) {
        const Atom state = XInternAtom(m_display, "_NET_WM_STATE", False);
        const Atom fullScreen = XInternAtom(m_display, "_NET_WM_STATE_FULLSCREEN", False);
        XChangeProperty(m_display, m_window, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&fullScreen), on ? 1 : 0);
        XMoveResizeWindow(m_display, m_window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(m_display, False);
    }

    // Minimising, as the ICCCM has it: the window is taken off the screen.
    void iconify() {
        XUnmapWindow(m_display, m_window);
        XSync(m_display, False);
    }

private:
    Display* m_display;
    ::Window m_window = 0;
};

// Waits, event by event, for one of that type; false when the window falls silent first.
bool waitForEvent(plat::Window& window, plat::WindowEventType type) {
    plat::WindowEvent event;
    for (int events = 0; events < 1000 && window.waitEvent(event, 5000);) {
        if (event.type == type) {
            return true;
        }
        ++events;
    }
    return false;
}

TEST_F(FullScreenOnXTest, AWindowManagersFullScreenIsToldAndThePictureFillsTheScreenUntilItEnds) {
    plat::WindowEvent event;
    while (window->waitEvent(event, 200)) {
    }
    FakeWindowManager manager(window->sdlWindow());
    ASSERT_TRUE(manager.ready());
    const int screenWidth = manager.screenWidth();
    const int screenHeight = manager.screenHeight();

    manager.setFullScreen(true, screenWidth, screenHeight);
    ASSERT_TRUE(waitForEvent(*window, plat::WindowEventType::FullScreenEntered));
    // What the engine's display does with the news: the mode becomes its own.
    ASSERT_TRUE(presenter->setFullScreen(true)) << presenter->lastError();
    EXPECT_TRUE(presenter->isFullScreen());
    while (window->waitEvent(event, 200)) {
        EXPECT_NE(event.type, plat::WindowEventType::FullScreenLeft) << "our own request taken for the manager's";
    }
    const std::vector<std::uint32_t> frame = pattern();
    ASSERT_TRUE(presenter->present(frame.data(), kScreenWidth, kScreenHeight)) << presenter->lastError();
    int shownWidth = 0;
    int shownHeight = 0;
    const std::vector<std::uint32_t> shown = shownByX(window->sdlWindow(), shownWidth, shownHeight);
    ASSERT_EQ(shownWidth, screenWidth);
    ASSERT_EQ(shownHeight, screenHeight);
    // The picture is scaled to the screen, not left at its size in a corner: window pixels far from the top left
    // show the picture's pixels there (one of the neighbours, whichever the scaling took).
    const plat::MouseMapping fit =
        plat::MouseMapping::letterboxed(kScreenWidth, kScreenHeight, shownWidth, shownHeight);
    for (const auto& [x, y] : {std::pair<int, int>{screenWidth - 6, screenHeight - 6},
                               {screenWidth / 2 + 3, screenHeight - 40},
                               {screenWidth - 40, screenHeight / 2 + 3}}) {
        const plat::MousePoint logical = fit.toLogical(x, y);
        bool matches = false;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int lx = std::clamp(logical.x + dx, 0, kScreenWidth - 1);
                const int ly = std::clamp(logical.y + dy, 0, kScreenHeight - 1);
                matches =
                    matches ||
                    shown[static_cast<std::size_t>(y) * static_cast<std::size_t>(shownWidth) +
                          static_cast<std::size_t>(x)] ==
                        (frame[static_cast<std::size_t>(ly) * kScreenWidth + static_cast<std::size_t>(lx)] & 0xFFFFFFu);
            }
        }
        EXPECT_TRUE(matches) << "window pixel " << x << "," << y;
    }

    // The manager gives the window its size back: told as well, and our own way back to a window tells nothing.
    manager.setFullScreen(false, kScreenWidth, kScreenHeight);
    ASSERT_TRUE(waitForEvent(*window, plat::WindowEventType::FullScreenLeft));
    ASSERT_TRUE(presenter->setFullScreen(false)) << presenter->lastError();
    EXPECT_FALSE(presenter->isFullScreen());
    while (window->waitEvent(event, 200)) {
        EXPECT_NE(event.type, plat::WindowEventType::FullScreenEntered);
    }
    int width = 0;
    int height = 0;
    window->drawableSize(width, height);
    EXPECT_EQ(width, kScreenWidth);
    EXPECT_EQ(height, kScreenHeight);
}

// A window minimised in full screen is taken off the screen, and SDL then takes the window's full-screen state away
// itself (it asks for it again when the window shows): that is not the player leaving full screen, and a game that
// took it so would come back from the taskbar in a window.
TEST_F(FullScreenOnXTest, AWindowMinimisedInFullScreenIsNotToldAsLeavingIt) {
    plat::WindowEvent event;
    while (window->waitEvent(event, 200)) {
    }
    FakeWindowManager manager(window->sdlWindow());
    ASSERT_TRUE(manager.ready());
    manager.setFullScreen(true, manager.screenWidth(), manager.screenHeight());
    ASSERT_TRUE(waitForEvent(*window, plat::WindowEventType::FullScreenEntered));
    ASSERT_TRUE(presenter->setFullScreen(true)) << presenter->lastError();
    while (window->waitEvent(event, 200)) {
    }

    manager.iconify();
    bool minimised = false;
    bool left = false;
    while (window->waitEvent(event, minimised ? 200 : 5000)) {
        minimised = minimised || event.type == plat::WindowEventType::Minimized;
        left = left || event.type == plat::WindowEventType::FullScreenLeft;
    }
    EXPECT_TRUE(minimised);
    EXPECT_FALSE(left) << "the minimise was told as the player leaving full screen";
    EXPECT_TRUE(presenter->isFullScreen());
}

} // namespace
