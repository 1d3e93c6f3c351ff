// The one global instance of the application's services for the game objects.
#include "game/IGameAppServices.h"

#include <atomic>

namespace {

std::atomic<IGameAppServices*> s_instance{nullptr};

} // namespace

IGameAppServices* IGameAppServices::getInstance() {
    return s_instance.load();
}

void IGameAppServices::setInstance(IGameAppServices* services) {
    s_instance.store(services);
}
