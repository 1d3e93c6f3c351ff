// Tests of the real window on SDL's dummy video driver (the window exists, nothing reaches a screen), and of
// the rules the fake window and presenter share with it.
#include "plat/SdlWindow.h"

#include "WindowEventPrinter.h"
#include "plat/Desktop.h"
#include "plat/FakeWindow.h"
#include "plat/InstanceLock.h"
#include "plat/SdlPresenter.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <SDL.h>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using plat::SdlPresenter;
using plat::SdlWindow;
using plat::WindowEvent;
using plat::WindowEventType;
using testsupport::ScopedEnv;

// The logical picture size, used both for the window and for every presenter and frame below.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// A pattern whose alpha byte is 0 in every other column: a presenter that blended with it would lose them.
std::vector<std::uint32_t> testFrame() {
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Odd columns get alpha 0 while colour stays set: red rises with x, green with y, and
            // blue comes from x ^ y, so neighbouring pixels differ.
            const std::uint32_t alpha = x % 2 == 0 ? 0xFF000000u : 0u;
            frame[static_cast<std::size_t>(y) * kWidth + x] =
                alpha |
                static_cast<std::uint32_t>((x * 255 / kWidth) << 16 | (y * 255 / kHeight) << 8 | ((x ^ y) & 0xFF));
        }
    }
    return frame;
}

// The window's pixels as 0x00RRGGBB, read from wherever the presenter put them.
std::vector<std::uint32_t> shownPixels(SdlWindow& window, SdlPresenter& presenter) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    // The window surface can have any pixel format, so it is converted to ARGB8888 first. A wrong
    // size or a failed conversion returns an empty vector, which never equals a full frame and so
    // fails the comparison.
    if (presenter.usesWindowSurface()) {
        SDL_Surface* surface = SDL_GetWindowSurface(window.sdlWindow());
        if (surface == nullptr || surface->w != kWidth || surface->h != kHeight ||
            SDL_ConvertPixels(kWidth, kHeight, surface->format->format, surface->pixels, surface->pitch,
                              SDL_PIXELFORMAT_ARGB8888, pixels.data(), kWidth * 4) != 0) {
            return {};
        }
    } else if (SDL_RenderReadPixels(presenter.renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                    kWidth * 4) != 0) {
        // In the renderer case the frame is read back from the renderer itself.
        return {};
    }
    // Alpha is masked off because only the colours shown are compared.
    for (std::uint32_t& pixel : pixels) {
        pixel &= 0x00FFFFFF;
    }
    return pixels;
}

class SdlWindowTest : public testing::Test {
protected:
    // A machine where SDL cannot open even a dummy window skips these tests rather than failing
    // them.
    void SetUp() override {
        std::string error;
        m_window = SdlWindow::create("Quillamoor test", kWidth, kHeight, error);
        if (!m_window) {
            GTEST_SKIP() << "SDL cannot open a window here: " << error;
        }
    }

    // Every event now waiting, in order.
    std::vector<WindowEvent> drain() {
        std::vector<WindowEvent> events;
        WindowEvent event;
        // pollEvent returns false once the queue is empty, so this loop never waits.
        while (m_window->pollEvent(event)) {
            events.push_back(event);
        }
        return events;
    }

    // The first event of the type among those waiting, or a Close with exit code -1 when none came.
    WindowEvent firstOf(WindowEventType type) {
        for (const WindowEvent& event : drain()) {
            if (event.type == type) {
                return event;
            }
        }
        // An exit code of -1 marks that no event of the type was waiting.
        WindowEvent none;
        none.exitCode = -1;
        return none;
    }

    void pushMotion(int x, int y) {
        // The event carries this window's SDL id and window-pixel coordinates; the window converts
        // it to logical coordinates when it is polled.
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = SDL_GetWindowID(m_window->sdlWindow());
        event.motion.x = x;
        event.motion.y = y;
        SDL_PushEvent(&event);
    }

    // Declared before m_window, so the dummy driver is set before SetUp runs. Because members are
    // destroyed in reverse order, the driver setting also outlives the window.
    ScopedEnv m_driver{"SDL_VIDEODRIVER", "dummy"};
    std::unique_ptr<SdlWindow> m_window;
};

