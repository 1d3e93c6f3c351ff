// One round trip to the X server, kept apart so that Xlib's names (Window, None, Bool...) stay out of the
// window's own source.
#include "plat/X11Geometry.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
// After Xlib.h, whose types they use.
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#endif

namespace plat {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The window's X display and window; false when the window is not on X.
bool x11Handles(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return window != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
           info.info.x11.display != nullptr;
}

} // namespace
#endif

bool x11WindowSize(SDL_Window* window, int& width, int& height) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!x11Handles(window, info)) {
        return false;
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0 || attributes.width <= 0 ||
        attributes.height <= 0) {
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    return true;
#else
    (void)window;
    (void)width;
    (void)height;
    return false;
#endif
}

int x11WindowManagerFullScreen(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!x11Handles(window, info)) {
        return -1;
    }
    Display* const display = info.info.x11.display;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A state of more than 1024 atoms is no state a window manager writes; the rest is not looked at.
    if (XGetWindowProperty(display, info.info.x11.window, state, 0, 1024, False, XA_ATOM, &type, &format, &count,
                           &after, &data) != Success) {
        return -1;
    }
    int found = 0;
    if (data != nullptr && type == XA_ATOM && format == 32) {
        const auto* const atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            found = atoms[i] == fullScreen ? 1 : found;
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    return found;
#else
    (void)window;
    return -1;
#endif
}

bool x11CursorSize(SDL_Window* window, int& size) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!x11Handles(window, info)) {
        return false;
    }
    const int found = XcursorGetDefaultSize(info.info.x11.display);
    if (found <= 0) {
        return false;
    }
    size = found;
    return true;
#else
    (void)window;
    (void)size;
    return false;
#endif
}

bool x11IsWindowManagerStateChange(const SDL_SysWMmsg* message) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) {
        return false;
    }
    const XEvent& event = message->msg.x11.event;
    return event.type == PropertyNotify && event.xproperty.display != nullptr &&
           event.xproperty.atom == XInternAtom(event.xproperty.display, "_NET_WM_STATE", True);
#else
    (void)message;
    return false;
#endif
}

} // namespace plat
