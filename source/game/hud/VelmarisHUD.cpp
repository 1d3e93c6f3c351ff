// The level HUD: building the screen and its instruments, the frame update, the rolling score, the multiplier crown,
// the continues and jackpot counters, level attachment, the menu actions and the level's view of the instruments.
#include "game/hud/VelmarisHUD.h"

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/ErrorSuppressionStack.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/MessageMap.h"
#include "data/classes/ApplicationClasses.h"
#include "engine/Container.h"
#include "engine/ErrorReport.h"
#include "engine/Scene.h"
#include "game/IGameAppServices.h"
#include "game/hud/ClickFrenzyMeter.h"
#include "game/hud/CoinScale.h"
#include "game/hud/CoinScaleStack.h"
#include "game/hud/GameTimer.h"
#include "game/hud/JackpotChest.h"
#include "game/hud/MidasDude.h"
#include "game/level/IGameLevel.h"
#include "game/level/INormalGameLevel.h"
#include "game/progression/IVelmarisChapter.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "game/shell/IShellApp.h"
#include "game/shell/ShellFunctions.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/RequiredLayouts.h"
#include "tools/ScenePlaces.h"
#include "tools/TextItem.h"
#include "tools/VelmarisScene.h"

#include <algorithm>

namespace {

// Tooltip name shared by showing the crown's tooltip and closing it when the multiplier drops, so
// both calls reach the same tooltip.
constexpr const char* kCrownTooltip = "scoremult";

// Screen point at the middle of a component's bounds, offset by its parent's screen position; a
// null component gives the origin. For a parent at (100, 50) with bounds left 10, right 30, top 0
// and bottom 20, the result is (120, 60).
engine::Vector2<float> screenCentreOf(engine::Component* component) {
    if (!component) {
        return engine::Vector2<float>(0.0f, 0.0f);
    }
    const engine::Rect<float> bounds = component->getBounds();
    const engine::Vector2<float> parent =
        component->getParent() ? screenPositionOf(component->getParent()) : engine::Vector2<float>(0.0f, 0.0f);
    return engine::Vector2<float>(parent.x + (bounds.left + bounds.right) * 0.5f,
                                  parent.y + (bounds.top + bounds.bottom) * 0.5f);
}

// The message-map signal behind the 2x crown, looked up anew on each call through the app services
// instance.
sigslot::signal0& show2xCrownSignal() {
    return messageSignal(messages::kShow2xCrown, IGameAppServices::getInstance()->getMessageMap());
}

// Moves a component of the HUD's screen into another container, where it keeps its place on the screen.
void moveKeepingPlace(engine::Component& moved, engine::Container& into) {
    // Keeps a reference to the component for the time it has no parent, between leaving its old
    // container and joining the new one.
    const engine::Ref<engine::Component> hold(&moved);
    // Read before the removal, while the component still sits in the parent chain that its screen
    // position is taken from.
    const engine::Vector2<float> position = screenPositionOf(&moved);
    if (engine::Container* const parent = moved.getParent()) {
        parent->removeChild(&moved);
    }
    into.addChild(&moved);
    // The old screen position becomes the component's position inside the new container.
    moved.setPosition(position);
}

} // namespace

VelmarisHUD::VelmarisHUD(VelmarisHUDClass* dataClass) : VelmarisClassInstance(dataClass) {}

// Undoes what attach, placeBacking and setScoreMultiplier registered outside the HUD: the menu
// button's always-allowed entry, a pending crown connection, the screen's action connection and
// the backing container in its scene layer.
VelmarisHUD::~VelmarisHUD() {
    if (m_menuButton) {
        IVelmarisApp* const app = IVelmarisApp::getInstance();
        if (VelmarisScene* const scene = app ? app->getScene() : nullptr) {
            scene->removeAlwaysAllowed(m_menuButton.get());
        }
    }
    // Disconnects only while a crown connection is pending; setScoreMultiplier and onShow2xCrown
    // clear the flag whenever they disconnect.
    if (m_crownConnected && IGameAppServices::getInstance()) {
        show2xCrownSignal().disconnect(this);
    }
    if (m_screen) {
        m_screen->actionSignal.disconnect(this);
    }
    // The backing container lives in a scene layer, not under the HUD's container, so it has to be
    // taken out of that layer here.
    if (engine::Container* const parent = m_backing ? m_backing->getParent() : nullptr) {
        parent->removeChild(m_backing.get());
    }
}

