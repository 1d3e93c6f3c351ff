// classNameOf<T>: the data-class name of a record type, the first part of every item key.
#pragma once

#include "engine/TypeName.h"

#include <string>

// The lower-case type name (engine::typeNameOf), worked out once per type: it is asked for every
// item a loader stores.
template <typename T>
const std::string& classNameOf() {
    static const std::string name = engine::typeNameOf<T>();
    return name;
}
