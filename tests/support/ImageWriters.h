// PNG and JPEG fixtures for the tests: the shared image writers under the tests' names.
#pragma once

#include "devtools/support/ImageWriters.h"

namespace testsupport {

using devtools::JpegImage;
using devtools::PngImage;
using devtools::withJpegSize;
using devtools::withPngSize;
using devtools::writeJpeg;
using devtools::writePng;

} // namespace testsupport
