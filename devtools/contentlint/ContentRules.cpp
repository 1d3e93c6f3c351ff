// ContentRules: rules of the game's content checked on one file's elements and their direct children.
#include "devtools/contentlint/ContentRules.h"

#include "data/classes/BoardClasses.h"
#include "devtools/contentlint/ContentLint.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <map>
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

// A board's pots by column, each with its row, whether it stays empty and whether it refills the pots below it.
struct BoardPot {
    long long row = 0;
    bool staysEmpty = false;
    bool refills = false;
    int line = 0;
};

// Every column of a board is topped by a refill pot (it stays empty and names a "spawningpoolid"), and a pot that
// stays empty above other pots of its column (a rock) refills them too: otherwise an emptied pot below it is never
// filled again and the board never settles. Pots written with a "pos" are checked, side pots aside; spans are left to
// the game.
void checkRefillRoads(const XmlOutline& outline, size_t index, const RuleReport& report) {
    const XmlElement& board = outline.elements[index];
    std::map<long long, std::vector<BoardPot>> columns;
    for (size_t i = index + 1; i < outline.elements.size() && outline.elements[i].depth > board.depth; ++i) {
        const XmlElement& pot = outline.elements[i];
        const std::string pos = pot.get("pos");
        const size_t comma = pos.find(',');
        long long column = 0;
        BoardPot entry;
        if (pot.name != "pot" || comma == std::string::npos || !readInt(pos.substr(0, comma), column) ||
            !readInt(pos.substr(comma + 1), entry.row)) {
            continue;
        }
        // A side pot makes its own cell, which never falls: it neither needs a refill nor stands in one's way.
        if (isTrue(pot.get("sidepot")) || !pot.get("sidepotpathid").empty()) {
            continue;
        }
        entry.staysEmpty = isTrue(pot.get("stayempty"));
        entry.refills = entry.staysEmpty && !pot.get("spawningpoolid").empty();
        entry.line = pot.line;
        columns[column].push_back(entry);
    }
    const std::string owner = board.get("name").empty() ? "the board" : "the board \"" + board.get("name") + "\"";
    for (const auto& [column, pots] : columns) {
        const BoardPot* top = &pots.front();
        for (const BoardPot& pot : pots) {
            top = pot.row > top->row ? &pot : top;
        }
        if (!top->refills) {
            report(top->line, owner + " has no refill road in column " + std::to_string(column) +
                                  ": its top pot (row " + std::to_string(top->row) +
                                  ") must stay empty and name a \"spawningpoolid\"");
        }
        for (const BoardPot& pot : pots) {
            const bool above = &pot != top && pot.staysEmpty && !pot.refills;
            bool potsBelow = false;
            for (const BoardPot& other : pots) {
                potsBelow = potsBelow || other.row < pot.row;
            }
            if (above && potsBelow) {
                report(pot.line, "the pot at " + std::to_string(column) + "," + std::to_string(pot.row) + " of " +
                                     owner +
                                     " stays empty and names no \"spawningpoolid\": the pots below it are "
                                     "never refilled");
            }
        }
    }
}

// A place written as a number beyond those a board has (-1e999, say) is read by the game only up to its exponent or
// fraction, as another place altogether (-1), and the fault the loader then finds (a layout spread too far) is blamed
// on a later pot: the entry holding the number is named here.
void checkPlaces(const XmlOutline& outline, size_t index, const RuleReport& report) {
    const XmlElement& board = outline.elements[index];
    constexpr double kFar = GameboardClass::kFarthestPlace;
    for (size_t i = index + 1; i < outline.elements.size() && outline.elements[i].depth > board.depth; ++i) {
        const XmlElement& entry = outline.elements[i];
        if ((entry.name != "pot" && entry.name != "vspan") || !entry.attributes.count("pos")) {
            continue;
        }
        const std::string pos = entry.get("pos");
        for (size_t start = 0; start <= pos.size();) {
            const size_t comma = std::min(pos.find(',', start), pos.size());
            const std::string written = pos.substr(start, comma - start);
            start = comma + 1;
            const size_t first = written.find_first_not_of(" \t");
            long long whole = 0;
            if (first == std::string::npos || readInt(written, whole)) {
                continue;
            }
            const size_t end = written.find_last_not_of(" \t") + 1;
            double value = 0.0;
            const char* const from = written.data() + first + (written[first] == '+' ? 1 : 0);
            const auto read = std::from_chars(from, written.data() + end, value);
            const bool number = read.ptr == written.data() + end &&
                                (read.ec == std::errc::result_out_of_range || read.ec == std::errc());
            if (number && (read.ec == std::errc::result_out_of_range || std::fabs(value) > kFar)) {
                report(entry.line, "the " + entry.name + " at pos \"" + pos + "\" lies out of range: " +
                                       written.substr(first, end - first) + " is beyond the places a board has (-" +
                                       std::to_string(GameboardClass::kFarthestPlace) + ".." +
                                       std::to_string(GameboardClass::kFarthestPlace) +
                                       "), and the game reads only the whole number it starts with");
            }
        }
    }
}

