// Plain Xlib on a connection of its own; each call waits until the server has done it.
#include "OtherXClient.h"

#include <X11/Xlib.h>

namespace titlebench {

// Opens the display named by $DISPLAY. On either failure it returns with m_error set and ok()
// false, and the destructor releases whatever was made.
OtherXClient::OtherXClient() {
    m_display = XOpenDisplay(nullptr);
    if (m_display == nullptr) {
        m_error = "no X display";
        return;
    }
    const int screen = DefaultScreen(m_display);
    m_other = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 0, 0, 16, 16, 0,
                                  BlackPixel(m_display, screen), BlackPixel(m_display, screen));
    if (m_other == 0) {
        m_error = "cannot create the other window";
        return;
    }
    XStoreName(m_display, m_other, "focus holder");
    // Selecting StructureNotifyMask is what makes the MapNotify awaited below arrive.
    XSelectInput(m_display, m_other, StructureNotifyMask);
    XMapWindow(m_display, m_other);
    // Focus can only go to a window that is viewable.
    XEvent event;
    do {
        XNextEvent(m_display, &event);
    } while (event.type != MapNotify);
}

OtherXClient::~OtherXClient() {
    if (m_display == nullptr) {
        return;
    }
    if (m_other != 0) {
        XDestroyWindow(m_display, m_other);
    }
    XCloseDisplay(m_display);
}

void OtherXClient::focusWindow(unsigned long window) {
    // Does nothing without a connection or for window 0. RevertToParent sends the focus to the
    // parent if the window stops being viewable, and XSync waits for the server to apply the
    // change.
    if (m_display == nullptr || window == 0) {
        return;
    }
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    XSync(m_display, False);
}

// Same guards and the same wait as focusWindow.
void OtherXClient::unmapWindow(unsigned long window) {
    if (m_display != nullptr && window != 0) {
        XUnmapWindow(m_display, window);
        XSync(m_display, False);
    }
}

void OtherXClient::mapWindow(unsigned long window) {
    if (m_display != nullptr && window != 0) {
        XMapWindow(m_display, window);
        XSync(m_display, False);
    }
}

} // namespace titlebench
