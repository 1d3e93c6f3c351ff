// Xlib's I/O error handler, kept apart so that Xlib's names stay out of the window's own source.
#include "plat/X11DisplayLoss.h"

#include <SDL.h>
#include <unistd.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace plat {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// Xlib must not be called again from here, and the handler must not return (Xlib would exit()).
int endTheProgram(Display*) {
    constexpr char kLine[] = "The connection to the display was lost: the game ends.\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
    ::_exit(1);
}

} // namespace
#endif

void endOnDisplayLoss() {
#if defined(SDL_VIDEO_DRIVER_X11)
    XSetIOErrorHandler(endTheProgram);
#endif
}

} // namespace plat
