// Ogg Vorbis fixtures for the sound tests: the shared encoder under the tests' names.
#pragma once

#include "devtools/support/OggWriter.h"

namespace testsupport {

using devtools::makeTone;
using devtools::setLastGranule;
using devtools::writeOggVorbis;

} // namespace testsupport