// Returns null when the data class is not a VelmarisHUDClass, so a mismatched class yields no
// instance.
AbstractClassInstance* VelmarisHUD::create(IBaseDataClass& dataClass, engine::PersistKey*) {
    auto* const hudClass = dynamic_cast<VelmarisHUDClass*>(&dataClass);
    return hudClass ? new VelmarisHUD(hudClass) : nullptr;
}

void VelmarisHUD::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<VelmarisHUDClass>(), &VelmarisHUD::create);
}

// An empty name gives null without a lookup, which lets the attach names taken from the data class
// stay empty; lookups search the whole screen and need m_screen to be set.
engine::Component* VelmarisHUD::component(const std::string& name) const {
    return m_screen && !name.empty() ? m_screen->getComponent(name, true) : nullptr;
}

TextItem* VelmarisHUD::textItem(const std::string& name) const {
    return m_screen ? m_screen->getTextItem(name, true) : nullptr;
}

// ---- building

void VelmarisHUD::attach() {
    const VelmarisHUDClass& hudClass = *getDataClass();
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    const engine::Ref<GenericScreen> screen(new GenericScreen(hudClass.layoutFile, app ? app->getTheme() : nullptr));
    checkLayout(*screen, layouts::kHud.source(hudClass.name), hudClass.layoutFile);
    // The new screen is built and checked before any old one is disconnected and removed; every
    // component and textItem lookup below reads m_screen, so the swap has to come before them.
    if (m_screen) {
        m_screen->actionSignal.disconnect(this);
        container->removeChild(m_screen.get());
    }
    m_screen = screen;
    m_screen->setInputFocus(true, false, false, false);

    // The menu button is registered with the scene's always-allowed set; the destructor removes it
    // again.
    m_menuButton = component("menuBtn");
    VelmarisScene* const scene = app ? app->getScene() : nullptr;
    if (m_menuButton && scene) {
        scene->addAlwaysAllowed(m_menuButton.get());
    }
    engine::setShown(component("returnstring"), false);
    engine::setShown(component("showbuildingstring"), true);
    m_screen->actionSignal.connect(this, &VelmarisHUD::onScreenAction);
    container->addChild(m_screen.get());

    m_scoreText = textItem("scoreboardtext");
    m_shownScore = kInitialShownScore;
    // A ten-thousand-second step makes the first roll-up land straight on the target, so the
    // scoreboard opens on the current score instead of counting up to it.
    updateScoreDisplay(10000.0f);
    m_goalText = textItem("goalText");
    // A layout without "goalText" is reported as a data error naming the HUD class and its layout
    // file.
    if (!m_goalText) {
        raiseDataError("HUD %s: THE LAYOUT %s NEEDS THE TEXT \"goalText\"", hudClass.name.c_str(),
                       hudClass.layoutFile.c_str());
    }

    // The instruments are built only after m_screen is set, since each looks up its attach group
    // in it; the under-HUD container must exist before moveUnderHud moves "starstuff" into it.
    buildTimer();
    buildCoinScale();
    engine::setShown(component("goaltextgroup"), false);
    buildMidas();
    m_underHud = new engine::Container();
    m_underHud->setName("Under HUD Container");
    // Without a scene or an "underhud" layer the container is still created, only left out of the
    // scene.
    if (engine::Container* const layer = scene ? scene->getLayer("underhud") : nullptr) {
        layer->addChild(m_underHud.get());
    }
    moveUnderHud("starstuff");
    placeBacking();
    buildMeter();
    buildChest();

    // Crown and grill come from attach names in the data class and start fully transparent;
    // onShow2xCrown raises them to 1 and setScoreMultiplier hides them again.
    m_crown = component(hudClass.scoreMultCrownAttach);
    m_grill = component(hudClass.scoreMultScoreboardGrillAttach);
    if (m_crown) {
        m_crown->setOpacity(0.0f);
    }
    if (m_grill) {
        m_grill->setOpacity(0.0f);
    }
}

