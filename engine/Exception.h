// engine::Exception: the one exception type, a message that grows with context on its way out.
#pragma once

#include "engine/Object.h"

#include <exception>
#include <string>

namespace engine {

// Thrown and caught by value; never held in an engine::Ref.
class Exception : public Object, public std::exception {
public:
    Exception() = default;
    explicit Exception(std::string message) : m_message(std::move(message)) {}

    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& getMessage() const { return m_message; }

    // Adds a line of context, such as the file and place an error passed through.
    void append(const std::string& text) { m_message += "\n" + text; }

private:
    std::string m_message;
};

} // namespace engine
