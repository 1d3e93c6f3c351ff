// The global application object behind IVelmarisApp.
#include "tools/IVelmarisApp.h"

#include <atomic>

namespace {
// The pointer is atomic so that getInstance and setInstance on different threads do not race.
std::atomic<IVelmarisApp*> gApp{nullptr};
}

IVelmarisApp* IVelmarisApp::getInstance() {
    return gApp.load();
}

void IVelmarisApp::setInstance(IVelmarisApp* app) {
    gApp = app;
}

void playAppSound(const std::string& name, float pitch) {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    if (app && !name.empty()) {
        // The volume factor is always 1.0, and the result of playSound is dropped.
        app->playSound(name, 1.0f, pitch);
    }
}
