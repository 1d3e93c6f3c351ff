// Class names for data classes, derived from the run-time type name of a C++ type.
#pragma once

#include <string>
#include <typeinfo>

namespace engine {

// The class name for a type name: "struct " and "class " removed, "<" turned into "_", ">" and
// blanks dropped, trimmed and lower-cased. Results are cached per raw name.
std::string typeNameOf(const std::string& rawName);

// The readable (demangled) name of a type, as the class-name rules expect it.
std::string demangledName(const std::type_info& type);

template <typename T>
std::string typeNameOf() {
    return typeNameOf(demangledName(typeid(T)));
}

} // namespace engine
