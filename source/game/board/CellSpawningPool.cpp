// CellSpawningPool: peeks, draws with retries, and spawning through the level.
#include "game/board/CellSpawningPool.h"

#include "engine/Params.h"
#include "engine/Text.h"
#include "game/level/INormalGameLevel.h"

namespace {

// Replaces tags with the comma-separated pieces of text, dropping empty pieces but keeping spaces:
// "a,,b," gives {"a", "b"}, and an empty text leaves tags empty.
void splitTags(const std::string& text, std::set<std::string>& tags) {
    tags.clear();
    size_t start = 0;
    // The <= lets the piece after the last comma be read; start then moves past the size and the
    // loop ends.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const size_t end = comma == std::string::npos ? text.size() : comma;
        if (end > start) {
            tags.insert(text.substr(start, end - start));
        }
        start = end + 1;
    }
}

} // namespace

CellSpawningPool::CellSpawningPool(CellSpawningPoolClass* poolClass)
    : ParamSequenceInstance<CellSpawningPoolClass>(poolClass) {}

CellSpawningPool::~CellSpawningPool() = default;

std::string CellSpawningPool::chooseEntry(std::set<std::string>& tags) {
    // Drawing and then restoring the position reads the entry without consuming it.
    const size_t cursor = getPosition();
    const engine::Params* const params = draw();
    setPosition(cursor);
    const std::string cellClass = params ? params->getString("cellclass", "") : std::string();
    if (cellClass.empty()) {
        return std::string();
    }
    // An entry without "spawntags" yields the single tag "__default".
    splitTags(params->getString("spawntags", "__default"), tags);
    return cellClass;
}

bool CellSpawningPool::drawEntry(std::string& cellClass, std::string& pathClass, std::string& pathId,
                                 std::set<std::string>& tags, bool levelCheck) {
    if (!m_level) {
        return false;
    }
    const CellSpawningPoolClass& poolClass = *getDataClass();
    if (poolClass.autoAdvanceOnLimited && poolClass.maxAdvance < 0) {
        return false;
    }
    // Example: maxAdvance 2 gives three draws; without autoAdvanceOnLimited there is exactly one.
    const int draws = poolClass.autoAdvanceOnLimited ? poolClass.maxAdvance + 1 : 1;
    std::string current;
    std::string currentPathClass;
    std::string currentPathId;
    std::set<std::string> accepted;
    for (int i = 0; i < draws; ++i) {
        const engine::Params* const params = draw();
        if (params) {
            // A draw without params keeps the previous class, and one with an empty class clears
            // it; the path class and id keep the values of the last entry that had a class.
            current = params->getString("cellclass", "");
            if (!current.empty()) {
                currentPathClass = params->getString("pathclass", "normal");
                currentPathId = params->getString("pathid", "default");
            }
        }
        // A draw is accepted when the level would return the same class, compared ignoring case;
        // without levelCheck the first draw is always accepted.
        const bool ok = !levelCheck ||
                        (!current.empty() &&
                         engine::toLowerCopy(m_level->chooseCellClass(current, false)) == engine::toLowerCopy(current));
        if (ok) {
            if (params) {
                splitTags(params->getString("spawntags", "__default"), accepted);
            }
            break;
        }
    }
    // On failure the output arguments are left untouched.
    if (current.empty()) {
        return false;
    }
    cellClass = current;
    pathClass = currentPathClass;
    pathId = currentPathId;
    tags = accepted;
    return true;
}

IGameCell* CellSpawningPool::spawnCell(std::set<std::string>& tags) {
    std::string cellClass;
    std::string pathClass;
    std::string pathId;
    if (!drawEntry(cellClass, pathClass, pathId, tags, true)) {
        return nullptr;
    }
    // drawEntry only succeeds with m_level set.
    return m_level->createCell(cellClass, pathClass, pathId, false);
}
