// engine::IOException: a stream read that failed, with the platform's code for the failure.
#pragma once

#include "engine/Exception.h"

#include <string>
#include <utility>

namespace engine {

class IOException : public Exception {
public:
    explicit IOException(int errorCode, std::string message = {})
        : Exception(std::move(message)), m_errorCode(errorCode) {}

    int getErrorCode() const { return m_errorCode; }

private:
    int m_errorCode;
};

} // namespace engine
