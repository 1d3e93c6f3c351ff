// The game manager's side of the HUD: building it at game start and passing the level's, the cells' and the
// rewards' calls on to its instruments. Every call does nothing while the game has no HUD.
#include "data/DataAccess.h"
#include "data/ErrorSuppressionStack.h"
#include "engine/Container.h"
#include "game/hud/ClickFrenzyMeter.h"
#include "game/hud/CoinScale.h"
#include "game/hud/GameTimer.h"
#include "game/hud/JackpotChest.h"
#include "game/hud/MidasDude.h"
#include "game/hud/VelmarisHUD.h"
#include "game/progression/SoundShortcuts.h"
#include "game/progression/VelmarisGameMgr.h"
#include "tools/IVelmarisApp.h"
#include "tools/VelmarisScene.h"

void VelmarisGameMgr::buildHUD() {
    const std::string& name = getDataClass()->hudClass;
    if (name.empty()) {
        return;
    }
    {
        const ErrorSuppressionScope quiet;
        if (!::getDataClass<VelmarisHUDClass>(name)) {
            return;
        }
    }
    m_hud = instantiate<VelmarisHUD, VelmarisHUDClass>(name, nullptr);
    if (!m_hud) {
        return;
    }
    m_hud->attach();
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    VelmarisScene* const scene = app ? app->getScene() : nullptr;
    if (engine::Container* const layer = scene ? scene->getLayer("hud") : nullptr) {
        layer->addChild(m_hud->getComponent());
    }
    // The count's splat rises from the counter where the HUD stands in the scene, on the land: so the HUD is in its
    // layer first. Out of it, the counter's place is measured from the HUD's own corner, which in the scene's
    // coordinates lies in the sky.
    m_hud->setContinues(m_progress.continues);
}

ILevelHUD* VelmarisGameMgr::getLevelHUD() {
    return m_hud.get();
}

void VelmarisGameMgr::throwCoin(const std::string& animation, int value, const engine::Vector2<float>& position,
                                float startScale, const std::string& coinEffect) {
    if (m_hud && m_hud->getCoinScale()) {
        m_hud->getCoinScale()->throwCoin(animation, value, position, startScale, coinEffect);
    }
}

void VelmarisGameMgr::spitAcidOnCoins(const std::string& animation, const engine::Vector2<float>& from) {
    playSound("acidspit");
    if (m_hud && m_hud->getCoinScale()) {
        m_hud->getCoinScale()->throwAcidGlob(animation, from);
    }
}

void VelmarisGameMgr::addStar(float scale, float launchSpeed, const engine::Vector2<float>& position) {
    if (m_hud && m_hud->getClickFrenzyMeter()) {
        m_hud->getClickFrenzyMeter()->addStar(scale, launchSpeed, position);
    }
}

bool VelmarisGameMgr::removeFrenzyStar(const engine::Vector2<float>& position) {
    return m_hud && m_hud->getClickFrenzyMeter() && m_hud->getClickFrenzyMeter()->removeStar(position);
}

void VelmarisGameMgr::triggerMidasEvent(const std::string& name) {
    if (m_hud) {
        m_hud->triggerMidasEvent(name);
    }
}

void VelmarisGameMgr::setMidasCondition(const std::string& name, bool on) {
    if (m_hud && m_hud->getMidasDude()) {
        m_hud->getMidasDude()->setCondition(name, on);
    }
}

void VelmarisGameMgr::triggerMidasDudeEvent(const std::string& name) {
    if (m_hud && m_hud->getMidasDude()) {
        m_hud->getMidasDude()->triggerEvent(name);
    }
}

void VelmarisGameMgr::stopGameTimer() {
    if (m_hud && m_hud->getGameTimer()) {
        m_hud->getGameTimer()->running = false;
    }
}

void VelmarisGameMgr::setJackpotChestEnabled(bool enabled) {
    if (m_hud && m_hud->getJackpotChest()) {
        m_hud->getJackpotChest()->enabled = enabled;
    }
}

void VelmarisGameMgr::addFreeze(float seconds) {
    if (m_hud && m_hud->getGameTimer()) {
        m_hud->getGameTimer()->addFreeze(seconds);
    }
}

void VelmarisGameMgr::setFrozen(bool freeze, bool playEffects, bool force) {
    if (m_hud && m_hud->getJackpotChest()) {
        m_hud->getJackpotChest()->setFrozen(freeze, playEffects, force);
    }
}
