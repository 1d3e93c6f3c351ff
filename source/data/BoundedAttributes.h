// readBoundedInt and readBoundedFloat: a count read from data, refused past its bound so that no item of content can
// make a loop run away or a pool grow without limit.
#pragma once

#include "engine/ErrorReport.h"
#include "engine/Params.h"

#include <string>

// The attribute as an integer (default def), or the data error "<what>: <attribute> <value> IS
// OUTSIDE <lo>..<hi>" naming the item being read.
inline int readBoundedInt(const engine::Params& attributes, const char* name, int def, int lo, int hi,
                          const std::string& what) {
    const int value = attributes.getInt(name, def);
    if (value < lo || value > hi) {
        raiseDataError("%s: %s %d IS OUTSIDE %d..%d", what.c_str(), name, value, lo, hi);
    }
    return value;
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
