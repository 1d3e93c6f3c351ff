// PathIDPool: drawing a shape and turning it.
#include "game/board/PathIDPool.h"

#include "data/PrintLog.h"
#include "engine/Params.h"

PathIDPool::PathIDPool(PathIDPoolClass* poolClass) : ParamSequenceInstance<PathIDPoolClass>(poolClass) {}

PathIDPool::~PathIDPool() = default;

PathId PathIDPool::nextPathId() {
    // Starts from the shape "0", which every early return gives; a drawn entry with a non-empty
    // "pathid" replaces it with that shape turned by the entry's rotation.
    PathId result("0");
    if (getSequence()->getEntries().empty()) {
        // The flag keeps an empty pool from logging on every call; nothing resets it.
        if (!m_emptyLogged) {
            m_emptyLogged = true;
            printLog("PATH ID POOL \"%s\" HAS NO ENTRIES; IT GIVES \"0\"\n", getDataClass()->name.c_str());
        }
        return result;
    }
    const engine::Params* const params = draw();
    const std::string digits = params ? params->getString("pathid", "") : std::string();
    if (digits.empty()) {
        return result;
    }
    const std::string rotation = params->getString("rotation", "");
    // The string "__rand" picks a random side; any other value is read as a side index, 0 when the
    // entry has none.
    const Direction turn =
        rotation == "__rand" ? randomDirection() : Direction::fromIndex(params->getInt("rotation", 0));
    result = PathId(digits);
    result.rotate(turn);
    return result;
}