void VelmarisHUD::buildTimer() {
    const VelmarisHUDClass& hudClass = *getDataClass();
    // An empty timer class name means the HUD runs without a timer, and its timer methods then do
    // nothing or return a fixed value.
    if (hudClass.gameTimerClass.empty()) {
        return;
    }
    engine::Container* const layer0 = m_screen->getGroup("suntimerlayer0", true);
    engine::Container* const layer1 = m_screen->getGroup("suntimerlayer1", true);
    if (!layer0 || !layer1) {
        raiseDataError("HUD %s: THE LAYOUT %s NEEDS THE GROUPS \"suntimerlayer0\" AND \"suntimerlayer1\" FOR ITS TIMER",
                       hudClass.name.c_str(), hudClass.layoutFile.c_str());
    }
    m_timer = instantiate<GameTimer, GameTimerClass>(hudClass.gameTimerClass, nullptr);
    if (!m_timer) {
        raiseDataError("HUD %s: NO GAME TIMER CLASS \"%s\"", hudClass.name.c_str(), hudClass.gameTimerClass.c_str());
    }
    m_timer->buildLayout();
    layer0->addChild(m_timer->getLayerContainer(0));
    layer1->addChild(m_timer->getLayerContainer(1));
}

void VelmarisHUD::buildCoinScale() {
    const VelmarisHUDClass& hudClass = *getDataClass();
    // The coin scale class is required; when the "scaleattach" group is missing the scale still
    // exists but is not placed on the screen.
    m_scale = instantiate<CoinScale, CoinScaleClass>(hudClass.coinScaleClass, nullptr);
    if (!m_scale) {
        raiseDataError("HUD %s: NO COIN SCALE CLASS \"%s\"", hudClass.name.c_str(), hudClass.coinScaleClass.c_str());
    }
    if (engine::Container* const attach = m_screen->getGroup("scaleattach", true)) {
        attach->addChild(m_scale->getComponent());
    }
}

void VelmarisHUD::buildMidas() {
    // Content without the character plays without its comments.
    {
        // The scope silences the missing-class error for this lookup only; it closes before
        // instantiate, so later errors still report.
        const ErrorSuppressionScope quiet;
        if (!::getDataClass<MidasDudeClass>("std")) {
            return;
        }
    }
    m_midas = instantiate<MidasDude, MidasDudeClass>("std", nullptr);
    if (!m_midas) {
        return;
    }
    m_midas->attach();
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    VelmarisScene* const scene = app ? app->getScene() : nullptr;
    if (engine::Container* const layer = scene ? scene->getLayer("midas") : nullptr) {
        layer->addChild(m_midas->getComponent());
    }
    // The character is placed at the screen position of "midasanimattach" while its component sits
    // in the scene layer "midas", outside the HUD's screen.
    m_midas->setPosition(screenPositionOf(m_screen->getGroup("midasanimattach", true)));
}

void VelmarisHUD::buildMeter() {
    const VelmarisHUDClass& hudClass = *getDataClass();
    engine::Container* const attach = m_screen->getGroup("clickfrenzymeterattach", true);
    // Unlike the other instruments, a missing meter attach group is a fatal error, not a data
    // error.
    if (!attach) {
        fatalErrorf("NO CLICK FRENZY ATTACH!");
    }
    m_meter = instantiate<ClickFrenzyMeter, ClickFrenzyMeterClass>("std", nullptr);
    if (!m_meter) {
        raiseDataError("HUD %s: NO CLICK FRENZY METER CLASS \"std\"", hudClass.name.c_str());
    }
    m_meter->buildLayout();
    attach->addChild(m_meter->getComponent());
}

