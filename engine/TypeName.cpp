// Type-name to class-name conversion with its process-wide cache.
#include "engine/TypeName.h"

#include "engine/Text.h"

#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <memory>
#include <mutex>

namespace engine {

namespace {

void removeAll(std::string& text, const std::string& word) {
    // Searches again from the start after each erase, so an occurrence formed by joining the text
    // around a removal is removed too.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word)) {
        text.erase(at, word.size());
    }
}

std::string convert(const std::string& rawName) {
    std::string stripped = rawName;
    removeAll(stripped, "struct ");
    removeAll(stripped, "class ");

    std::string name;
    name.reserve(stripped.size());
    // For example, "std::vector<int, std::allocator<int> >" becomes
    // "std::vector_int,std::allocator_int" before trimming and lower-casing.
    for (char c : stripped) {
        if (c == '<') {
            name += '_';
        } else if (c != '>' && c != ' ') {
            name += c;
        }
    }
    return toLowerCopy(trim(name));
}

} // namespace

std::string typeNameOf(const std::string& rawName) {
    // The loading thread names classes too, so the cache is locked.
    static std::mutex lock;
    // The cache and its lock are function-local statics, so both are built on the first call.
    static std::map<std::string, std::string> cache;

    std::lock_guard guard(lock);
    auto found = cache.find(rawName);
    // A cached empty name is converted again instead of being returned.
    if (found != cache.end() && !found->second.empty()) {
        return found->second;
    }
    std::string name = convert(rawName);
    // The result is stored under the raw name, so later calls with that name skip the conversion.
    cache[rawName] = name;
    return name;
}

std::string demangledName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                         &std::free);
    // Falls back to the compiler's own name when demangling fails, with a nonzero status or a null
    // result.
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

} // namespace engine
