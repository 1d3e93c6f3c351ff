// The application's states: loading the initial data set behind the loading screen, the title, play, and the
// slide back to the title.
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/DataSetLoaderClass.h"
#include "engine/Engine.h"
#include "game/shell/VelmarisApp.h"
#include "tools/GenericScreen.h"
#include "tools/TextItem.h"
#include "tools/Transition.h"
#include "tools/VelmarisScene.h"

namespace {

void setJobText(GenericScreen& screen, const std::string& text) {
    if (TextItem* const job = screen.getTextItem("job", true)) {
        job->setString(text);
    }
}

// The next frame at once: its step of the loading follows this one's without the throttled wait between.
void wakeForNextFrame() {
    if (engine::gEngine) {
        engine::gEngine->wakeForFrame();
    }
}

} // namespace

void VelmarisApp::AppState::onCloseRequested() {
    owner->setQuitRequested(true);
}

void VelmarisApp::LoadingState::enter() {
    owner->setThrottleReason("loading", true);
    initializingShown = false;
    resumePending = false;
    engine::Engine* const engine = engine::gEngine;
    // The loading screen and the splash probe read the files beside the program, also with the archive.
    if (gArchiveInUse && engine) {
        engine->setLooseFiles(true);
    }
    loadingScreen = new GenericScreen(owner->getDataClass()->loadingScreenLayout, nullptr);
    if (engine && !engine->resourceExists("splash/distributor.png")) {
        if (engine::Component* const logo = loadingScreen->getComponent("3LogoGrp", true)) {
            logo->setOpacity(1.0f);
        }
        if (engine::Component* const logo = loadingScreen->getComponent("4LogoGrp", true)) {
            logo->setOpacity(0.0f);
        }
    }
    if (gArchiveInUse && engine) {
        engine->setLooseFiles(false);
    }
    loadingScreen->setTransitions(nullptr, new FadeTransition(1.0f));
    loadingScreen->setFlags(engine::kFlagRemoveWhenFinished);
    if (engine::Container* const layer = owner->getScene()->getLayer("skymenu")) {
        layer->addChild(loadingScreen.get());
    }
    loadingScreen->show();
    const std::string& setName = owner->getDataClass()->initialDataSet;
    loader = instantiate<ILoadingThread, DataSetLoaderClass>(setName, nullptr);
    if (!loader) {
        fatalErrorf("The data set \"%s\" has no loader.", setName.c_str());
    }
    loader->start(0);
}

void VelmarisApp::LoadingState::exit() {
    loader = nullptr;
    loadingScreen = nullptr;
    owner->setThrottleReason("loading", false);
}

void VelmarisApp::LoadingState::update(float) {
    if (!loader) {
        return;
    }
    if (const std::string error = loader->getError(); !error.empty()) {
        fatalErrorf("%s", error.c_str());
    }
    if (loader->isFinished()) {
        if (const std::string error = loader->getError(); !error.empty()) {
            fatalErrorf("%s", error.c_str());
        }
        if (!initializingShown) {
            setJobText(*loadingScreen, "Initializing Game");
            initializingShown = true;
            // Frames come ten a second while loading; the one that builds the screens need not wait for its
            // turn once this one has shown the text.
            wakeForNextFrame();
            return;
        }
        if (IVelmarisDataSet* const set = loader->takeDataSet()) {
            set->push();
        }
        loadingScreen->hide(false);
        owner->createScreens();
        return;
    }
    if (const std::string job = loader->getCurrentJobName(); !job.empty()) {
        setJobText(*loadingScreen, "Loading " + job);
    }
    if (engine::Component* const bar = loadingScreen->getComponent("loadbar", true)) {
        bar->setScale(loader->getProgress(), 1.0f);
    }
    if (loader->isWaiting()) {
        if (resumePending) {
            loader->resume();
            resumePending = false;
        } else {
            resumePending = true;
            wakeForNextFrame();
        }
    }
}

void VelmarisApp::LoadingState::onCloseRequested() {
    if (engine::gEngine) {
        engine::gEngine->quit(0);
    }
}

bool VelmarisApp::LoadingState::allowsUpdate() {
    return !loader || loader->allowsUpdate();
}

void VelmarisApp::LoadingState::onShutdown() {
    if (loader) {
        loader->stopAndWait();
    }
}

void VelmarisApp::TitleState::enter() {
    owner->updateHeroModeButtons();
    owner->setQuitRequested(false);
    // The dialog may be open from before; the queue drops it when it is on no stack.
    owner->popQuitConfirm();
    if (GenericScreen* const menu = owner->getMainMenu()) {
        if (!owner->isScreenShown(menu)) {
            owner->pushScreen(menu, true, false, true);
        }
    }
    owner->setMusic(owner->getDataClass()->titleMusic);
    owner->openHighScoresIfDue();
}

void VelmarisApp::TitleState::update(float dt) {
    owner->stepHeroModeLockedHint(dt);
}

void VelmarisApp::ResettingToTitleState::enter() {
    owner->updateWelcomeText();
    changeRegion("sky");
}

void VelmarisApp::ResettingToTitleState::onRegionChanged() {
    owner->releaseGameMode();
    owner->setState(&owner->titleState);
}
