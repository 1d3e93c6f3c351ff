// GenericApplication: the global application pointer, the start of the sound system and its switches.
#include "tools/GenericApplication.h"

#include "engine/Engine.h"
#include "simplesound/SimpleSound.h"
#include "tools/HighScoreScreen.h"
#include "tools/MouseCursorMgr.h"
#include "tools/VelmarisScene.h"
#include "tools/VelmarisSound.h"

GenericApplication* gGenericApp = nullptr;

namespace {

void setGroupVolume(unsigned group, bool enabled) {
    if (simplesound::SimpleSound* sound = simplesound::SimpleSound::instance()) {
        sound->setGroupVolume(group, enabled ? 1.0f : 0.0f);
    }
}

} // namespace

GenericApplication::GenericApplication() {
    gGenericApp = this;
    // The application's start is the presentation layer's start: what its data classes make must be
    // known before the first data set loads.
    VelmarisSound::registerFactory();
    MouseCursorMgr::registerFactory();
    HighScoreScreen::registerFactory();
    VelmarisScene::registerFactory();
}

GenericApplication::~GenericApplication() {
    if (gGenericApp == this) {
        gGenericApp = nullptr;
    }
}

void GenericApplication::setSoundEnabled(bool enabled) {
    setGroupVolume(kSoundGroup, enabled);
}

void GenericApplication::setMusicEnabled(bool enabled) {
    setGroupVolume(kMusicGroup, enabled);
}

void GenericApplication::initSound() {
    engine::Engine* const engine = engine::gEngine;
    handOver(simplesounddx::SimpleSoundDX::create(engine ? engine->getWindowHandle() : nullptr));
}

void GenericApplication::initSound(const simplesounddx::SimpleSoundDX::DeviceFactory& openDevice) {
    engine::Engine* const engine = engine::gEngine;
    handOver(simplesounddx::SimpleSoundDX::create(engine ? engine->getWindowHandle() : nullptr, openDevice));
}

void GenericApplication::handOver(simplesound::SimpleSound* sound) {
    m_soundStarted = m_musicStarted = sound != nullptr;
    if (engine::Engine* const engine = engine::gEngine) {
        engine->setSound(sound);
        engine->logPrintf(sound ? "Sound Engine initialized.\n" : "Sound Engine failed to initialize.\n");
    }
}
