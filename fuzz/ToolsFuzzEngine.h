// The engine the presentation readers' fuzz targets share: real pixels, files in memory, and the resources a
// fuzzed file may name (pictures, particle images, a font and a theme holding them).
#pragma once

#include "engine/Ref.h"
#include "tests/support/PixelTestEngine.h"

#include <cstddef>
#include <cstdint>
#include <string>

class Theme;

namespace fuzzsupport {

// Made at the first call, kept for the process. Each call clears the log and the boxes and stores the input
// as the file "fuzz.xml".
testsupport::PixelTestEngine& toolsEngine(const uint8_t* data, size_t size);
// A theme read from "themes/base.xml": pictures "a" and "b", a composite "ab", a font "f", a colour "gold".
Theme* baseTheme();
// Ends the process with a line naming the target when condition does not hold: what the fuzzer looks for
// besides crashes and leaks.
void check(bool condition, const char* target, const char* what);
// Ends the process when a parse left its depth raised on this thread.
void checkParseDepth(const char* target);

} // namespace fuzzsupport
