// readBoundedInt and readBoundedFloat: a count read from data, refused past its bound so that no item of content can
// make a loop run away or a pool grow without limit.
#pragma once

#include "engine/ErrorReport.h"
#include "engine/Params.h"

#include <string>

// The attribute as an integer (default def), or the data error "<what>: <attribute> <value> IS
// OUTSIDE <lo>..<hi>" naming the item being read. what is "<kind> <item>", or kind alone when
// item is null: a reader called per element names its owner without putting the text together
// unless there is an error.
inline int readBoundedInt(const engine::Params& attributes, const char* name, int def, int lo, int hi,
                          const char* kind, const char* item) {
    const int value = attributes.getInt(name, def);
    if (value < lo || value > hi) {
        raiseDataError("%s%s%s: %s %d IS OUTSIDE %d..%d", kind, item ? " " : "", item ? item : "", name, value, lo,
                       hi);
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
        raiseDataError("%s: %s %g IS OUTSIDE %g..%g", what.c_str(), name, static_cast<double>(value),
                       static_cast<double>(lo), static_cast<double>(hi));
    }
    return value;
}
