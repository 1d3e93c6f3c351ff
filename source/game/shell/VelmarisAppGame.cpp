// The application as the running game's host: the camera's regions, the title menu, the high-score tables and the
// quit, and the game mode it holds from the title's start until the slide back to the title has ended.
#include "data/DataAccess.h"
#include "engine/Engine.h"
#include "game/level/IGameLevel.h"
#include "game/progression/GameMode.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/progression/VelmarisMap.h"
#include "game/shell/VelmarisApp.h"
#include "game/shell/VelmarisOptionScreen.h"
#include "game/shell/VelmarisUserData.h"
#include "tools/GenericScreen.h"
#include "tools/HighScoreScreen.h"
#include "tools/MenuStack.h"
#include "tools/VelmarisScene.h"

namespace {

VelmarisGameMgr* runningGame() {
    return dynamic_cast<VelmarisGameMgr*>(IVelmarisGameMgr::getInstance());
}

} // namespace

void VelmarisApp::slideToRegion(float time, const std::string& region) {
    if (m_scene) {
        m_scene->slideToRegion(time, region);
    }
}

float VelmarisApp::getRegionDistance(const std::string& region) {
    return m_scene ? m_scene->getRegionDistance(region) : 1.0f;
}

std::string VelmarisApp::getTargetRegion() {
    if (!m_scene) {
        return std::string();
    }
    return m_scene->isSliding() ? m_scene->getTargetRegion() : m_scene->getCurrentRegion();
}

void VelmarisApp::finishRegionSlide() {
    if (m_scene) {
        m_scene->finishRegionSlide();
    }
}

bool VelmarisApp::isHighScore(int score, bool timed) {
    HighScoreScreen* const table = timed ? m_timedHighScores.get() : m_untimedHighScores.get();
    return table && table->isHighScore(score);
}

std::string VelmarisApp::getCurrentUserName() {
    return ::getCurrentUserName();
}

void VelmarisApp::quit(int exitCode) {
    if (m_engine) {
        m_engine->quit(exitCode);
    }
}

void VelmarisApp::removeTitleMenu() {
    popScreen(m_mainMenu.get());
}

bool VelmarisApp::startGameMode(bool heroMode) {
    releaseGameMode();
    m_lastGameWasStory = !heroMode;
    m_quitRequested = false;
    m_gameMode = heroMode ? restoreInstance<GameMode, GameModeClass>("heromode", "hero", DataAccess::kUserRoot)
                          : restoreInstance<GameMode, GameModeClass>("storymode", "story", DataAccess::kUserRoot);
    if (!m_gameMode) {
        return false;
    }
    m_gameMode->start();
    setState(&playState);
    return true;
}

void VelmarisApp::releaseGameMode() {
    // The mode goes with its game, its chapter and its level.
    m_gameMode = nullptr;
}

void VelmarisApp::onLandScreenPopped(GenericScreen* screen) {
    if (VelmarisGameMgr* const game = runningGame()) {
        game->onModalScreenClosed(screen);
    }
}

// The chapter-select map belongs to the mode, not to a game, so no game moves it on: its fades, its figure and its
// keypoints run here every frame, also while it waits unseen.
void VelmarisApp::PlayState::update(float dt) {
    GameMode* const mode = owner->getGameMode();
    if (!mode) {
        return;
    }
    if (VelmarisMap* const map = mode->getChapterSelectMap()) {
        map->update(dt);
    }
    mode->update(dt);
}

bool VelmarisApp::unlockHeroMode() {
    if (!m_userData || m_userData->heroModeUnlocked) {
        return false;
    }
    m_userData->heroModeUnlocked = true;
    m_userData->persist();
    return true;
}

float VelmarisApp::getGameTimeDivisor() {
    const VelmarisGameMgr* const game = runningGame();
    return game ? game->timeDivisor : 1.0f;
}

bool VelmarisApp::showOptionsScreen() {
    if (!m_gameMode || !m_optionScreen) {
        return false;
    }
    m_optionScreen->refresh();
    m_optionScreen->updateFullScreenControls();
    return pushScreen(m_optionScreen.get(), true, false, true);
}

// ---- The game objects' services that belong to the running game ----------------------------------------------

bool VelmarisApp::GameServices::triggerTooltipsFor(const std::string& tooltips, ITooltipFocus* focus) {
    VelmarisGameMgr* const game = runningGame();
    return game && game->triggerTooltipsFor(tooltips, focus);
}

bool VelmarisApp::GameServices::isGamePaused() {
    VelmarisGameMgr* const game = runningGame();
    return game && game->isPaused();
}

std::string VelmarisApp::GameServices::getNextDebugCellClass(int& index) {
    VelmarisGameMgr* const game = runningGame();
    return game ? game->getNextDebugCellClass(index) : std::string();
}

void VelmarisApp::GameServices::addStats(const std::string& stat, float value) {
    if (VelmarisGameMgr* const game = runningGame()) {
        game->addStats(stat, value);
    }
}

INormalGameLevel* VelmarisApp::GameServices::getCurrentLevel() {
    VelmarisGameMgr* const game = runningGame();
    IGameLevel* const level = game ? game->getCurrentLevel() : nullptr;
    return level ? level->asNormalLevel() : nullptr;
}
