// The comma splitter of list attributes.
#include "data/ElementReaders.h"

#include "engine/Text.h"

namespace {

// Only non-empty items reach add, so "a,,b" gives two items, and an empty text or a trailing comma
// adds nothing.
template <typename Add>
int splitWith(bool lowerCase, const std::string& text, Add add) {
    int added = 0;
    std::string item;
    const auto flush = [&] {
        if (!item.empty()) {
            add(std::move(item));
            ++added;
        }
        item.clear();
    };
    for (const char c : text) {
        if (c == ',') {
            flush();
        } else {
            // Lower-casing is done one character at a time as the item is built.
            item += lowerCase ? engine::toLowerChar(c) : c;
        }
    }
    flush();
    return added;
}

} // namespace

// For a vector, every item that is split out is appended, so the return value is the number of
// items.
int splitList(bool lowerCase, std::vector<std::string>& list, const std::string& text) {
    return splitWith(lowerCase, text, [&](std::string item) { list.push_back(std::move(item)); });
}

int splitList(bool lowerCase, std::list<std::string>& list, const std::string& text) {
    return splitWith(lowerCase, text, [&](std::string item) { list.push_back(std::move(item)); });
}

// A set counts what it gained: a name it already held, or one the same text gave twice, adds nothing.
int splitList(bool lowerCase, std::set<std::string>& list, const std::string& text) {
    // The gain is measured by the change in size: a set holding "a", given "a,b,b", gains 1.
    const size_t before = list.size();
    splitWith(lowerCase, text, [&](std::string item) { list.insert(std::move(item)); });
    return static_cast<int>(list.size() - before);
}

// SortedNames is counted the same way, by the change in its size.
int splitList(bool lowerCase, SortedNames& list, const std::string& text) {
    const size_t before = list.size();
    splitWith(lowerCase, text, [&](const std::string& item) { list.insert(item); });
    return static_cast<int>(list.size() - before);
}