// Both backends must show the frame with its colours intact, the odd columns included, whatever
// their alpha was.
TEST_F(SdlWindowTest, FramesAreShownThroughTheRendererAndOnTheWindowSurface) {
    const std::vector<std::uint32_t> frame = testFrame();
    std::vector<std::uint32_t> opaque = frame;
    for (std::uint32_t& pixel : opaque) {
        pixel &= 0x00FFFFFF;
    }
    for (SdlPresenter::Backend backend : {SdlPresenter::Backend::Renderer, SdlPresenter::Backend::WindowSurface}) {
        const bool surfaceOnly = backend == SdlPresenter::Backend::WindowSurface;
        std::string error;
        auto presenter = SdlPresenter::create(*m_window, kWidth, kHeight, backend, error);
        if (!presenter) {
            GTEST_SKIP() << "SDL cannot present here: " << error;
        }
        if (surfaceOnly) {
            EXPECT_TRUE(presenter->usesWindowSurface());
        }
        m_window->show();
        ASSERT_TRUE(presenter->present(frame.data(), kWidth, kHeight)) << presenter->lastError();
        EXPECT_FALSE(presenter->isLost());
        SDL_RendererInfo info{};
        // Only the window surface and the software renderer are read back here; any other renderer
        // only has to present without error.
        if (presenter->usesWindowSurface() ||
            (SDL_GetRendererInfo(presenter->renderer(), &info) == 0 && std::string(info.name) == "software")) {
            EXPECT_TRUE(shownPixels(*m_window, *presenter) == opaque) << (surfaceOnly ? "window surface" : "renderer");
        }
        // The dummy driver may report no refresh rate, so only a negative value fails.
        EXPECT_GE(presenter->refreshRate(), 0);
    }
}