void VelmarisHUD::buildChest() {
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    GameModeClass* const mode = manager ? manager->getGameModeClass() : nullptr;
    // The chest is built only when the layout has "jackpotgroup" and the game mode is not timed;
    // with no game mode it is built. Without a chest, hasJackpotChest is false and the HUD's chest
    // methods do nothing or return fixed values.
    if (!component("jackpotgroup") || (mode && mode->timedMode)) {
        return;
    }
    m_chest = new JackpotChest();
    m_chest->attach(m_screen.get());
    m_chest->groupTargetOpacity = 0.0f;
    m_chest->update(10.0f);
}

void VelmarisHUD::moveUnderHud(const std::string& name) {
    engine::Component* const moved = component(name);
    // Does nothing when the named component or the under-HUD container is missing.
    if (moved && m_underHud) {
        moveKeepingPlace(*moved, *m_underHud);
    }
}

// The backing behind the instruments belongs to the HUD, not to a level's screen: it stays between levels (the
// building's turn, the statues' coins) as the instruments do. It lies under the splats, stars and coins that fly
// over the HUD, as a level's screen does, so it goes into the layer of the chapter and its level, above them.
void VelmarisHUD::placeBacking() {
    // Any earlier backing container is taken out of its layer first, so calling this again leaves
    // only one.
    if (engine::Container* const parent = m_backing ? m_backing->getParent() : nullptr) {
        parent->removeChild(m_backing.get());
    }
    m_backing = nullptr;
    engine::Component* const backing = component("backing");
    engine::Container* const layer = sceneLayer("main");
    // Without a "backing" component or a "main" layer, m_backing stays null and
    // getBackingContainer returns null.
    if (!backing || !layer) {
        return;
    }
    m_backing = new engine::Container("HUD Backing Container");
    layer->addChild(m_backing.get());
    moveKeepingPlace(*backing, *m_backing);
}

// ---- the frame

void VelmarisHUD::update(float dt) {
    if (m_chest) {
        m_chest->update(dt);
    }
    if (m_timer) {
        m_timer->update(dt);
    }
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    // Only the meter can be held: it stands still while meterUpdates is false or the game manager
    // reports a pause, while the chest, timer, scale and character keep running.
    if (m_meter && meterUpdates && !(manager && manager->isPaused())) {
        m_meter->update(dt);
    }
    if (m_scale) {
        m_scale->update(dt);
    }
    if (m_midas) {
        m_midas->update(dt);
    }
    updateScoreDisplay(dt);
}

// Raises to the next multiple of 10: 1234 gives 1240, and 1240 stays 1240. A negative score keeps
// its value, since its remainder is not above zero.
int VelmarisHUD::rollUpTarget(int score) {
    const int remainder = score % 10;
    return remainder > 0 ? score - remainder + 10 : score;
}

int VelmarisHUD::rollUpStep(int shown, int target, float speed, float dt) {
    // A target at or below the shown value is taken at once, so the score never rolls downward.
    if (target <= shown) {
        return target;
    }
    // The step grows by one for each full 2000 points still to go: from 1240 toward 9240 it is
    // 8000 / 2000 + 1 = 5, and with speed 100 and dt 0.02 the shown score moves 10 points, to
    // 1250. The result is clamped to the target and truncated to int.
    const int step = (target - shown) / 2000 + 1;
    const double moved = static_cast<double>(shown) + static_cast<double>(step) * speed * dt;
    return static_cast<int>(std::min(static_cast<double>(target), moved));
}

