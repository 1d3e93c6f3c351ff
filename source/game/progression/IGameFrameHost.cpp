// The one global pointer to the running game's view of the application.
#include "game/progression/IGameFrameHost.h"

namespace {

// Main thread only, as the game.
IGameFrameHost* s_host = nullptr;

} // namespace

IGameFrameHost* IGameFrameHost::getInstance() {
    return s_host;
}

void IGameFrameHost::setInstance(IGameFrameHost* host) {
    s_host = host;
}
