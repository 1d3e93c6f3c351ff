// What the process knows about itself: where its executable lies and the command line it was given.
#pragma once

#include <string>

namespace plat {

// The executable's absolute path, or the empty text when the system does not tell it.
std::string executablePath();
// The folder of executablePath with a trailing "/", or the empty text.
std::string executableFolder();

// argv[1..] as one command line for the engine's parser, which knows neither argv nor the program's path
// (a "/" in that path would read as an option). Arguments that hold blanks or quotes are quoted; for an
// option "-name:value" only the value is, since that is where the parser accepts a quote. The parser has no
// escape for a quote, so quotes inside a quoted argument are dropped rather than let them end it early.
std::string joinCommandLine(int argc, const char* const* argv);

// Keeps memory the program frees for its next allocations instead of handing it back to the system at once.
// Data sets are read on a loading thread of their own and freed on the main thread: without this, freeing a
// set gives the loading thread's heap back to the system, and the next load takes every page of it in again,
// fault by fault. Called once, at the start of the program.
void keepFreedMemory();

// Lowers the calling thread alone by that many nice steps; false when the system refused.
bool lowerCurrentThreadPriority(int niceSteps);

} // namespace plat