// The window surface chosen names no failure; one that stands in for a renderer that cannot be made names it.
TEST_F(SdlWindowTest, AWindowSurfaceInPlaceOfAFailedRendererNamesTheFailure) {
    std::string error;
    auto chosen = SdlPresenter::create(*m_window, kWidth, kHeight, SdlPresenter::Backend::WindowSurface, error);
    if (!chosen) {
        GTEST_SKIP() << "SDL cannot present here: " << error;
    }
    EXPECT_TRUE(chosen->usesWindowSurface());
    // A window surface that was asked for carries no failure text.
    EXPECT_EQ(chosen->rendererFailure(), "");
    chosen.reset();

    // A window holds one renderer at most: one made beforehand leaves none for the presenter.
    SDL_Renderer* const taken = SDL_CreateRenderer(m_window->sdlWindow(), -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(taken, nullptr) << SDL_GetError();
    auto standIn = SdlPresenter::create(*m_window, kWidth, kHeight, SdlPresenter::Backend::Renderer, error);
    SDL_DestroyRenderer(taken);
    ASSERT_TRUE(standIn) << error;
    EXPECT_TRUE(standIn->usesWindowSurface());
    EXPECT_EQ(standIn->rendererFailure().rfind("no renderer: ", 0), 0u) << standIn->rendererFailure();
}

TEST_F(SdlWindowTest, OnlyTheChangedRowsGoOutUntilTheWindowIsResized) {
    const std::vector<std::uint32_t> first = testFrame();
    // The next frame: rows 100 to 199 changed; its row 0 differs too, but the caller says it has not, so
    // a presenter that copied more than the band would show it.
    std::vector<std::uint32_t> second = first;
    // Rows 100 to 199 have their colour bits inverted.
    for (std::size_t i = 100 * kWidth; i < 200 * kWidth; ++i) {
        second[i] ^= 0x00FFFFFF;
    }
    // Row 0 also changes, but no band passed below names it.
    for (std::size_t i = 0; i < kWidth; ++i) {
        second[i] ^= 0x00FF00FF;
    }
    auto opaque = [](std::vector<std::uint32_t> pixels) {
        for (std::uint32_t& pixel : pixels) {
            pixel &= 0x00FFFFFF;
        }
        return pixels;
    };
    // The expected picture once only the band has gone out: the first frame with rows 100 to 199
    // taken from the second.
    std::vector<std::uint32_t> banded = first;
    std::copy(second.begin() + 100 * kWidth, second.begin() + 200 * kWidth, banded.begin() + 100 * kWidth);
    for (SdlPresenter::Backend backend : {SdlPresenter::Backend::Renderer, SdlPresenter::Backend::WindowSurface}) {
        const char* name = backend == SdlPresenter::Backend::WindowSurface ? "window surface" : "renderer";
        std::string error;
        auto presenter = SdlPresenter::create(*m_window, kWidth, kHeight, backend, error);
        if (!presenter) {
            GTEST_SKIP() << "SDL cannot present here: " << error;
        }
        SDL_RendererInfo info{};
        if (!presenter->usesWindowSurface() &&
            (SDL_GetRendererInfo(presenter->renderer(), &info) != 0 || std::string(info.name) != "software")) {
            continue; // its picture cannot be read back here
        }
        m_window->show();
        drain();
        // The first frame after the window showed goes out whole, whatever band it names.
        ASSERT_TRUE(presenter->presentRows(first.data(), kWidth, kHeight, 0, 1)) << presenter->lastError();
        EXPECT_TRUE(shownPixels(*m_window, *presenter) == opaque(first)) << name;
        ASSERT_TRUE(presenter->presentRows(second.data(), kWidth, kHeight, 100, 100)) << presenter->lastError();
        EXPECT_TRUE(shownPixels(*m_window, *presenter) == opaque(banded)) << name;
        // A window resized and back has a new picture to fill: the next frame goes out whole.
        ASSERT_TRUE(presenter->setFullScreen(true)) << presenter->lastError();
        drain();
        ASSERT_TRUE(presenter->setFullScreen(false)) << presenter->lastError();
        drain();
        ASSERT_TRUE(presenter->presentRows(second.data(), kWidth, kHeight, 100, 100)) << presenter->lastError();
        // After the resize the whole second frame shows, including the changed row 0 that the band
        // leaves out.
        EXPECT_TRUE(shownPixels(*m_window, *presenter) == opaque(second)) << name;
    }
}

TEST_F(SdlWindowTest, PointerPositionsAreLogicalInAWindowAndOnTheWholeDesktop) {
    for (SdlPresenter::Backend backend : {SdlPresenter::Backend::Renderer, SdlPresenter::Backend::WindowSurface}) {
        std::string error;
        auto presenter = SdlPresenter::create(*m_window, kWidth, kHeight, backend, error);
        if (!presenter) {
            GTEST_SKIP() << "SDL cannot present here: " << error;
        }
        const std::vector<std::uint32_t> frame = testFrame();
        m_window->show();
        // In full screen the window takes the desktop's size, so the view is letterboxed with the
        // same MouseMapping that the window uses.
        ASSERT_TRUE(presenter->setFullScreen(true)) << presenter->lastError();
        EXPECT_TRUE(presenter->isFullScreen());
        drain();
        EXPECT_TRUE(presenter->present(frame.data(), kWidth, kHeight)) << presenter->lastError();

        int desktopWidth = 0;
        int desktopHeight = 0;
        SDL_GetWindowSize(m_window->sdlWindow(), &desktopWidth, &desktopHeight);
        const plat::MouseMapping box = plat::MouseMapping::letterboxed(kWidth, kHeight, desktopWidth, desktopHeight);
        // The centre of the view's bottom row must read as logical (400, 599).
        pushMotion(box.viewX() + box.viewWidth() / 2, box.viewY() + box.viewHeight() - 1);
        const WindowEvent centre = firstOf(WindowEventType::MouseMove);
        EXPECT_EQ(centre.type, WindowEventType::MouseMove);
        EXPECT_EQ(centre.x, kWidth / 2) << desktopWidth << "x" << desktopHeight;
        EXPECT_EQ(centre.y, kHeight - 1) << desktopWidth << "x" << desktopHeight;

        // warpMouse takes logical coordinates, and the motion it causes reads back as the same
        // logical point.
        m_window->warpMouse(123, 456);
        const WindowEvent warped = firstOf(WindowEventType::MouseMove);
        EXPECT_EQ(warped.x, 123);
        EXPECT_EQ(warped.y, 456);

        // Leaving full screen must bring the window back to exactly 800x600.
        ASSERT_TRUE(presenter->setFullScreen(false)) << presenter->lastError();
        EXPECT_FALSE(presenter->isFullScreen());
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(m_window->sdlWindow(), &width, &height);
        EXPECT_EQ(width, kWidth);
        EXPECT_EQ(height, kHeight);
        drain();
        // A position left of and below the window clamps to the picture's edge pixels.
        pushMotion(-20, kHeight + 20);
        const WindowEvent outside = firstOf(WindowEventType::MouseMove);
        EXPECT_EQ(outside.x, 0);
        EXPECT_EQ(outside.y, kHeight - 1);
    }
}

TEST_F(SdlWindowTest, ASecondStartsNotifyArrivesWhileTheLoopWaits) {
    // A private runtime folder just for this test, so the instance lock and its notification do
    // not meet any other instance.
    testsupport::TempFolder runtime;
    chmod(runtime.path().c_str(), 0700);
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.path());
    plat::InstanceResult instance = plat::acquireInstance("QuillamoorWindowTest");
    ASSERT_EQ(instance.state, plat::InstanceState::Acquired) << instance.error;
    m_window->watchNotify(&instance.lock);

    std::string error;
    ASSERT_TRUE(plat::sendNotify("QuillamoorWindowTest", &error)) << error;
    WindowEvent event;
    bool notified = false;
    // The window watches the held lock, so a notification sent to the name arrives among its
    // events. The wait is bounded so that a missing notification fails instead of hanging.
    while (!notified && m_window->waitEvent(event, 10000)) {
        notified = event.type == WindowEventType::Notify;
    }
    EXPECT_TRUE(notified);
    // Watching stops before instance, which holds the lock, goes out of scope.
    m_window->watchNotify(nullptr);
}

