// The global application object behind IVelmarisApp.
#include "tools/IVelmarisApp.h"

#include <atomic>

namespace {
std::atomic<IVelmarisApp*> gApp{nullptr};
}

IVelmarisApp* IVelmarisApp::getInstance() {
    return gApp.load();
}

void IVelmarisApp::setInstance(IVelmarisApp* app) {
    gApp = app;
}