// A kraken pulls coins in with an acceleration and no damping at all lets them overshoot and circle it.
void checkKraken(const XmlElement& cellClass, const RuleReport& report) {
    if (cellClass.get("type") != "kraken" || !cellClass.get("baseclass").empty()) {
        return;
    }
    const std::string damping = cellClass.get("velocitydampmult");
    if (damping.find_first_not_of(" \t0.") == std::string::npos) {
        report(cellClass.line, "warning: the kraken class \"" + cellClass.get("name") +
                                   "\" sets no \"velocitydampmult\": its coins would circle it instead of landing");
    }
}

// A glob joins no sides, yet its path layer still draws the shape the cell was made with: a track that leads nowhere.
void checkGlob(const XmlElement& cellClass, const RuleReport& report) {
    const std::string type = cellClass.get("type");
    if ((type != "acidglob" && type != "starglob") || !cellClass.get("baseclass").empty()) {
        return;
    }
    if (isTrue(cellClass.get("pathvisible")) || cellClass.get("pathvisible").empty()) {
        report(cellClass.line, "warning: the glob class \"" + cellClass.get("name") +
                                   "\" shows its path layer: set \"pathvisible\" false, a glob joins no sides");
    }
}

// An energizer takes the class it spreads back off every segment it reached before each new pass, its own segment
// included, and never puts a class back on its own arms unless the name holds "preview" or "sparkle". When the class
// it spreads is the class of its own arms, the first pass leaves the energy cell without an arm. Names compare as
// the endpoints compare their layers: exactly. A path class inherits the attributes of a base in the same file.
void checkEnergizerArms(const XmlOutline& outline, const RuleReport& report) {
    std::map<std::string, const XmlElement*> pathClasses;
    for (const XmlElement& element : outline.elements) {
        if (element.name == "pathclass") {
            pathClasses[lower(element.get("name"))] = &element;
        }
    }
    // The attribute through the chain of base classes; a chain longer than the file is a loop the loader reports.
    const auto resolve = [&](const XmlElement& start, const std::string& key, const std::string& fallback) {
        const XmlElement* element = &start;
        for (size_t depth = 0; element && depth <= pathClasses.size(); ++depth) {
            if (element->attributes.count(key)) {
                return element->get(key);
            }
            const auto base = pathClasses.find(lower(element->get("baseclass")));
            element = base == pathClasses.end() ? nullptr : base->second;
        }
        return fallback;
    };
    for (const XmlElement& element : outline.elements) {
        if (element.name != "pathclass") {
            continue;
        }
        const std::string own = resolve(element, "pathimageclass", "");
        const std::string spread = resolve(element, "energizingpathimageclass", "preview");
        if (resolve(element, "type", "") != "energizer" || own.empty() || own != spread ||
            spread.find("preview") != std::string::npos || spread.find("sparkle") != std::string::npos) {
            continue;
        }
        report(element.line, "the energizer path class \"" + element.get("name") + "\" spreads its own arm class \"" +
                                 own +
                                 "\", which every energy pass takes back off the energizer too: it strips its "
                                 "own arms. Give its arms a class of their own that is \"compatiblewith\" \"" +
                                 own + "\"");
    }
}

} // namespace

bool isTrue(const std::string& text) {
    return text == "true" || text == "1" || text == "yes";
}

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
        } else if (element.name == "board") {
            checkRefillRoads(outline, i, report);
            checkPlaces(outline, i, report);
        } else if (element.name == "cellclass") {
            checkKraken(element, report);
            checkGlob(element, report);
        }
        checkQuote(element, report);
    }
    checkEnergizerArms(outline, report);
}

} // namespace contentlint
