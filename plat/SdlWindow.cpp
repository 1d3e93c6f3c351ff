// The SDL2 window: SDL's event queue read through the translation table, the notify socket watched by a
// thread that posts an SDL event, and SDL's cursors.
#include "plat/SdlWindow.h"

#include "plat/Cp1252.h"
#include "plat/Desktop.h"
#include "plat/EventTranslator.h"
#include "plat/InstanceLock.h"
#include "plat/SdlPresenter.h"
#include "plat/X11DisplayLoss.h"
#include "plat/X11Geometry.h"

#include <SDL.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace plat {

// The types of SdlWindow::Impl's fields share the window's linkage: they stay out of the anonymous namespace.

// Cursors die with SDL's video; one that outlives its window must not free what SDL already has.
class SdlCursor final : public Cursor {
public:
    SdlCursor(SDL_Cursor* cursor, bool owned, std::shared_ptr<const bool> videoAlive)
        : m_cursor(cursor), m_owned(owned), m_videoAlive(std::move(videoAlive)) {}
    ~SdlCursor() override {
        if (m_owned && m_cursor != nullptr && *m_videoAlive) {
            SDL_FreeCursor(m_cursor);
        }
    }

    SDL_Cursor* get() const { return m_cursor; }

private:
    SDL_Cursor* m_cursor;
    bool m_owned;
    std::shared_ptr<const bool> m_videoAlive;
};

// Polls the notify socket beside SDL's queue: the socket only ever becomes readable, and SDL_PushEvent from
// another thread also wakes a waitEvent.
class NotifyWatcher {
public:
    NotifyWatcher(InstanceLock& lock, Uint32 eventType) : m_lock(lock), m_eventType(eventType) {}
    ~NotifyWatcher() { stop(); }
    NotifyWatcher(const NotifyWatcher&) = delete;
    NotifyWatcher& operator=(const NotifyWatcher&) = delete;

