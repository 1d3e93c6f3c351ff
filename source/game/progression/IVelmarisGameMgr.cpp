// The one global pointer to the running game's manager.
#include "game/progression/IVelmarisGameMgr.h"

namespace {

// Set and read on the main thread only: the game runs there.
IVelmarisGameMgr* s_gameMgr = nullptr;

} // namespace

IVelmarisGameMgr* IVelmarisGameMgr::getInstance() {
    return s_gameMgr;
}

void IVelmarisGameMgr::setInstance(IVelmarisGameMgr* manager) {
    s_gameMgr = manager;
}
