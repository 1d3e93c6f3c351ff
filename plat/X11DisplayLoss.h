// What the program does when the X server goes away under it.
#pragma once

namespace plat {

// From now on, a lost connection to the X server ends the program at once with one line on standard error and
// status 1. Xlib's own answer is exit(), which runs the program's static destructors while its threads still
// draw, mix and load: the end would fault instead. Progress is safe already: every save is committed when it is
// made. Does nothing without X11 support.
void endOnDisplayLoss();

} // namespace plat
