// The one global instance of the application's services for the game objects.
#include "game/IGameAppServices.h"

#include <atomic>

namespace {

std::atomic<IGameAppServices*> s_appServices{nullptr};

} // namespace

IGameAppServices* IGameAppServices::getInstance() {
    return s_appServices.load();
}

void IGameAppServices::setInstance(IGameAppServices* services) {
    s_appServices.store(services);
}