TEST_F(SdlWindowTest, TitleIconCursorsAndClipboardMeetTheDesktop) {
    // The single-byte title is converted to UTF-8 for SDL: 0xE9 becomes two bytes and 0x80 becomes
    // three.
    m_window->setTitle("Caf\xE9 \x80");
    EXPECT_STREQ(SDL_GetWindowTitle(m_window->sdlWindow()), "Caf\xC3\xA9 \xE2\x82\xAC");

    std::vector<std::uint32_t> image(std::size_t{plat::kCursorSize} * plat::kCursorSize, 0xFF336699u);
    // A square image of kCursorSize is taken as the icon; a zero width is refused.
    EXPECT_TRUE(m_window->setIcon(image.data(), plat::kCursorSize, plat::kCursorSize));
    EXPECT_FALSE(m_window->setIcon(image.data(), 0, plat::kCursorSize));

    // A hot spot outside the image, which SDL would refuse, is moved into it. Some video drivers (the dummy
    // one) have no cursors at all; the system's arrow then still stands for one.
    std::unique_ptr<plat::Cursor> cursor = m_window->createCursor(image.data(), 40, -3);
    SDL_Surface* blank =
        SDL_CreateRGBSurfaceWithFormat(0, plat::kCursorSize, plat::kCursorSize, 32, SDL_PIXELFORMAT_ARGB8888);
    // A blank colour cursor made straight through SDL shows whether this video driver has cursors
    // at all. The window's cursor must exist exactly when this probe does.
    SDL_Cursor* probe = SDL_CreateColorCursor(blank, 0, 0);
    EXPECT_EQ(cursor != nullptr, probe != nullptr);
    SDL_FreeCursor(probe);
    SDL_FreeSurface(blank);
    if (cursor != nullptr) {
        m_window->setCursor(*cursor);
        EXPECT_NE(SDL_GetCursor(), nullptr);
    }
    // The arrow is there whether or not custom cursors are.
    m_window->setCursor(m_window->arrowCursor());
    EXPECT_EQ(m_window->createCursor(nullptr, 0, 0), nullptr);
    m_window->showCursor(false);
    // showCursor switches SDL's global cursor visibility, which is read back with SDL_QUERY.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    m_window->showCursor(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    // Clipboard text is converted to UTF-8 when set. On reading it back, characters with no
    // single-byte form are dropped: the arrow vanishes while é returns as 0xE9.
    ASSERT_TRUE(plat::setClipboardText("Na\xEFve \x80"));
    char* utf8 = SDL_GetClipboardText();
    EXPECT_STREQ(utf8, "Na\xC3\xAFve \xE2\x82\xAC");
    SDL_free(utf8);
    ASSERT_EQ(SDL_SetClipboardText("x\xE2\x86\x92y \xC3\xA9"), 0);
    EXPECT_EQ(plat::clipboardText(), "xy \xE9");

    // A cursor kept past its window is given up without touching SDL again.
    m_window.reset();
    cursor.reset();
}

// The real window and the fake one, with the way each loses its display.
struct Rig {
    // Used in failure messages to tell the two windows apart.
    const char* name;
    std::unique_ptr<plat::Window> window;
    // Puts the window into its lost-display state in whatever way that window learns of it.
    std::function<void()> loseDisplay;
};

// The fake rig is always present, and the SDL rig only when a window can be made. fakeWindow stays
// valid after the move because moving the unique_ptr leaves the object where it is.
std::vector<Rig> rigs() {
    std::vector<Rig> result;
    auto fake = std::make_unique<plat::FakeWindow>(kWidth, kHeight);
    plat::FakeWindow* fakeWindow = fake.get();
    result.push_back({"fake", std::move(fake), [fakeWindow] { fakeWindow->loseDisplay(); }});
    std::string error;
    if (auto real = SdlWindow::create("Quillamoor test", kWidth, kHeight, error)) {
        // The real window learns of a lost display from SDL's render-device-reset event, pushed
        // here into its queue.
        result.push_back({"SDL", std::move(real), [] {
                              SDL_Event reset{};
                              reset.type = SDL_RENDER_DEVICE_RESET;
                              SDL_PushEvent(&reset);
                          }});
    }
    return result;
}

