// readBoundedInt and readBoundedFloat: a count read from data, refused past its bound so that no item of content can
// make a loop run away or a pool grow without limit.
#pragma once

#include "engine/ErrorReport.h"
#include "engine/Params.h"

#include <string>

// The attribute's text as the file writes it (trimmed), for an error about its value: a number beyond its type's range
// reads as the range's end, which the file never said.
inline std::string writtenValue(const engine::Params& attributes, const char* name, const std::string& read) {
    if (!attributes.has(name)) {
        return read;
    }
    const std::string text = attributes.getString(name, "");
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? text : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The attribute as an integer (default def), or the data error "<what>: <attribute> <value> IS
// OUTSIDE <lo>..<hi>" naming the item being read. what is "<kind> <item>", or kind alone when
// item is null: a reader called per element names its owner without putting the text together
// unless there is an error.
inline int readBoundedInt(const engine::Params& attributes, const char* name, int def, int lo, int hi,
                          const char* kind, const char* item) {
    const int value = attributes.getInt(name, def);
    if (value < lo || value > hi) {
        raiseDataError("%s%s%s: %s %s IS OUTSIDE %d..%d", kind, item ? " " : "", item ? item : "", name,
                       writtenValue(attributes, name, std::to_string(value)).c_str(), lo, hi);
    }
    return value;
}

inline int readBoundedInt(const engine::Params& attributes, const char* name, int def, int lo, int hi,
                          const std::string& what) {
    return readBoundedInt(attributes, name, def, lo, hi, what.c_str(), nullptr);
}

// The same for a count read as a float ("%g" in the message).
inline float readBoundedFloat(const engine::Params& attributes, const char* name, float def, float lo, float hi,
                              const std::string& what) {
    const float value = attributes.getFloat(name, def);
    if (!(value >= lo && value <= hi)) {
        raiseDataError("%s: %s %s IS OUTSIDE %g..%g", what.c_str(), name,
                       writtenValue(attributes, name, std::to_string(value)).c_str(), static_cast<double>(lo),
                       static_cast<double>(hi));
    }
    return value;
}