    bool start() {
        if (m_lock.notifyDescriptor() < 0 || pipe2(m_stop, O_CLOEXEC) != 0) {
            return false;
        }
        m_thread = std::thread([this] { run(); });
        return true;
    }

private:
    void run() {
        for (;;) {
            pollfd fds[2] = {{m_lock.notifyDescriptor(), POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if (fds[1].revents != 0) {
                return;
            }
            if ((fds[0].revents & POLLIN) != 0) {
                // takeNotify drains every waiting message, so a stranger's datagram cannot keep us spinning.
                if (m_lock.takeNotify()) {
                    SDL_Event event{};
                    event.type = m_eventType;
                    SDL_PushEvent(&event);
                }
            } else if (fds[0].revents != 0) {
                return;
            }
        }
    }

    void stop() {
        if (m_thread.joinable()) {
            const char byte = 0;
            while (write(m_stop[1], &byte, 1) < 0 && errno == EINTR) {
            }
            m_thread.join();
        }
        for (int& fd : m_stop) {
            if (fd >= 0) {
                close(fd);
                fd = -1;
            }
        }
    }

    InstanceLock& m_lock;
    Uint32 m_eventType;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
};

namespace {

// False for a driver that shows nothing (dummy, offscreen) unless SDL_VIDEODRIVER names it.
bool isWantedDriver(const char* driver) {
    if (driver == nullptr) {
        return false;
    }
    if (SDL_strcasecmp(driver, "dummy") != 0 && SDL_strcasecmp(driver, "offscreen") != 0) {
        return true;
    }
    // The variable may list several drivers, separated by commas.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const size_t length = std::strlen(driver);
    while (asked != nullptr && *asked != '\0') {
        const char* end = std::strchr(asked, ',');
        const size_t size = end != nullptr ? static_cast<size_t>(end - asked) : std::strlen(asked);
        if (size == length && SDL_strncasecmp(asked, driver, length) == 0) {
            return true;
        }
        asked = end != nullptr ? end + 1 : nullptr;
    }
    return false;
}

} // namespace

struct SdlWindow::Impl {
    Impl(SDL_Window* sdl, int w, int h, Uint32 notify, Uint32 quit, Uint32 wake)
        : window(sdl), width(w), height(h), drawableWidth(w), drawableHeight(h), notifyType(notify), quitType(quit),
          wakeType(wake), translator(notify, quit) {}

    ~Impl() {
        watcher.reset();
        if (presenter != nullptr) {
            presenter->releaseDisplay();
        }
        arrow.reset();
        *videoAlive = false;
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The picture letterboxed into the area the window really shows. Pointer positions arrive in that area's
    // pixels (the presenter asks SDL for no conversion of its own) and become logical through it.
    MouseMapping windowMapping() const {
        return MouseMapping::letterboxed(width, height, drawableWidth, drawableHeight);
    }

    // Asks the window system for the window's size anew; a change is queued as Resized. SDL's own size is
    // what it asked for; the X server knows what became of it.
    void refreshDrawable() {
        int w = 0;
        int h = 0;
        if (!x11WindowSize(window, w, h)) {
            // Elsewhere SDL's own size is the window's, in the units its pointer positions come in.
            SDL_GetWindowSize(window, &w, &h);
        }
        if (w <= 0 || h <= 0 || (w == drawableWidth && h == drawableHeight)) {
            return;
        }
        drawableWidth = w;
        drawableHeight = h;
        WindowEvent resized;
        resized.type = WindowEventType::Resized;
        resized.width = w;
        resized.height = h;
        pending.push_back(resized);
    }

    // The window manager's full-screen state, when it changed: a change the game did not ask for through SDL
    // (SDL's flag still says the other mode) is told as FullScreenEntered or FullScreenLeft. Our own requests
    // change the state to what SDL's flag already says, and so tell nothing; where no window manager carries
    // them out, the state does not change at all. SDL itself takes the state from a window that the manager hides
    // (minimised) and asks for it again when the window shows: a change while hidden is no one's word either.
    void noteWindowManagerState() {
        const int state = x11WindowManagerFullScreen(window);
        if (state < 0 || state == wmFullScreen) {
            return;
        }
        wmFullScreen = state;
        const Uint32 flags = SDL_GetWindowFlags(window);
        if ((flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0) {
            return;
        }
        const bool sdlFullScreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
        if ((state == 1) == sdlFullScreen) {
            return;
        }
        WindowEvent changed;
        changed.type = state == 1 ? WindowEventType::FullScreenEntered : WindowEventType::FullScreenLeft;
        pending.push_back(changed);
    }

    void take(const SDL_Event& event) {
        if (event.type == wakeType) {
            WindowEvent wake;
            wake.type = WindowEventType::Wake;
            pending.push_back(wake);
            return;
        }
        if (event.type == SDL_SYSWMEVENT) {
            if (x11IsWindowManagerStateChange(event.syswm.msg)) {
                noteWindowManagerState();
            }
            return;
        }
        const bool resized = event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                                               event.window.event == SDL_WINDOWEVENT_RESIZED);
        if (resized) {
            refreshDrawable();
            noteWindowManagerState();
        }
        translated.clear();
        translator.setMapping(windowMapping());
        translator.translate(event, translated);
        pending.insert(pending.end(), translated.begin(), translated.end());
    }

    bool popPending(WindowEvent& event) {
        if (pending.empty()) {
            return false;
        }
        event = pending.front();
        pending.pop_front();
        return true;
    }

    SDL_Window* window;
    // The logical size, and the size of the area the window shows.
    int width;
    int height;
    int drawableWidth;
    int drawableHeight;
    Uint32 notifyType;
    Uint32 quitType;
    Uint32 wakeType;
    EventTranslator translator;
    std::deque<WindowEvent> pending;
    std::vector<WindowEvent> translated;
    std::shared_ptr<bool> videoAlive = std::make_shared<bool>(true);
    std::unique_ptr<SdlCursor> arrow;
    std::unique_ptr<NotifyWatcher> watcher;
    SdlPresenter* presenter = nullptr;
    // The window manager's full-screen state as last seen: the window starts out of full screen.
    int wmFullScreen = 0;
};

std::unique_ptr<SdlWindow> SdlWindow::create(std::string_view title, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0 || width > kLargestScreenSide || height > kLargestScreenSide) {
        error = "a window of " + std::to_string(width) + " x " + std::to_string(height) + " cannot be made";
        return nullptr;
    }
    // Closing the window is the game's decision (it asks before it quits), and the close box alone says so.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // Where no X or Wayland display answers, SDL falls back on a driver that shows nothing, and the game
    // would run unseen. Those drivers serve only when asked for by name, as tests and headless runs do.
    if (!isWantedDriver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no X or Wayland display can be reached";
        return nullptr;
    }
    // The X server's own events, for the window manager's changes of the window's state that SDL keeps to itself.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    const Uint32 firstType = SDL_RegisterEvents(3);
    if (firstType == static_cast<Uint32>(-1)) {
        error = "SDL has no event numbers left";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Hidden until the presenter's first mode is set, as the display shows the window on Windows.
    SDL_Window* window = SDL_CreateWindow(utf8FromCp1252(title).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        error = std::string("cannot create the window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Set once SDL's video has started, which sets a handler of its own.
    endOnDisplayLoss();
    return std::make_unique<SdlWindow>(
        std::make_unique<Impl>(window, width, height, firstType, firstType + 1, firstType + 2), Private{});
}

SdlWindow::SdlWindow(std::unique_ptr<Impl> impl, Private) : m_impl(std::move(impl)) {}

SdlWindow::~SdlWindow() = default;

bool SdlWindow::pollEvent(WindowEvent& event) {
    SDL_Event sdlEvent;
    while (!m_impl->popPending(event)) {
        if (SDL_PollEvent(&sdlEvent) == 0) {
            return false;
        }
        m_impl->take(sdlEvent);
    }
    return true;
}

bool SdlWindow::waitEvent(WindowEvent& event, int timeoutMs) {
    const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(std::max(timeoutMs, 0));
    SDL_Event sdlEvent;
    // Events SDL delivers that mean nothing here do not end the wait; the time left is counted anew.
    while (!m_impl->popPending(event)) {
        int got;
        if (timeoutMs < 0) {
            got = SDL_WaitEvent(&sdlEvent);
        } else {
            const Uint64 now = SDL_GetTicks64();
            got = SDL_WaitEventTimeout(&sdlEvent, now >= deadline ? 0 : static_cast<int>(deadline - now));
        }
        if (got == 0) {
            return m_impl->popPending(event);
        }
        m_impl->take(sdlEvent);
    }
    return true;
}

void SdlWindow::postQuit(int exitCode) {
    SDL_Event event{};
    event.type = m_impl->quitType;
    event.user.code = exitCode;
    // A full queue still gets the quit: it waits in front of what SDL holds, which ends the loop the same.
    if (SDL_PushEvent(&event) != 1) {
        WindowEvent quit;
        quit.type = WindowEventType::Quit;
        quit.exitCode = exitCode;
        m_impl->pending.push_back(quit);
    }
}

void SdlWindow::wake() {
    SDL_Event event{};
    event.type = m_impl->wakeType;
    // A full queue needs no wake: a waitEvent has events to return anyway.
    SDL_PushEvent(&event);
}

void SdlWindow::watchNotify(InstanceLock* lock) {
    m_impl->watcher.reset();
    if (lock != nullptr) {
        auto watcher = std::make_unique<NotifyWatcher>(*lock, m_impl->notifyType);
        if (watcher->start()) {
            m_impl->watcher = std::move(watcher);
        }
    }
}

void SdlWindow::setTitle(std::string_view title) {
    SDL_SetWindowTitle(m_impl->window, utf8FromCp1252(title).c_str());
}

bool SdlWindow::setIcon(const std::uint32_t* pixels, int width, int height) {
    constexpr int kLargest = 1024;
    if (pixels == nullptr || width <= 0 || height <= 0 || width > kLargest || height > kLargest) {
        return false;
    }
    // SDL only reads the pixels; its surface type has no const form.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) {
        return false;
    }
    SDL_SetWindowIcon(m_impl->window, icon);
    SDL_FreeSurface(icon);
    return true;
}

void SdlWindow::show() {
    SDL_ShowWindow(m_impl->window);
}

void SdlWindow::hide() {
    SDL_HideWindow(m_impl->window);
}

void SdlWindow::minimize() {
    SDL_MinimizeWindow(m_impl->window);
}

void SdlWindow::restore() {
    SDL_RestoreWindow(m_impl->window);
}

void SdlWindow::raise() {
    SDL_RaiseWindow(m_impl->window);
}

bool SdlWindow::isMinimized() const {
    return (SDL_GetWindowFlags(m_impl->window) & SDL_WINDOW_MINIMIZED) != 0;
}

void SdlWindow::drawableSize(int& width, int& height) const {
    width = m_impl->drawableWidth;
    height = m_impl->drawableHeight;
}

void SdlWindow::refreshDrawableSize() {
    m_impl->refreshDrawable();
}

void SdlWindow::captureMouse(bool on) {
    // Fails while the window has no focus, where Windows would not capture for it either.
    SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

void SdlWindow::confineMouse(bool on) {
    SDL_SetWindowMouseGrab(m_impl->window, on ? SDL_TRUE : SDL_FALSE);
}

void SdlWindow::warpMouse(int x, int y) {
    const MousePoint point = m_impl->windowMapping().toWindow(x, y);
    SDL_WarpMouseInWindow(m_impl->window, point.x, point.y);
}

Cursor& SdlWindow::arrowCursor() {
    if (!m_impl->arrow) {
        SDL_Cursor* arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        const bool owned = arrow != nullptr;
        // Drivers without system cursors still have a default one, which SDL owns; it may be none at all,
        // and showing that shows whatever cursor the window system gives.
        if (!owned) {
            arrow = SDL_GetDefaultCursor();
        }
        m_impl->arrow = std::make_unique<SdlCursor>(arrow, owned, m_impl->videoAlive);
    }
    return *m_impl->arrow;
}

bool SdlWindow::systemCursorSize(int& width, int& height) const {
    int size = 0;
    if (!x11CursorSize(m_impl->window, size)) {
        return false;
    }
    width = size;
    height = size;
    return true;
}

std::unique_ptr<Cursor> SdlWindow::createCursor(const std::uint32_t* pixels, int hotX, int hotY) {
    if (pixels == nullptr) {
        return nullptr;
    }
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, kCursorSize, kCursorSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (image == nullptr) {
        return nullptr;
    }
    for (int row = 0; row < kCursorSize; ++row) {
        std::memcpy(static_cast<char*>(image->pixels) + static_cast<std::ptrdiff_t>(row) * image->pitch,
                    pixels + static_cast<std::ptrdiff_t>(row) * kCursorSize, kCursorSize * sizeof(std::uint32_t));
    }
    // SDL refuses a hot spot outside the image; a surface's origin may well lie there.
    SDL_Cursor* cursor =
        SDL_CreateColorCursor(image, std::clamp(hotX, 0, kCursorSize - 1), std::clamp(hotY, 0, kCursorSize - 1));
    SDL_FreeSurface(image);
    if (cursor == nullptr) {
        return nullptr;
    }
    return std::make_unique<SdlCursor>(cursor, true, m_impl->videoAlive);
}

void SdlWindow::setCursor(const Cursor& cursor) {
    if (const auto* sdlCursor = dynamic_cast<const SdlCursor*>(&cursor)) {
        SDL_SetCursor(sdlCursor->get() != nullptr ? sdlCursor->get() : SDL_GetDefaultCursor());
    }
}

void SdlWindow::showCursor(bool visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlWindow::messageBox(std::string_view caption, std::string_view text) {
    plat::messageBox(caption, text, m_impl->window);
}

std::unique_ptr<Presenter> SdlWindow::createPresenter(int width, int height, std::string& error) {
    return SdlPresenter::create(*this, width, height, SdlPresenter::suitedBackend(), error);
}

SDL_Window* SdlWindow::sdlWindow() const {
    return m_impl->window;
}

bool SdlWindow::attachPresenter(SdlPresenter* presenter, std::string& error) {
    if (m_impl->presenter != nullptr) {
        error = "the window already has a presenter";
        return false;
    }
    m_impl->presenter = presenter;
    m_impl->width = presenter->width();
    m_impl->height = presenter->height();
    m_impl->refreshDrawable();
    return true;
}

void SdlWindow::detachPresenter(SdlPresenter* presenter) {
    if (m_impl->presenter == presenter) {
        m_impl->presenter = nullptr;
    }
}

} // namespace plat
