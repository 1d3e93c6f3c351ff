// The sound shortcuts.
#include "game/progression/SoundShortcuts.h"

#include "tools/IVelmarisApp.h"

// Plays at neutral volume and pitch 1.
void playSound(const std::string& name) {
    playSoundEx(name, 1.0f, 1.0f);
}

void playSoundEx(const std::string& name, float volume, float pitch) {
    // With no application instance, the request is silently dropped.
    if (IVelmarisApp* app = IVelmarisApp::getInstance()) {
        app->playSound(name, volume, pitch);
    }
}
