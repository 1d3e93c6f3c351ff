// The one global shell application.
#include "game/shell/IShellApp.h"

#include <atomic>

namespace {
// Atomic, so getInstance on another thread reads either null or a whole stored pointer.
std::atomic<IShellApp*> gShellApp{nullptr};
}

IShellApp* IShellApp::getInstance() {
    return gShellApp.load();
}

void IShellApp::setInstance(IShellApp* app) {
    gShellApp = app;
}
