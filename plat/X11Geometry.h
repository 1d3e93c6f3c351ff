// The size of an SDL window as the X server has it. SDL takes a full-screen request as done, and reports the
// desktop's size, also where no window manager carries it out and the window keeps its own.
#pragma once

struct SDL_Window;

namespace plat {

// False where the window is not on X, or the server gives no answer.
bool x11WindowSize(SDL_Window* window, int& width, int& height);

} // namespace plat
