// XmlOutline: the elements of one XML file with their attributes and lines, read through the
// engine's parser, for checks that look at what a file says rather than what a loader makes of it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace contentlint {

struct XmlElement {
    std::string name;
    // Keys in lower case, as the parser hands them over; values as written.
    std::map<std::string, std::string> attributes;
    int line = 0;
    int depth = 0;

    // The attribute's value; empty when it is missing.
    std::string get(const std::string& key) const;
};

struct XmlOutline {
    std::vector<XmlElement> elements;
    // Empty when the file was read; otherwise why not.
    std::string error;
};

// Reads the resource path through the engine; a file that cannot be opened or parsed leaves its
// reason in error.
XmlOutline readOutline(const std::string& path);

} // namespace contentlint
