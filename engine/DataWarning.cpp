// The data-warning channel: one sink for the process, else the engine's log.
#include "engine/DataWarning.h"

#include "engine/Engine.h"
#include "engine/ParseXmlFile.h"
#include "engine/XmlParser.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace engine {

namespace {

// Atomic, so a sink installed on one thread is seen by warnings reported from the loading thread.
std::atomic<IDataWarningSink*> gSink{nullptr};

} // namespace

IDataWarningSink* setDataWarningSink(IDataWarningSink* sink) {
    return gSink.exchange(sink);
}

void reportDataWarning(const std::string& text) {
    std::string line = text;
    const std::string file = currentXmlFile();
    const std::string location = currentXmlLocation();
    if (!file.empty()) {
        // With file "a.xml" and location "L", text "T" becomes "T (XML File: a.xml, L)".
        line += " (XML File: " + file + (location.empty() ? "" : ", " + location) + ")";
    } else if (!location.empty()) {
        line += " (" + location + ")";
    }
    // Loaded once: the sink called is the one read here, even if another thread replaces it
    // meanwhile.
    if (IDataWarningSink* const sink = gSink.load()) {
        sink->dataWarning(line);
    } else if (gEngine) {
        gEngine->debugPrintf("WARNING: %s\n", line.c_str());
    }
}

} // namespace engine

void dataWarningf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    // vsnprintf uses up a va_list, so measuring takes a copy and args stays fresh for the second
    // call.
    va_copy(measure, args);
    const int size = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // One byte beyond the measured size holds the terminator; a failed measure (negative) leaves
    // an empty string.
    std::vector<char> text(size > 0 ? static_cast<size_t>(size) + 1 : 1, '\0');
    if (size > 0) {
        std::vsnprintf(text.data(), text.size(), format, args);
    }
    va_end(args);
    engine::reportDataWarning(text.data());
}
