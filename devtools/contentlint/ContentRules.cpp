// ContentRules: rules of the game's content checked on one file's elements and their direct children.
#include "devtools/contentlint/ContentRules.h"

#include <charconv>
#include <cstddef>
#include <set>
#include <vector>

namespace contentlint {

namespace {

constexpr int kSides = 6;

// The indices of the direct children of the element at index.
std::vector<size_t> childrenOf(const XmlOutline& outline, size_t index) {
    std::vector<size_t> children;
    const int depth = outline.elements[index].depth;
    for (size_t i = index + 1; i < outline.elements.size() && outline.elements[i].depth > depth; ++i) {
        if (outline.elements[i].depth == depth + 1) {
            children.push_back(i);
        }
    }
    return children;
}

bool readInt(const std::string& text, long long& value) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) {
        return false;
    }
    const size_t end = text.find_last_not_of(" \t") + 1;
    if (text[start] == '+') {
        ++start;
    }
    const auto result = std::from_chars(text.data() + start, text.data() + end, value);
    return result.ec == std::errc() && result.ptr == text.data() + end;
}

void checkEndpointSides(const XmlOutline& outline, size_t index, const RuleReport& report) {
    const XmlElement& imageClass = outline.elements[index];
    if (!imageClass.get("baseclass").empty()) {
        return;
    }
    std::set<int> sides;
    for (const size_t child : childrenOf(outline, index)) {
        const XmlElement& endpoint = outline.elements[child];
        long long direction = 0;
        // The game keeps a direction modulo six and keeps only endpoints that name a picture.
        if (endpoint.name == "endpoint" && !endpoint.get("image").empty() &&
            readInt(endpoint.get("direction"), direction)) {
            sides.insert(static_cast<int>(((direction % kSides) + kSides) % kSides));
        }
    }
    std::string missing;
    for (int side = 0; side < kSides; ++side) {
        if (!sides.count(side)) {
            missing += (missing.empty() ? "" : ", ") + std::to_string(side);
        }
    }
    if (!missing.empty()) {
        report(imageClass.line,
               "the path image class \"" + imageClass.get("name") + "\" has no endpoint picture for side " + missing);
    }
}

void checkMeterTiers(const XmlOutline& outline, size_t index, const RuleReport& report) {
    const XmlElement& meter = outline.elements[index];
    int number = 0;
    for (const size_t child : childrenOf(outline, index)) {
        const XmlElement& tier = outline.elements[child];
        if (tier.name != "tier") {
            continue;
        }
        ++number;
        if (tier.get("spawnclass").empty()) {
            report(tier.line, "tier " + std::to_string(number) + " of the path-length meter \"" + meter.get("name") +
                                  "\" names no \"spawnclass\" for the endpoints it spawns");
        }
    }
}

// The children named childName of the element at index must carry a value that rises strictly from one to the next.
void checkRising(const XmlOutline& outline, size_t index, const std::string& childName, const std::string& nameKey,
                 const std::string& valueKey, const std::string& what, const RuleReport& report) {
    bool havePrevious = false;
    long long previous = 0;
    std::string previousName;
    for (const size_t child : childrenOf(outline, index)) {
        const XmlElement& rank = outline.elements[child];
        long long value = 0;
        if (rank.name != childName || !readInt(rank.get(valueKey), value)) {
            continue;
        }
        if (havePrevious && value <= previous) {
            report(rank.line, "the " + what + " of \"" + rank.get(nameKey) + "\" (" + std::to_string(value) +
                                  ") does not rise above that of \"" + previousName + "\" (" +
                                  std::to_string(previous) + ") as the thresholds must from rank to rank");
        }
        havePrevious = true;
        previous = value;
        previousName = rank.get(nameKey);
    }
}

void checkQuote(const XmlElement& element, const RuleReport& report) {
    if (element.name == "quote" && element.get("string").find_first_not_of(" \t") == std::string::npos) {
        report(element.line, "a character quote with no text in \"string\"");
    } else if (element.attributes.count("quotestrid") &&
               element.get("quotestrid").find_first_not_of(" \t") == std::string::npos) {
        report(element.line, "\"quotestrid\" is empty: the character would say nothing");
    }
}

} // namespace

void checkContentRules(const XmlOutline& outline, const RuleReport& report) {
    for (size_t i = 0; i < outline.elements.size(); ++i) {
        const XmlElement& element = outline.elements[i];
        if (element.name == "pathimageclass") {
            checkEndpointSides(outline, i, report);
        } else if (element.name == "pathlengthmeterclass") {
            checkMeterTiers(outline, i, report);
        } else if (element.name == "timedbuildingcosts" || element.name == "untimedbuildingcosts") {
            checkRising(outline, i, "rank", "buildrank", "cost", "building cost", report);
        } else if (element.name == "tier") {
            checkRising(outline, i, "rank", "name", "worldpoints", "world points", report);
        }
        checkQuote(element, report);
    }
}

} // namespace contentlint
