// Environment variables changed for one test.
#include "tests/support/ScopedEnv.h"

#include <cstdlib>

namespace testsupport {

namespace {

// An empty optional removes the variable rather than setting it to an empty string.
void assign(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

} // namespace

// When the variable was not set, m_old stays empty, so the destructor removes it again.
ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : m_name(std::move(name)) {
    if (const char* old = std::getenv(m_name.c_str())) {
        m_old = old;
    }
    assign(m_name, value);
}

// Puts back the value read at construction, or unsets the variable if there was none.
ScopedEnv::~ScopedEnv() {
    assign(m_name, m_old);
}

} // namespace testsupport
