// Theora frame files for tests and benchmarks: the shared encoder under the tests' names.
#pragma once

#include "devtools/support/TheoraWriter.h"
#include "tests/support/ImageWriters.h"

namespace testsupport {

using devtools::encodeTheora;
using devtools::flatFrame;
using devtools::TheoraRecord;
using devtools::writeAlphaPng;
using devtools::writeRawRecord;
using devtools::writeTheoraFile;
using devtools::writeTheoraRecords;
using devtools::YuvFrame;

} // namespace testsupport
