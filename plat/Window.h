// The game window as the engine sees it: its messages, its state on the desktop, the pointer and its
// cursors, and the presenter that shows frames in it. An interface so the main loop, the input handling and
// the recovery of a lost display can be tested with FakeWindow; SdlWindow is the real one.
#pragma once

#include "plat/Cursor.h"
#include "plat/Presenter.h"
#include "plat/WindowEvent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

class InstanceLock;

class Window {
public:
    virtual ~Window() = default;

    // The next event without waiting; false when none is there.
    virtual bool pollEvent(WindowEvent& event) = 0;
    // The next event, waiting at most timeoutMs milliseconds (a negative time waits as long as it takes);
    // false when the time ran out.
    virtual bool waitEvent(WindowEvent& event, int timeoutMs) = 0;
    // Queues a Quit event with exitCode behind the events already waiting.
    virtual void postQuit(int exitCode) = 0;
    // From any thread: queues a Wake event, which also ends a waitEvent at once.
    virtual void wake() = 0;
    // From now on, every "Notify" that reaches lock (a second start of the program) arrives as a Notify
    // event, also during waitEvent. The window then takes the lock's messages itself (nobody else may call
    // takeNotify meanwhile); lock must outlive the window or a later watchNotify(nullptr).
    virtual void watchNotify(InstanceLock* lock) = 0;

    // Text in CP1252.
    virtual void setTitle(std::string_view title) = 0;
    // The window's icon from width x height pixels 0xAARRGGBB; false when it could not be set.
    virtual bool setIcon(const std::uint32_t* pixels, int width, int height) = 0;

    virtual void show() = 0;
    virtual void hide() = 0;
    // Minimise and restore report Minimized and Restored as events once the window system has done them.
    virtual void minimize() = 0;
    virtual void restore() = 0;
    // Brings the window in front of the others and asks for the input focus.
    virtual void raise() = 0;
    virtual bool isMinimized() const = 0;
    // The size in pixels of the area the window really shows now, as its window system has it. A full-screen
    // request that nothing carried out (no window manager) leaves the window as it was, whatever size was
    // promised; Resized events tell of every change.
    virtual void drawableSize(int& width, int& height) const = 0;

    // While captured, the pointer's events reach the window also outside it (Windows' SetCapture).
    virtual void captureMouse(bool on) = 0;
    // Keeps the pointer inside the window (Windows' ClipCursor on the client area).
    virtual void confineMouse(bool on) = 0;
    // Moves the pointer to a point in logical coordinates, which reports a move there.
    virtual void warpMouse(int x, int y) = 0;

    // The system's arrow, owned by the window.
    virtual Cursor& arrowCursor() = 0;
    // The size the desktop draws its own cursors at, which the engine only logs; false where the window system
    // does not tell it. Image cursors stay kCursorSize x kCursorSize whatever it is.
    virtual bool systemCursorSize(int& width, int& height) const {
        (void)width;
        (void)height;
        return false;
    }
    // A cursor from a kCursorSize x kCursorSize image (see Cursor.h); the hot spot is moved inside the image
    // when it lies outside. Null when the window system cannot make it.
    virtual std::unique_ptr<Cursor> createCursor(const std::uint32_t* pixels, int hotX, int hotY) = 0;
    // Shows cursor over the window; it must have come from this window and stay alive while shown.
    virtual void setCursor(const Cursor& cursor) = 0;
    virtual void showCursor(bool visible) = 0;

    // A modal message box over the window with an OK button; caption and text in CP1252. Written to
    // standard error instead where no box can be shown.
    virtual void messageBox(std::string_view caption, std::string_view text) = 0;

    // The presenter for frames of width x height, which then stays the window's only one until destroyed:
    // a second one at the same time is refused. Null, with the reason in error, when none can be made. It
    // must not outlive the window.
    virtual std::unique_ptr<Presenter> createPresenter(int width, int height, std::string& error) = 0;
};

} // namespace plat
