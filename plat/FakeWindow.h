// A window without a display for tests of the main loop and input: events come from a queue the test fills,
// and everything the engine asks of the window is recorded.
#pragma once

#include "plat/FakePresenter.h"
#include "plat/MouseMapping.h"
#include "plat/Window.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class FakeCursor final : public Cursor {
public:
    FakeCursor(std::vector<std::uint32_t> pixels, int hotX, int hotY)
        : m_pixels(std::move(pixels)), m_hotX(hotX), m_hotY(hotY) {}

    // Empty for the arrow.
    const std::vector<std::uint32_t>& pixels() const { return m_pixels; }
    int hotX() const { return m_hotX; }
    int hotY() const { return m_hotY; }

private:
    std::vector<std::uint32_t> m_pixels;
    int m_hotX;
    int m_hotY;
};

class FakeWindow final : public Window {
public:
    struct Message {
        std::string caption;
        std::string text;
    };

    // width x height: the logical size warpMouse clamps to.
    explicit FakeWindow(int width = 800, int height = 600);
    ~FakeWindow() override;
    FakeWindow(const FakeWindow&) = delete;
    FakeWindow& operator=(const FakeWindow&) = delete;

    // Events leave in the order they were queued; waitEvent with none queued returns false at once, as if
    // its time had run out. A wake's event comes after those queued before it was taken up.
    bool pollEvent(WindowEvent& event) override;
    bool waitEvent(WindowEvent& event, int timeoutMs) override;
    void postQuit(int exitCode) override;
    // Safe from any thread, as the real one.
    void wake() override { ++m_wakes; }
    void watchNotify(InstanceLock* lock) override { m_watchedLock = lock; }

    void setTitle(std::string_view title) override { m_title = title; }
    bool setIcon(const std::uint32_t* pixels, int width, int height) override;

    void show() override { m_visible = true; }
    void hide() override { m_visible = false; }
    // Queue Minimized and Restored when the state changes, as the window system reports them.
    void minimize() override;
    void restore() override;
    void raise() override { ++m_raises; }
    bool isMinimized() const override { return m_minimized; }
    // The logical size in a window; the desktop's in full screen, unless the window refuses to grow.
    void drawableSize(int& width, int& height) const override;

    void captureMouse(bool on) override { m_captured = on; }
    void confineMouse(bool on) override { m_confined = on; }
    // Queues the MouseMove a real warp reports.
    void warpMouse(int x, int y) override;

    Cursor& arrowCursor() override { return m_arrow; }
    bool systemCursorSize(int& width, int& height) const override;
    std::unique_ptr<Cursor> createCursor(const std::uint32_t* pixels, int hotX, int hotY) override;
    void setCursor(const Cursor& cursor) override { m_cursor = &cursor; }
    void showCursor(bool visible) override { m_cursorVisible = visible; }

    void messageBox(std::string_view caption, std::string_view text) override;

    // A FakePresenter, refused while another one lives, as the real window refuses it.
    std::unique_ptr<Presenter> createPresenter(int width, int height, std::string& error) override;

    // What a test sets.
    void queueEvent(const WindowEvent& event) { m_events.push_back(event); }
    // The presenter loses its display and the window reports it, as after a renderer reset.
    void loseDisplay();
    void setPresentersFail(bool fail) { m_presentersFail = fail; }
    // The desktop that presenters made from now on report (see FakePresenter::setDesktopMode and setWorkArea).
    void setDesktop(int width, int height, int bitsPerPixel, int workWidth, int workHeight);
    void setCursorsFail(bool fail) { m_cursorsFail = fail; }
    // The desktop's cursor size the window tells from now on; 0 x 0 for a window system that tells none.
    void setSystemCursorSize(int width, int height) {
        m_systemCursorWidth = width;
        m_systemCursorHeight = height;
    }
    // A window that stays at its size whatever full screen promises, as where no window manager carries the
    // request out.
    void setRefusesToGrow(bool refuses) { m_refusesToGrow = refuses; }
    // Queues a pointer event at a position in the window's own pixels, which becomes a logical position as
    // the real window turns it: through the letterbox of the picture in the area the window shows.
    void queuePointer(WindowEventType type, int windowX, int windowY);

    // What a test reads.
    std::size_t queuedEvents() const { return m_events.size(); }
    int waitCalls() const { return m_waits; }
    int lastWaitTimeout() const { return m_lastWaitTimeout; }
    InstanceLock* watchedLock() const { return m_watchedLock; }
    const std::string& title() const { return m_title; }
    const std::vector<std::uint32_t>& icon() const { return m_icon; }
    bool isVisible() const { return m_visible; }
    int raiseCount() const { return m_raises; }
    bool isMouseCaptured() const { return m_captured; }
    bool isMouseConfined() const { return m_confined; }
    // Where the last warp put the pointer.
    MousePoint warpedTo() const { return m_warpedTo; }
    const Cursor* currentCursor() const { return m_cursor; }
    bool isCursorVisible() const { return m_cursorVisible; }
    const std::vector<Message>& messages() const { return m_messages; }
    // The live presenter, or null.
    FakePresenter* presenter() const { return m_presenter; }
    // Where the picture lies in the area the window shows.
    MouseMapping pictureFit() const;

private:
    friend class FakePresenter;

    void presenterGone(FakePresenter* presenter);
    WindowEvent eventOf(WindowEventType type) const;
    // The presenter's full screen changed the window: a Resized event when its area did.
    void fullScreenChanged(bool on);

    int m_width;
    int m_height;
    int m_drawableWidth;
    int m_drawableHeight;
    bool m_refusesToGrow = false;
    std::deque<WindowEvent> m_events;
    std::atomic<int> m_wakes{0};
    int m_waits = 0;
    int m_lastWaitTimeout = 0;
    InstanceLock* m_watchedLock = nullptr;
    std::string m_title;
    std::vector<std::uint32_t> m_icon;
    bool m_visible = false;
    bool m_minimized = false;
    int m_raises = 0;
    bool m_captured = false;
    bool m_confined = false;
    MousePoint m_warpedTo;
    FakeCursor m_arrow{{}, 0, 0};
    const Cursor* m_cursor = nullptr;
    bool m_cursorVisible = true;
    bool m_cursorsFail = false;
    int m_systemCursorWidth = 0;
    int m_systemCursorHeight = 0;
    std::vector<Message> m_messages;
    bool m_presentersFail = false;
    // Unset (width 0): presenters keep their own defaults.
    struct Desktop {
        int width = 0;
        int height = 0;
        int bitsPerPixel = 0;
        int workWidth = 0;
        int workHeight = 0;
    } m_desktop;
    FakePresenter* m_presenter = nullptr;
};

} // namespace plat