void VelmarisHUD::updateScoreDisplay(float dt) {
    if (!m_scoreText) {
        return;
    }
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    // Without a game manager the target is 0.
    const int target = rollUpTarget(manager ? manager->getScore() : 0);
    // Nothing is written while the shown score already equals the target.
    if (target == m_shownScore) {
        return;
    }
    m_shownScore = rollUpStep(m_shownScore, target, getDataClass()->pointCountSpeed, dt);
    // The score is grouped as every number the game shows is, in the desktop's form, so that one sum never reads
    // two ways a screen apart.
    m_scoreText->setNumber(m_shownScore);
}

// ---- multiplier, continues, jackpots

void VelmarisHUD::fireEventsAt(const std::string& names, engine::Component* at) {
    // Fires the named scoring events at the centre of the component; empty names or no manager
    // fire nothing.
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    if (manager && !names.empty()) {
        manager->fireScoringEvent(names, screenCentreOf(at), 0, std::string());
    }
}

void VelmarisHUD::setScoreMultiplier(float multiplier, bool switched) {
    // Only a crossing of 1.0 acts; a change from 2 to 3, or any change on the same side, only
    // stores the new value.
    const bool wasRaised = m_scoreMultiplier > 1.0f;
    m_scoreMultiplier = multiplier;
    const bool raised = multiplier > 1.0f;
    if (raised == wasRaised) {
        return;
    }
    const VelmarisHUDClass& hudClass = *getDataClass();
    IGameAppServices* const services = IGameAppServices::getInstance();
    // Any crown connection still pending from an earlier raise is dropped first, so the slot is
    // never connected twice.
    if (m_crownConnected && services) {
        show2xCrownSignal().disconnect(this);
        m_crownConnected = false;
    }
    // Without the event attach component the new multiplier is stored, but no events fire and
    // crown and grill keep their opacity.
    engine::Component* const at = component(hudClass.scoreMultScoreEventAttach);
    if (!at) {
        return;
    }
    // Raising connects onShow2xCrown, so crown and grill appear only when the kShow2xCrown message
    // arrives, not here.
    if (raised) {
        if (services) {
            show2xCrownSignal().connect(this, &VelmarisHUD::onShow2xCrown);
            m_crownConnected = true;
        }
        IVelmarisApp* const app = IVelmarisApp::getInstance();
        VelmarisScene* const scene = app ? app->getScene() : nullptr;
        // The re-enable events are chosen when the raise came from a switch or when the scene is
        // away from the "land" region (distance above zero); otherwise the plain multiplier events
        // fire.
        const bool awayFromLand = scene && scene->getRegionDistance("land") > 0.0f;
        fireEventsAt(
            switched || awayFromLand ? hudClass.scoreEventsOnScoreMultReenable : hudClass.scoreEventsOnScoreMult, at);
        return;
    }
    // Dropping back picks the unenable events for a switch, then hides crown and grill and closes
    // the crown tooltip.
    fireEventsAt(switched ? hudClass.scoreEventsOnScoreNormalUnenable : hudClass.scoreEventsOnScoreNormal, at);
    if (m_crown) {
        m_crown->setOpacity(0.0f);
    }
    if (m_grill) {
        m_grill->setOpacity(0.0f);
    }
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        manager->closeTooltip(kCrownTooltip);
    }
}

void VelmarisHUD::onShow2xCrown() {
    // The connection is one-shot: it is dropped on the first message, and the next raise in
    // setScoreMultiplier connects it again.
    if (m_crownConnected) {
        show2xCrownSignal().disconnect(this);
        m_crownConnected = false;
    }
    if (m_crown) {
        m_crown->setOpacity(1.0f);
        if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
            manager->logEvent("crown shown");
            manager->triggerTooltipsAt(kCrownTooltip, screenCentreOf(m_crown.get()));
        }
    }
    if (m_grill) {
        m_grill->setOpacity(1.0f);
    }
}

void VelmarisHUD::showCrownTooltip() {
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    // Only a crown at full opacity, as onShow2xCrown leaves it, gets its tooltip again.
    if (m_crown && m_crown->getOpacity() == 1.0f && manager) {
        manager->triggerTooltipsAt(kCrownTooltip, screenCentreOf(m_crown.get()));
    }
}

