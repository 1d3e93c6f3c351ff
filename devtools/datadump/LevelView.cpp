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
#include <climits>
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

std::string drawBoardMap(const GameboardClass& board) {
    const auto places = board.placePots();
    std::string out = "board " + board.name + ": pot size " + std::to_string(board.potSize.x) + "x" +
                      std::to_string(board.potSize.y) + ", offset " + std::to_string(board.offset.x) + "," +
                      std::to_string(board.offset.y) + ", " + std::to_string(places.size()) + " places\n";
    out += "legend: N normal pot, P spawning pot, S side pot, D dead pot, . no pot; odd columns half a pot lower\n";
    if (places.empty()) {
        return out;
    }
    int minColumn = INT_MAX, maxColumn = INT_MIN, minRow = INT_MAX, maxRow = INT_MIN;
    for (const auto& [place, pot] : places) {
        minColumn = std::min(minColumn, place.first);
        maxColumn = std::max(maxColumn, place.first);
        minRow = std::min(minRow, place.second);
        maxRow = std::max(maxRow, place.second);
    }
    out += "columns " + std::to_string(minColumn) + " to " + std::to_string(maxColumn) + ", rows " +
           std::to_string(minRow) + " to " + std::to_string(maxRow) + " (row numbers grow upward)\n";
    if (maxColumn - minColumn >= kMaxMapSpan || maxRow - minRow >= kMaxMapSpan) {
        for (const auto& [place, pot] : places) {
            out += "  " + std::to_string(place.first) + "," + std::to_string(place.second) + " " + potCharacter(*pot) +
                   "\n";
        }
        return out;
    }
    // Half-row lines from the top: row r of column c stands on line 2 * (maxRow - r) + (c odd).
    const int width = maxColumn - minColumn + 1;
    std::vector<std::string> lines(static_cast<size_t>(2 * (maxRow - minRow) + 2), std::string(2 * width, ' '));
    for (const auto& [place, pot] : places) {
        const int line = 2 * (maxRow - place.second) + (place.first % 2 != 0 ? 1 : 0);
        lines[static_cast<size_t>(line)][static_cast<size_t>(2 * (place.first - minColumn))] = potCharacter(*pot);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string& text = lines[i];
        text.erase(text.find_last_not_of(' ') + 1);
        const std::string label = i % 2 == 0 ? std::to_string(maxRow - static_cast<int>(i / 2)) : "";
        out += std::string(5 - std::min<size_t>(label.size(), 5), ' ') + label + " |" + text + "\n";
    }
    return out;
}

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
