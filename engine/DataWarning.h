// Data warnings: values the program reads past or drops without stopping (a number followed by other
// text, a second item that replaces the first), told to whoever checks content, or else logged.
#pragma once

#include <string>

namespace engine {

// Receives every warning, from any thread (data sets load on a loading thread).
class IDataWarningSink {
public:
    virtual void dataWarning(const std::string& text) = 0;

protected:
    ~IDataWarningSink() = default;
};

// Installs sink (null restores the log) and returns the one it replaces.
IDataWarningSink* setDataWarningSink(IDataWarningSink* sink);

// Hands text, with the file and place of the XML parse in progress on this thread when there is
// one, to the sink; without a sink it goes to the engine's debug log as "WARNING: text".
void reportDataWarning(const std::string& text);

} // namespace engine

// printf-style; text from data is passed as an argument, never as the format.
void dataWarningf(const char* format, ...) __attribute__((format(printf, 1, 2)));
