// The hex map of a board and the seeded draws of a pool, for datadump.
#include "devtools/datadump/LevelView.h"

#include "data/DataSet.h"
#include "data/ParamSequenceClass.h"
#include "data/RecordDump.h"
#include "data/classes/BoardClasses.h"
#include "data/classes/LevelClasses.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Text.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace datadump {

namespace {

// A map wider or taller than this is listed place by place instead.
constexpr int kMaxMapSpan = 120;

char potCharacter(const PotClass& pot) {
    switch (pot.getKind()) {
    case PotClass::Kind::Side:
        return 'S';
    case PotClass::Kind::Normal:
        return pot.spawningPool.empty() ? 'N' : 'P';
    case PotClass::Kind::Dead:
        return 'D';
    case PotClass::Kind::Hole:
        break;
    }
    return '.';
}

// The item under key in set or in the private sets of its items (chapters hold their levels).
IBaseDataItem* findNested(DataSet& set, const std::string& key) {
    if (IBaseDataItem* const found = set.findItem(key)) {
        return found;
    }
    for (const auto& [itemKey, item] : set.getEntries()) {
        if (DataSet* const inner = privateDataSetOf(item.get())) {
            if (IBaseDataItem* const found = findNested(*inner, key)) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace

// Writes the header line first and always. A grid with no columns or rows stops after the legend,
// before the bounds line and before any line index is worked out. Past kMaxMapSpan in either
// direction it lists pots place by place. Otherwise it draws the half-row text map.
std::string drawBoardMap(const GameboardClass& board) {
    // The grid the game's board builds, from the same reading of the layout.
    const BoardGrid grid = board.readGrid();
    std::string out = "board " + board.name + ": pot size " + std::to_string(board.potSize.x) + "x" +
                      std::to_string(board.potSize.y) + ", offset " + std::to_string(board.offset.x) + "," +
                      std::to_string(board.offset.y) + ", " + std::to_string(grid.pots.size()) + " places\n";
    out += "legend: N normal pot, P spawning pot, S side pot, D dead pot, . no pot; odd columns half a pot lower\n";
    // This check is also what keeps the line count and line width below from being zero or
    // negative.
    if (grid.columns() <= 0 || grid.rows() <= 0) {
        return out;
    }
    out += "columns " + std::to_string(grid.lowColumn) + " to " + std::to_string(grid.highColumn) + ", rows " +
           std::to_string(grid.lowRow) + " to " + std::to_string(grid.highRow) + " (row numbers grow upward)\n";
    // An ordered map keyed by (column, row), so the place-by-place listing runs column first, then
    // row. If grid.pots names a place twice, the later pot wins.
    std::map<std::pair<int, int>, const PotClass*> places;
    for (const BoardGrid::Place& place : grid.pots) {
        places[{place.column, place.row}] = place.pot;
    }
    // Only places that hold a pot are listed here, each as "  column,row letter"; the empty places
    // the map would show as "." are left out.
    if (grid.columns() > kMaxMapSpan || grid.rows() > kMaxMapSpan) {
        for (const auto& [place, pot] : places) {
            out += "  " + std::to_string(place.first) + "," + std::to_string(place.second) + " " + potCharacter(*pot) +
                   "\n";
        }
        return out;
    }
    // Half-row lines from the top: row r of column c stands on line 2 * (highRow - r) + (c odd).
    const auto width = static_cast<size_t>(grid.columns());
    std::vector<std::string> lines(static_cast<size_t>(2 * grid.rows()), std::string(2 * width, ' '));
    // Every place of the grid shows, those the game leaves without a pot as ".".
    for (int64_t column = grid.lowColumn; column <= grid.highColumn; ++column) {
        for (int64_t row = grid.lowRow; row <= grid.highRow; ++row) {
            // Negative odd columns still count as odd: in C++, -3 % 2 is -1, which is not 0, so
            // they too drop half a row.
            const int64_t line = 2 * (grid.highRow - row) + (column % 2 != 0 ? 1 : 0);
            lines[static_cast<size_t>(line)][static_cast<size_t>(2 * (column - grid.lowColumn))] = '.';
        }
    }
    // This second pass overwrites the "." laid down above wherever a pot stands.
    for (const auto& [place, pot] : places) {
        const int64_t line = 2 * (grid.highRow - place.second) + (place.first % 2 != 0 ? 1 : 0);
        lines[static_cast<size_t>(line)][static_cast<size_t>(2 * (place.first - grid.lowColumn))] = potCharacter(*pot);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string& text = lines[i];
        // If a line holds only blanks, find_last_not_of returns npos, npos + 1 wraps to 0, and the
        // whole line is erased.
        text.erase(text.find_last_not_of(' ') + 1);
        const std::string label = i % 2 == 0 ? std::to_string(grid.highRow - static_cast<int64_t>(i / 2)) : "";
        // Labels are right-aligned in five characters. A longer label is printed whole with no
        // padding, because the min keeps the padding count from going negative.
        out += std::string(5 - std::min<size_t>(label.size(), 5), ' ') + label + " |" + text + "\n";
    }
    return out;
}

// The level key is lowercased and searched through nested sets, so a level inside a chapter is
// found. The board key uses boardId exactly as stored and is searched only in the level's own
// private set and then at the top of set. On failure, out holds the error text and the function
// returns false.
bool drawLevelMap(DataSet& set, const std::string& levelName, std::string& out) {
    const std::string key = "gamelevelclass / " + engine::toLowerCopy(levelName);
    auto* const level = dynamic_cast<GameLevelClass*>(findNested(set, key));
    if (!level) {
        out = "datadump: no level \"" + levelName + "\"\n";
        return false;
    }
    const std::string boardKey = "gameboardclass / " + level->boardId;
    IBaseDataItem* found = level->privateDataSet ? level->privateDataSet->findItem(boardKey) : nullptr;
    if (!found) {
        found = set.findItem(boardKey);
    }
    auto* const board = dynamic_cast<GameboardClass*>(found);
    if (!board) {
        out = "datadump: level \"" + levelName + "\" has no board \"" + level->boardId + "\"\n";
        return false;
    }
    out = "level " + level->name + "\n" + drawBoardMap(*board);
    return true;
}

// Lines are numbered from 1. A null draw prints "(nothing)"; otherwise each key=value pair of the
// params is printed in their iteration order. A count of zero or less gives an empty string.
std::string drawPool(ParamSequenceClass& pool, uint32_t seed, int count) {
    engine::srand(seed);
    const engine::Ref<ParamSequenceInstanceBase> instance(new ParamSequenceInstanceBase(&pool));
    std::string out;
    for (int i = 1; i <= count; ++i) {
        out += std::to_string(i) + ":";
        const engine::Params* const params = instance->draw();
        if (!params) {
            out += " (nothing)";
        } else {
            for (const auto& [key, value] : *params) {
                out += " " + key + "=" + value;
            }
        }
        out += "\n";
    }
    return out;
}

// The lowercased name is tried as a cell spawning pool first, then as a path-id pool, so a
// spawning pool wins if both exist. Only the top level of set is searched. The listing always
// holds 20 draws.
bool drawNamedPool(DataSet& set, const std::string& poolName, uint32_t seed, std::string& out) {
    const std::string name = engine::toLowerCopy(poolName);
    IBaseDataItem* found = set.findItem("cellspawningpoolclass / " + name);
    if (!found) {
        found = set.findItem("pathidpoolclass / " + name);
    }
    auto* const pool = dynamic_cast<ParamSequenceClass*>(found);
    if (!pool) {
        out = "datadump: no pool \"" + poolName + "\"\n";
        return false;
    }
    out = "pool " + pool->name + ", seed " + std::to_string(seed) + ", first 20 draws\n" + drawPool(*pool, seed, 20);
    return true;
}

} // namespace datadump
