// The tracker module the music tests play: four channels, one looping sine sample, two orders (a
// silent pattern, then a held note), each pattern 3.84 seconds at speed 3.
#pragma once

#include <string>

namespace testsupport {

std::string sineModule();

} // namespace testsupport
