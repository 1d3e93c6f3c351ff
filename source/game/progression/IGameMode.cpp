// The one global instance of the current game mode.
#include "game/progression/IGameMode.h"

#include "data/classes/ApplicationClasses.h"

namespace {

IGameMode* s_instance = nullptr;

} // namespace

IGameMode* IGameMode::getInstance() {
    return s_instance;
}

void IGameMode::setInstance(IGameMode* mode) {
    s_instance = mode;
}

bool IGameMode::isTimedMode() {
    GameModeClass* const modeClass = s_instance ? s_instance->getGameModeClass() : nullptr;
    return modeClass && modeClass->timedMode;
}