void VelmarisHUD::setContinues(int count) {
    // Without a "continues" text nothing is set and no splat fires.
    TextItem* const text = textItem("continues");
    if (!text) {
        return;
    }
    text->setNumber(count);
    fireEventsAt(getDataClass()->continueSplat, component("midassplatattach"));
}

// Returns false, changing nothing, when there is no enabled chest or when the scale's landed plus
// flying coins, cut to whole numbers, already reach the goal: 19.7 against 20 compares 19 with 20
// and goes on.
bool VelmarisHUD::setJackpots(int count, bool armTooltip) {
    if (!m_chest ||
        (m_scale && static_cast<int>(m_scale->getLandedPlusFlying()) >= static_cast<int>(m_scale->getGoal())) ||
        !m_chest->isEnabled()) {
        return false;
    }
    if (m_chest->isFrozen()) {
        // One hit off; the last one thaws the chest with its sound and ice debris.
        m_chest->setFrozen(false, true, false);
        return false;
    }
    // A count of zero or less loses the chest and still reports success.
    if (count <= 0) {
        m_chest->lose();
        return true;
    }
    TextItem* const counter = textItem("jackpots");
    if (!counter) {
        return true;
    }
    // The tooltip is only armed here, never disarmed; a false flag leaves an earlier arming in
    // place.
    if (armTooltip) {
        m_chest->tooltipArmed = true;
    }
    counter->setString(std::to_string(count));
    TextItem* const splatAt = textItem("jackpotgroup");
    // The jackpot splat fires at the "jackpotgroup" text when there is one, otherwise at the
    // counter.
    if (IShellApp* const shell = IShellApp::getInstance(); shell && !getDataClass()->jackpotSplat.empty()) {
        fireEventAtComponent(splatAt ? splatAt : counter, *shell, getDataClass()->jackpotSplat);
    }
    return true;
}

bool VelmarisHUD::isJackpotChestReady() {
    if (!m_chest || !m_chest->isEnabled()) {
        return false;
    }
    JackpotChest::JackpotChestState* const state = m_chest->getState();
    // Ready means enabled and idle, and either not frozen or frozen with only one hit left.
    return state && state->isIdle() && (!m_chest->isFrozen() || m_chest->getHitsLeft() == 1);
}

void VelmarisHUD::clearChestLockPop() {
    if (!m_chest) {
        return;
    }
    // Besides clearing the lock pop, sets the chest group's target opacity back to zero.
    m_chest->clearLockPop();
    m_chest->groupTargetOpacity = 0.0f;
}

void VelmarisHUD::resetJackpotChest() {
    if (m_chest) {
        m_chest->reset();
    }
}

// ---- levels and actions

void VelmarisHUD::attachLevel(IGameLevel* level) {
    if (!level) {
        return;
    }
    // The level is given the HUD first; a null level changes nothing.
    level->attachHUD(this);
    if (m_midas) {
        m_midas->resetConditions();
    }
    // The goal text group shows only for normal levels, with the scale's goal cut to a whole
    // number.
    engine::setShown(component("goaltextgroup"), level->asNormalLevel() != nullptr);
    if (m_goalText && m_scale) {
        m_goalText->setString(std::to_string(static_cast<int>(m_scale->getGoal())));
    }
    // The level's idle condition is stored so that detachLevel switches off the same condition.
    m_levelCondition = level->getMidasIdleState();
    if (m_midas) {
        m_midas->setCondition(m_levelCondition, true);
    }
    // Re-raises the crown tooltip when the crown is fully shown.
    showCrownTooltip();
    if (m_meter) {
        m_meter->clearTooltipPending();
    }
}

void VelmarisHUD::detachLevel(IGameLevel* level) {
    // The goal group is hidden and the stored condition cleared before the level lets go of the
    // HUD; the meter's pending tooltip is cleared on both attach and detach.
    engine::setShown(component("goaltextgroup"), false);
    if (m_midas) {
        m_midas->setCondition(m_levelCondition, false);
    }
    if (level) {
        level->detachHUD();
    }
    if (m_meter) {
        m_meter->clearTooltipPending();
    }
}