// Without a display no window opens unseen on a driver that shows nothing; such a driver serves when asked
// for by name.
TEST(SdlWindowDriverTest, WithoutADisplayTheWindowIsRefusedUnlessAHeadlessDriverIsAsked) {
    // With DISPLAY and WAYLAND_DISPLAY unset, only a driver that shows nothing could open a
    // window. If some other driver still opens one, a display is reachable another way and the
    // test is skipped.
    ScopedEnv display("DISPLAY", std::nullopt);
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    {
        ScopedEnv driver("SDL_VIDEODRIVER", std::nullopt);
        std::string error;
        const std::unique_ptr<SdlWindow> window = SdlWindow::create("Quillamoor test", kWidth, kHeight, error);
        if (window) {
            const std::string used = SDL_GetCurrentVideoDriver();
            if (used != "dummy" && used != "offscreen") {
                GTEST_SKIP() << "a display answers here through " << used;
            }
        }
        EXPECT_FALSE(window) << "opened on " << SDL_GetCurrentVideoDriver();
        EXPECT_EQ(error, "no X or Wayland display can be reached");
    }
    // Asked for by name, either headless driver opens the window.
    for (const char* asked : {"offscreen", "dummy"}) {
        ScopedEnv driver("SDL_VIDEODRIVER", asked);
        std::string error;
        EXPECT_TRUE(SdlWindow::create("Quillamoor test", kWidth, kHeight, error)) << asked << ": " << error;
    }
}

TEST(WindowContractTest, ALostDisplayRefusesFramesUntilRestored) {
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    const std::vector<std::uint32_t> frame = testFrame();
    for (Rig& rig : rigs()) {
        std::string error;
        // A window has at most one presenter at a time. A frame of the wrong width is refused with
        // a reason.
        std::unique_ptr<plat::Presenter> presenter = rig.window->createPresenter(kWidth, kHeight, error);
        ASSERT_NE(presenter, nullptr) << rig.name << ": " << error;
        EXPECT_EQ(rig.window->createPresenter(kWidth, kHeight, error), nullptr) << rig.name << ": a second one";
        EXPECT_FALSE(presenter->present(frame.data(), kWidth - 1, kHeight)) << rig.name;
        EXPECT_FALSE(presenter->lastError().empty()) << rig.name;
        EXPECT_TRUE(presenter->present(frame.data(), kWidth, kHeight)) << rig.name << ": " << presenter->lastError();

        // After the display is lost, frames are refused and a DisplayLost event is queued until
        // restore succeeds.
        rig.loseDisplay();
        EXPECT_TRUE(presenter->isLost()) << rig.name;
        EXPECT_FALSE(presenter->present(frame.data(), kWidth, kHeight)) << rig.name;
        WindowEvent event;
        bool reported = false;
        while (!reported && rig.window->pollEvent(event)) {
            reported = event.type == WindowEventType::DisplayLost;
        }
        EXPECT_TRUE(reported) << rig.name;
        ASSERT_TRUE(presenter->restore()) << rig.name << ": " << presenter->lastError();
        EXPECT_FALSE(presenter->isLost()) << rig.name;
        EXPECT_TRUE(presenter->present(frame.data(), kWidth, kHeight)) << rig.name << ": " << presenter->lastError();

        presenter.reset();
        // Once the first presenter is destroyed, the window can make another.
        EXPECT_NE(rig.window->createPresenter(kWidth, kHeight, error), nullptr) << rig.name << ": " << error;
    }
}

TEST(WindowContractTest, QuitComesBehindTheWaitingEventsWithItsExitCode) {
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    for (Rig& rig : rigs()) {
        // The quit is queued behind any events already waiting and carries exit code 3. After it
        // the queue is empty, so a zero-length wait returns false.
        rig.window->postQuit(3);
        WindowEvent event;
        bool quit = false;
        while (!quit && rig.window->pollEvent(event)) {
            quit = event.type == WindowEventType::Quit;
        }
        ASSERT_TRUE(quit) << rig.name;
        EXPECT_EQ(event.exitCode, 3) << rig.name;
        EXPECT_FALSE(rig.window->waitEvent(event, 0)) << rig.name;
    }
}

} // namespace
