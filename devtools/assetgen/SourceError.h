// The error of a content source: the file and line at fault travel with the message, so the build names them.
#pragma once

#include <stdexcept>
#include <string>

namespace assetgen {

class SourceError : public std::runtime_error {
public:
    SourceError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message) {}
};

} // namespace assetgen