void VelmarisHUD::onScreenAction(const std::string& action) {
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    // Actions are ignored without a game manager; unknown action names do nothing.
    if (!manager) {
        return;
    }
    if (action == "skiplevel") {
        if (IVelmarisChapter* const chapter = manager->getChapter()) {
            chapter->skip();
        }
    } else if (action == "ingamemenu") {
        manager->logEvent("in-game menu asked for by the HUD");
        manager->requestPause();
    } else if (action == "toggleshowbuilding") {
        if (IGameLevel* const level = manager->getCurrentLevel()) {
            // Flips the building fade: a fade level of exactly 1 heads to 0, and any other level,
            // such as 0.4 mid-fade, heads to 1.
            level->setFadeTarget(level->getFadeLevel() != 1.0f ? 1.0f : 0.0f);
        }
    }
}

void VelmarisHUD::triggerMidasEvent(const std::string& name) {
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    IGameLevel* const level = manager ? manager->getCurrentLevel() : nullptr;
    INormalGameLevel* const normal = level ? level->asNormalLevel() : nullptr;
    // Character events are dropped while a normal level still has busy processors; other levels
    // never block them.
    if (normal && !normal->allProcessorsIdle()) {
        return;
    }
    if (m_midas) {
        m_midas->triggerEvent(name);
    }
}

// ---- the level's view of the instruments

float VelmarisHUD::getLandedCoins() {
    // These accessors forward to their instrument and mostly return zero or false, or do nothing,
    // when it is absent; isTimerFreezeBroken and isChestOpen answer true instead.
    return m_scale ? m_scale->getLandedCoins() : 0.0f;
}

float VelmarisHUD::getLandedPlusFlying() {
    return m_scale ? m_scale->getLandedPlusFlying() : 0.0f;
}

float VelmarisHUD::getLandedValue() {
    return m_scale ? m_scale->getTotalValue() : 0.0f;
}

float VelmarisHUD::getCoinGoal() {
    return m_scale ? m_scale->getGoal() : 0.0f;
}

void VelmarisHUD::setCoinGoal(float coins) {
    if (m_scale) {
        m_scale->setGoal(coins);
    }
    if (m_goalText) {
        // The goal text reads the goal back from the scale, so without a scale it shows 0.
        m_goalText->setString(std::to_string(static_cast<int>(getCoinGoal())));
    }
}

void VelmarisHUD::setAcidEnabled(bool enabled) {
    if (m_scale) {
        m_scale->setAcidEnabled(enabled);
    }
}

void VelmarisHUD::removeAllAcid() {
    if (m_scale) {
        m_scale->removeAllAcid();
    }
}

bool VelmarisHUD::isCoinScaleReceiving() {
    if (!m_scale) {
        return false;
    }
    // True while any stack still has a coin or acid flight heading to it.
    for (int i = 0; i < m_scale->getStackCount(); ++i) {
        const CoinScaleStack* const stack = m_scale->getStack(i);
        if (stack->getCoinFlightCount() > 0 || stack->getAcidFlightCount() > 0) {
            return true;
        }
    }
    return false;
}

float VelmarisHUD::getTimerTotal() {
    return m_timer ? m_timer->getLevelTime() : 0.0f;
}

float VelmarisHUD::getTimerElapsed() {
    return m_timer ? m_timer->elapsed : 0.0f;
}

void VelmarisHUD::setTimerElapsed(float elapsed) {
    if (m_timer) {
        m_timer->elapsed = elapsed;
    }
}

void VelmarisHUD::setTimerRunning(bool running) {
    if (m_timer) {
        m_timer->running = running;
    }
}

float VelmarisHUD::getTimerFreezeLeft() {
    return m_timer ? m_timer->getFreezeLeft() : 0.0f;
}

