// What the X server knows of an SDL window that SDL does not tell. SDL takes a full-screen request as done, and
// reports the desktop's size, also where no window manager carries it out and the window keeps its own; and it
// keeps its own full-screen flag when the window manager changes the window's mode without being asked by SDL.
#pragma once

struct SDL_SysWMmsg;
struct SDL_Window;

namespace plat {

// False where the window is not on X, or the server gives no answer.
bool x11WindowSize(SDL_Window* window, int& width, int& height);

// The full-screen state that the window manager's state of the window (_NET_WM_STATE) holds: 1 in full screen,
// 0 not, -1 where the window is not on X or the server gives no answer.
int x11WindowManagerFullScreen(SDL_Window* window);

// The size the desktop draws its cursors at: the cursor theme's, as X programs find it (XCURSOR_SIZE, the
// Xcursor.size resource, else one from the screen's resolution). False where the window is not on X.
bool x11CursorSize(SDL_Window* window, int& size);

// True when the X event that SDL passes on (SDL_SYSWMEVENT) tells that the window manager's state of some window
// changed.
bool x11IsWindowManagerStateChange(const SDL_SysWMmsg* message);

} // namespace plat
