// GemArms: where the gems of a board point, checked against the board's pots.
#include "devtools/contentlint/GemArms.h"

#include "devtools/contentlint/ContentLint.h"
#include "devtools/contentlint/ContentRules.h"

#include <charconv>
#include <cstddef>
#include <utility>

namespace contentlint {

namespace {

// A chain of base classes longer than this is a loop; the loader reports it.
constexpr int kMaxBaseDepth = 32;

// Succeeds only when the whole text is one integer, so a position part such as " 4", "4x" or an
// empty part fails and the pot is skipped by collect.
bool readInt(const std::string& text, int& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// The place next to (column, row) on a side, 0 up and clockwise; rows count upwards and odd columns sit half a
// row lower, as the board wires its pots.
std::pair<int, int> neighbourPlace(int column, int row, int side) {
    // Steps for the four slanted sides, applied to a base row that depends on the column's parity.
    // Sides 0 and 3 are handled just below, so their entries are never read. Callers pass only
    // sides 0 to 5, since resolve keeps only the digits '0' to '5'.
    static constexpr int kColumnStep[6] = {0, 1, 1, 0, -1, -1};
    static constexpr int kRowStep[6] = {1, 1, 0, 0, 0, 1};
    if (side == 0 || side == 3) {
        return {column, side == 0 ? row + 1 : row - 1};
    }
    // An odd column sits half a row lower, so its slanted neighbours are reached from one row
    // down. Side 1 from (2,5) gives (3,6); from (3,5) it gives (4,5).
    const int base = column % 2 != 0 ? row - 1 : row;
    return {column + kColumnStep[side], base + kRowStep[side]};
}

// Writes a place the way a pot's "pos" is written, for example "3,4".
std::string place(int column, int row) {
    return std::to_string(column) + "," + std::to_string(row);
}

} // namespace

// Walks the elements in document order. level holds the name of the enclosing gamelevel; any
// element at the gamelevel's depth or shallower ends that scope before being handled, so a sibling
// gamelevel replaces it.
void GemArmCheck::collect(const std::string& file, const XmlOutline& outline) {
    std::string level;
    int levelDepth = -1;
    for (size_t i = 0; i < outline.elements.size(); ++i) {
        const XmlElement& element = outline.elements[i];
        if (element.depth <= levelDepth) {
            level.clear();
            levelDepth = -1;
        }
        if (element.name == "gamelevel") {
            level = element.get("name");
            levelDepth = element.depth;
        } else if (element.name == "cellclass") {
            // Keys are lower case so that lookups from pots and base classes match regardless of
            // case. A class defined again, in this file or a later one, overwrites the fields of
            // the earlier entry.
            CellClass& cellClass = m_classes[lower(element.get("name"))];
            cellClass.type = element.get("type");
            cellClass.baseClass = lower(element.get("baseclass"));
            // Kept apart from sides so that an explicitpathid written as empty still counts as
            // given and stops resolve from taking sides from a base class.
            cellClass.hasSides = element.attributes.count("explicitpathid") != 0;
            cellClass.sides = element.get("explicitpathid");
        } else if (element.name == "tier" && !element.get("spawnclass").empty()) {
            m_spawnClasses.insert(lower(element.get("spawnclass")));
        } else if (element.name == "board") {
            Board board{file, "", {}};
            board.owner = !element.get("name").empty() ? "the board \"" + element.get("name") + "\""
                          : !level.empty()             ? "the board of \"" + level + "\""
                                                       : "the board";
            // Scans the board's descendants: every following element that is deeper than the
            // board. Pots nested at any depth under the board count.
            for (size_t j = i + 1; j < outline.elements.size() && outline.elements[j].depth > element.depth; ++j) {
                const XmlElement& potElement = outline.elements[j];
                const std::string pos = potElement.get("pos");
                const size_t comma = pos.find(',');
                Pot pot;
                // Anything that is not a pot, or has no comma, or has a part that is not a whole
                // integer, is ignored rather than reported.
                if (potElement.name != "pot" || comma == std::string::npos ||
                    !readInt(pos.substr(0, comma), pot.column) || !readInt(pos.substr(comma + 1), pot.row)) {
                    continue;
                }
                pot.staysEmpty = isTrue(potElement.get("stayempty"));
                pot.spawns = !potElement.get("spawntags").empty();
                // Lower-cased to match m_classes. A pot without initialcellclass resolves to
                // nothing, so it is neither a gem nor a glob.
                pot.cellClass = lower(potElement.get("initialcellclass"));
                pot.line = potElement.line;
                board.pots.push_back(pot);
            }
            m_boards.push_back(std::move(board));
        }
    }
}

// Follows the base chain from the named class. The nearest class with a non-empty type gives the
// type, and the nearest class with explicitpathid gives the sides. The walk stops at an unknown
// name, an empty base, or after kMaxBaseDepth steps, so a loop ends.
GemArmCheck::Resolved GemArmCheck::resolve(const std::string& className) const {
    Resolved resolved;
    bool haveSides = false;
    std::string sides;
    std::string name = className;
    for (int depth = 0; depth < kMaxBaseDepth && !name.empty(); ++depth) {
        const auto found = m_classes.find(name);
        if (found == m_classes.end()) {
            break;
        }
        const CellClass& cellClass = found->second;
        if (resolved.type.empty()) {
            resolved.type = cellClass.type;
        }
        if (!haveSides && cellClass.hasSides) {
            haveSides = true;
            sides = cellClass.sides;
        }
        name = cellClass.baseClass;
    }
    // Only energycell types get gem sides. Characters other than '0' to '5' are skipped and
    // repeats merge, so "0,3,3" yields {0,3}.
    for (const char c : resolved.type == "energycell" ? sides : std::string()) {
        if (c >= '0' && c <= '5') {
            resolved.gemSides.insert(c - '0');
        }
    }
    return resolved;
}

// Merges the sides of every spawn class, so each spawn pot is tested against any side a spawned
// gem might point. This assumes collect has already seen every file.
void GemArmCheck::check(const Report& report) const {
    std::set<int> spawnedSides;
    for (const std::string& spawnClass : m_spawnClasses) {
        const std::set<int> sides = resolve(spawnClass).gemSides;
        spawnedSides.insert(sides.begin(), sides.end());
    }
    for (const Board& board : m_boards) {
        checkBoard(board, spawnedSides, report);
    }
}

void GemArmCheck::checkBoard(const Board& board, const std::set<int>& spawnedSides, const Report& report) const {
    std::map<std::pair<int, int>, const Pot*> pots;
    std::map<std::pair<int, int>, std::set<int>> gems;
    // Pots whose cell never leaves: a glob joins no sides and stays on the board.
    std::set<std::pair<int, int>> globs;
    for (const Pot& pot : board.pots) {
        pots[{pot.column, pot.row}] = &pot;
        // Pots at the same position overwrite each other in pots, and the later one is kept.
        const Resolved cell = resolve(pot.cellClass);
        if (!cell.gemSides.empty()) {
            gems[{pot.column, pot.row}] = cell.gemSides;
        } else if (cell.type == "acidglob" || cell.type == "starglob") {
            globs.insert({pot.column, pot.row});
        }
    }
    // What an arm pointing at the place meets that no path can come through; empty when a path can.
    const auto deadEnd = [&](std::pair<int, int> target) -> std::string {
        const auto found = pots.find(target);
        if (found == pots.end()) {
            return "the board's edge";
        }
        if (globs.count(target)) {
            return "the glob at " + place(target.first, target.second);
        }
        return found->second->staysEmpty ? "the pot at " + place(target.first, target.second) + ", which stays empty"
                                         : "";
    };

    for (const auto& [at, sides] : gems) {
        // Always found, since every key of gems was also entered in pots.
        const Pot& pot = *pots.at(at);
        for (const int side : sides) {
            const auto target = neighbourPlace(at.first, at.second, side);
            std::string into = deadEnd(target);
            // Only a starting gem can block another gem. Two adjacent gems facing each other are
            // each reported once.
            if (into.empty() && gems.count(target)) {
                into = "the gem at " + place(target.first, target.second);
            }
            if (!into.empty()) {
                report(board.file, pot.line,
                       "the gem \"" + pot.cellClass + "\" at " + place(at.first, at.second) + " of " + board.owner +
                           " points side " + std::to_string(side) + " into " + into + ": no path can reach it there");
            }
        }
    }
    for (const Pot& pot : board.pots) {
        // A spawn pot that stays empty is skipped. If no spawn class has sides, spawnedSides is
        // empty and nothing here is reported.
        if (!pot.spawns || pot.staysEmpty) {
            continue;
        }
        for (const int side : spawnedSides) {
            const std::string into = deadEnd(neighbourPlace(pot.column, pot.row, side));
            if (!into.empty()) {
                report(board.file, pot.line,
                       "the spawn pot at " + place(pot.column, pot.row) + " of " + board.owner +
                           ": a gem spawned there points side " + std::to_string(side) + " into " + into);
            }
        }
    }
}

} // namespace contentlint
