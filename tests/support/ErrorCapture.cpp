// Installs and removes the recording error output.
#include "tests/support/ErrorCapture.h"

namespace testsupport {

ErrorCapture::ErrorCapture() : m_previous(engine::setErrorOutput(this)) {}

ErrorCapture::~ErrorCapture() {
    engine::setErrorOutput(m_previous);
}

} // namespace testsupport