bool VelmarisHUD::isTimerFreezeBroken() {
    // Without a timer the freeze counts as broken.
    return !m_timer || m_timer->isFreezeBroken();
}

void VelmarisHUD::breakTimerFreeze() {
    if (m_timer) {
        m_timer->breakFreeze();
    }
}

bool VelmarisHUD::isTimerElapsing() {
    // Elapsing means the timer's current state is its own timeElapsingState object, compared by
    // address.
    return m_timer && m_timer->getState() == &m_timer->timeElapsingState;
}

float VelmarisHUD::getTimerWarningTime() {
    return m_timer ? m_timer->getDataClass()->warningTime : 0.0f;
}

void VelmarisHUD::startTimer(float levelTime) {
    if (m_timer) {
        m_timer->start(levelTime);
    }
}

void VelmarisHUD::setTimerBonus(float step, float nextBonusAt) {
    if (m_timer) {
        m_timer->bonusStep = step;
        m_timer->nextBonusAt = nextBonusAt;
    }
}

void VelmarisHUD::resetTimer() {
    if (m_timer) {
        // Resetting is entered by setting the timer's resettingState directly, as
        // startTimerBonusCount does with bonusCountingState.
        m_timer->setState(&m_timer->resettingState);
    }
}

void VelmarisHUD::setTimerProgress(float progress) {
    // Progress goes to whichever timer state is current; without one it is dropped.
    if (m_timer && m_timer->getState()) {
        m_timer->getState()->setProgress(progress);
    }
}

void VelmarisHUD::setFrenzyAllowed(bool allowed) {
    if (m_meter) {
        m_meter->setFrenzyAllowed(allowed);
    }
}

void VelmarisHUD::setLevelActive(bool active) {
    if (m_meter) {
        m_meter->setLevelActive(active);
    }
}

IClickFrenzyMeter* VelmarisHUD::getFrenzyMeter() {
    return m_meter.get();
}

sigslot::signal0* VelmarisHUD::getFrenzyStartedSignal() {
    return m_meter ? &m_meter->frenzyStarted : nullptr;
}

sigslot::signal0* VelmarisHUD::getFrenzyEndedSignal() {
    return m_meter ? &m_meter->frenzyEnded : nullptr;
}

void VelmarisHUD::frenzyIntroDone() {
    if (m_meter && m_meter->getState()) {
        // The intro's end goes to whichever meter state is current; without one it is dropped.
        m_meter->getState()->onIntroDone();
    }
}

void VelmarisHUD::startFastDrainCountdown(float seconds) {
    if (m_meter) {
        m_meter->startFastDrainCountdown(seconds);
    }
}

void VelmarisHUD::startTimerBonusCount() {
    if (m_timer) {
        m_timer->setState(&m_timer->bonusCountingState);
    }
}

sigslot::signal0* VelmarisHUD::getTimerBonusTickSignal() {
    return m_timer ? &m_timer->bonusTick : nullptr;
}

void VelmarisHUD::popChestLock() {
    if (m_chest) {
        m_chest->popLock();
    }
}

void VelmarisHUD::openChest() {
    if (m_chest) {
        m_chest->open();
    }
}

bool VelmarisHUD::isChestOpen() {
    JackpotChest::JackpotChestState* const state = m_chest ? m_chest->getState() : nullptr;
    // Without a chest, or with a chest that has no state, the chest counts as open.
    return !state || state->isOpen();
}

bool VelmarisHUD::takeCoinFromScale(std::string& animation, engine::Vector2<float>& position, int& value) {
    if (!m_scale) {
        return false;
    }
    // The scale picks the stack; a null stack or a failed takeTopCoin returns false, and the out
    // parameters are filled only through takeTopCoin.
    const int index = m_scale->pickStackToTakeFrom();
    CoinScaleStack* const stack = m_scale->getStack(index);
    return stack && stack->takeTopCoin(animation, position, value);
}
