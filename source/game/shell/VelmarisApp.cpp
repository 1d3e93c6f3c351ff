// The application object: construction from its data class, the engine's calls, the frame update, the throttle,
// the display, sound and quit handling.
#include "game/shell/VelmarisApp.h"

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/PrintLog.h"
#include "engine/CmdLineParser.h"
#include "engine/Engine.h"
#include "engine/PersistKey.h"
#include "engine/UpdateContext.h"
#include "game/level/CreateReward.h"
#include "game/level/ICellReward.h"
#include "game/progression/GameMode.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/progression/VelmarisJournal.h"
#include "game/shell/ShellFunctions.h"
#include "game/shell/VelmarisDebugManager.h"
#include "game/shell/VelmarisOptionScreen.h"
#include "game/shell/VelmarisOptions.h"
#include "game/shell/VelmarisUserData.h"
#include "simplesound/SimpleSound.h"
#include "tools/BassMusicPlayer.h"
#include "tools/ButtonBase.h"
#include "tools/HighScoreScreen.h"
#include "tools/MenuStack.h"
#include "tools/MouseCursorMgr.h"
#include "tools/ParticleSystem.h"
#include "tools/TextItem.h"
#include "tools/Theme.h"
#include "tools/VelmarisScene.h"
#include "tools/VelmarisTheme.h"

#include <algorithm>
#include <atomic>

bool gArchiveInUse = false;

namespace {

// Set in init and cleared by the destructor only while it still points at that object.
VelmarisApp* gVelmarisApp = nullptr;

constexpr int kIconResourceId = 203;
constexpr int kKeyO = 79;

} // namespace

// Null before init and after the application is destroyed.
IVelmarisApp* getVelmarisApp() {
    return gVelmarisApp;
}

VelmarisApp* getVelmarisAppObject() {
    return gVelmarisApp;
}

// Registers the default user-data factory and pushes the "__custom" data set; the destructor pops
// data sets back down to the root.
VelmarisApp::VelmarisApp(VelmarisAppClass* appClass, engine::PersistKey* key)
    : VelmarisPersistedClassInstance<VelmarisAppClass>(appClass, key), m_engine(engine::gEngine) {
    DataAccess* const access = DataAccess::instance();
    const engine::Ref<VelmarisUserDataFactory> factory(new VelmarisUserDataFactory());
    VelmarisUserDataFactory::registerDefault(factory.get());
    m_customDataSet = new DataSet("__custom", 0);
    access->pushDataSet(m_customDataSet.get(), "");
    setOk(true);
}

// Game mode and music go first, while the fields they may reach still exist. After the Refs are
// dropped, each global registration is cleared only if it still names this object.
VelmarisApp::~VelmarisApp() {
    // The game reaches the application while it ends.
    releaseGameMode();
    stopMusic();
    m_userManager = nullptr;
    m_userData = nullptr;
    m_scene = nullptr;
    m_optionScreen = nullptr;
    m_mainMenu = nullptr;
    m_skyStack = nullptr;
    m_landStack = nullptr;
    m_currentUserNameText = nullptr;
    m_options = nullptr;
    m_musicPlayer = nullptr;
    if (m_debugManager && VelmarisDebugManager::getInstance() == m_debugManager.get()) {
        VelmarisDebugManager::releaseInstance();
    }
    m_debugManager = nullptr;
    if (DataAccess* const access = DataAccess::peekInstance()) {
        // The current set is read again after each pop, stopping at the root set or when none is
        // left.
        for (engine::Ref<DataSet> set = access->getCurrentDataSet(); set && set.get() != access->getRootDataSet();
             set = access->getCurrentDataSet()) {
            set->pop();
        }
    }
    if (gVelmarisApp == this) {
        gVelmarisApp = nullptr;
    }
    if (IVelmarisApp::getInstance() == this) {
        IVelmarisApp::setInstance(nullptr);
    }
    if (IGameAppServices::getInstance() == &m_gameServices) {
        IGameAppServices::setInstance(nullptr);
    }
    if (IGameFrameHost::getInstance() == this) {
        IGameFrameHost::setInstance(nullptr);
    }
    if (IShellApp::getInstance() == this) {
        IShellApp::setInstance(nullptr);
    }
}

// Returns null when the data class is not a VelmarisAppClass.
AbstractClassInstance* VelmarisApp::create(IBaseDataClass& dataClass, engine::PersistKey* key) {
    auto* const appClass = dynamic_cast<VelmarisAppClass*>(&dataClass);
    if (!appClass) {
        return nullptr;
    }
    // The constructor always completes; the count stays 0 for the caller, as every factory's does.
    return new VelmarisApp(appClass, key);
}

void VelmarisApp::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<VelmarisAppClass>(), &VelmarisApp::create);
}

// The window title is "<gameTitle> <gameVersion>". fullScreen is set true here, and createOptions
// sets it from the stored option.
void VelmarisApp::describe(engine::AppDescriptor& descriptor) {
    const VelmarisAppClass& c = *getDataClass();
    descriptor.title = c.gameTitle + " " + c.gameVersion;
    descriptor.companyFolder = c.vendorName;
    descriptor.productFolder = c.gameKey;
    descriptor.targetFrameRate = c.targetFps;
    descriptor.screenWidth = c.screenDimensions.x;
    descriptor.screenHeight = c.screenDimensions.y;
    descriptor.iconId = kIconResourceId;
    descriptor.fullScreen = true;
    descriptor.pageFlip = false;
}

void VelmarisApp::createOptions(engine::AppDescriptor& descriptor) {
    m_options = new VelmarisOptions();
    m_options->load();
    descriptor.fullScreen = m_options->getFullScreen();
}

void VelmarisApp::registerMigrations(engine::Engine* engine) {
    engine->addDataMigration("users");
}

// The global instances are registered before the display, sound and scene are made, so code those
// steps reach can find the application through the getters.
void VelmarisApp::init(engine::Engine* engine) {
    m_engine = engine;
    const VelmarisAppClass& c = *getDataClass();
    engine->logPrintf("==========================\nINITIALIZING GAME \"%s\": Version %s.%d\n"
                      "==========================\n",
                      c.gameTitle.c_str(), c.gameVersion.c_str(), c.gameBuild);
    gVelmarisApp = this;
    IVelmarisApp::setInstance(this);
    IGameAppServices::setInstance(&m_gameServices);
    IGameFrameHost::setInstance(this);
    IShellApp::setInstance(this);

    // Full screen is requested only when options exist and ask for it. The next line then records
    // what the engine actually achieved.
    engine->createDisplay(m_options && m_options->getFullScreen());
    updateFullScreenOption(engine->isFullScreen());
    initSound();

    m_scene = instantiate<VelmarisScene, VelmarisSceneClass>(c.sceneClass, nullptr);
    if (!m_scene) {
        // A missing scene is fatal; nothing below works without it.
        fatalErrorf("The scene class \"%s\" makes no scene.", c.sceneClass.c_str());
    }
    m_scene->setRegion("sky");
    m_scene->setInteractive(true);
    engine->updateSignal.connect(this, &VelmarisApp::update);

    // Two menu stacks, one for region "sky" and one for "land"; pushScreen's sky flag picks
    // between them.
    m_skyStack = new MenuStack("skymenu", "skymenu_under", "darken_sky", "skymenupopup", "darken_skypopup");
    m_skyStack->menuRegion = "sky";
    m_landStack = new MenuStack("menu", "menu_under", "darken", "menupopup", "darkenpopup");
    m_landStack->menuRegion = "land";
    m_landStack->poppedSignal.connect(this, &VelmarisApp::onLandScreenPopped);

    VelmarisDebugManager* const debug = instantiate<VelmarisDebugManager, VelmarisDebugManagerClass>("std", nullptr);
    m_debugManager = debug;
    const engine::CmdLineParser* const commandLine = engine->getCommandLine();
    const bool debugActions =
        c.allowDebugActions || (commandLine && commandLine->findOption(VelmarisDebugManager::kSwitchWord));
    const bool logging = c.allowDebugActions || (commandLine && commandLine->findOption("log"));
    // The switch word alone gives the debug actions; the log needs "log" or the class's permission.
    if (debug) {
        debug->setDebugMode(debugActions);
        debug->setLogging(logging);
    }
    engine->setLogging(logging);

    connectEngineSignals(engine);
    m_cursorMgr = instantiate<MouseCursorMgr, MouseCursorMgrClass>("std", nullptr);
    // Saves the options again so the full-screen value found above is stored.
    if (m_options) {
        m_options->save();
    }
    setState(&loadingState);
}

void VelmarisApp::connectEngineSignals(engine::Engine* engine) {
    engine->buttonOverSignal.connect(this, &VelmarisApp::onButtonOver);
    engine->buttonOutSignal.connect(this, &VelmarisApp::onButtonOut);
    engine->leftDownSignal.connect(this, &VelmarisApp::onLeftMouseDown);
    engine->leftUpSignal.connect(this, &VelmarisApp::onLeftMouseUp);
    engine->rightDownSignal.connect(this, &VelmarisApp::onRightMouseDown);
    engine->rightUpSignal.connect(this, &VelmarisApp::onRightMouseUp);
    engine->displayChangedSignal.connect(this, &VelmarisApp::onDisplayChanged);
    engine->quitRequestSignal.connect(this, &VelmarisApp::requestClose);
    // The engine's shutdown notice is the current state's close request: loading ends at once, elsewhere it is asked.
    engine->shutdownSignal.connect(this, &VelmarisApp::requestClose);
    engine::errorSignal.connect(this, &VelmarisApp::onFatalError);
    engine->activateSignal.connect(this, &VelmarisApp::onFocusChanged);
    engine->keyDownSignal.connect(this, &VelmarisApp::onKeyDown);
}

// The activate and update signals are cut first, so no frame or focus change runs during teardown.
// User data is persisted before the options are saved, and music stops before its player is
// released.
void VelmarisApp::shutdown() {
    if (m_engine) {
        m_engine->activateSignal.disconnectAll();
        m_engine->updateSignal.disconnectAll();
        m_engine->shutdownSignal.disconnect(this);
    }
    if (m_state) {
        m_state->onShutdown();
    }
    focusSignal.disconnectAll();
    // Play time and turns reach the user's key only here.
    if (m_userData) {
        m_userData->persist();
    }
    m_userData = nullptr;
    if (m_options) {
        m_options->save();
    }
    m_options = nullptr;
    // The music player of the process goes with the application, while the sound system it plays on is still there.
    stopMusic();
    m_musicPlayer = nullptr;
    BassMusicPlayer::releaseInstance();
}

// The old state exits before the new one enters; owner is set before enter so enter can reach the
// application. A null state only exits the old one.
void VelmarisApp::setState(AppState* state) {
    if (m_state) {
        m_state->exit();
    }
    m_state = state;
    if (m_state) {
        m_state->owner = this;
        m_state->enter();
    }
}

// Without a context dt is 0. Music volume, quit handling, screen removal, full-screen sync and the
// menu stacks run even while the state forbids updates; only the user manager, sound, music player
// and state are paused.
void VelmarisApp::update(engine::UpdateContext* context) {
    const float dt = context ? context->dt : 0.0f;
    if (m_musicPlayer) {
        stepMusicVolume(dt);
    }
    handleQuitRequest();
    removeQueuedScreens();
    // Re-syncs when the engine's mode differs from the last recorded one, or when a sync was
    // flagged as pending.
    if (m_engine && (m_engine->isFullScreen() != m_fullScreen || m_fullScreenSyncPending)) {
        updateFullScreenOption(m_engine->isFullScreen());
        m_fullScreenSyncPending = false;
    }
    if (m_options && m_cursorMgr) {
        m_cursorMgr->setCustomCursorEnabled(m_options->getUseCustomCursor());
    }
    m_totalTime += dt;
    const bool updates = !m_state || m_state->allowsUpdate();
    // The scene updates itself before this, so the answer holds its shake, slide and drawing from the next frame.
    if (m_scene) {
        m_scene->updatesAllowed = updates;
    }
    if (m_landStack && m_skyStack) {
        m_landStack->update();
        m_skyStack->update();
    }
    if (updates) {
        if (m_userManager) {
            m_userManager->update();
        }
        if (simplesound::SimpleSound* const sound = simplesound::SimpleSound::instance()) {
            // Sound takes whole milliseconds, so dt 0.016 becomes 16.
            sound->update(static_cast<int>(dt * 1000.0f));
        }
        if (m_musicPlayer) {
            m_musicPlayer->update(context);
        }
        if (m_state) {
            m_state->update(dt);
        }
    }
    m_lastFocus = m_focused;
}

// The request stays set while screens wait to be popped or the scene slides, so it is tried again
// on a later frame.
void VelmarisApp::handleQuitRequest() {
    if (!m_quitRequested || !m_screensToPop.empty() || (m_scene && m_scene->isSliding())) {
        return;
    }
    // A running game may take the request itself (its own dialog); otherwise the application's answers.
    if (m_state == &playState && m_gameMode && m_gameMode->onQuitRequest()) {
        m_quitRequested = false;
        return;
    }
    if (m_quitConfirm) {
        // The confirmation goes onto the sky stack as a popup with its own input layer.
        pushScreen(m_quitConfirm.get(), true, true, true);
    }
    m_quitRequested = false;
}

void VelmarisApp::removeQueuedScreens() {
    if (m_screensToPop.empty()) {
        return;
    }
    // The queue is moved out first, so pops that queue more screens do not change the vector being
    // walked; those wait for the next frame.
    const std::vector<GenericScreen*> queued = std::move(m_screensToPop);
    m_screensToPop.clear();
    for (GenericScreen* screen : queued) {
        // The land stack is tried only when the sky stack reports it did not pop the screen.
        if (m_skyStack && !m_skyStack->pop(screen) && m_landStack) {
            m_landStack->pop(screen);
        }
    }
}

// Reasons form a set, so adding "focus" twice and removing it once clears it.
void VelmarisApp::setThrottleReason(const std::string& reason, bool add) {
    if (add) {
        m_throttleReasons.insert(reason);
    } else {
        m_throttleReasons.erase(reason);
    }
    applyThrottle();
}

int VelmarisApp::getTargetFps() const {
    const VelmarisAppClass& c = *getDataClass();
    // The low-priority rate applies only while some reason is set and full rate is not forced.
    return m_throttleReasons.empty() || m_fullFrameRateForced ? c.targetFps : c.lowPriorityTargetFps;
}

void VelmarisApp::setFullFrameRate(bool force) {
    m_fullFrameRateForced = force;
    applyThrottle();
}

void VelmarisApp::applyThrottle() {
    if (m_engine) {
        m_engine->setTargetFps(getTargetFps());
    }
}

Theme* VelmarisApp::getTheme() {
    DataAccess* const access = DataAccess::peekInstance();
    return access ? VelmarisTheme::fromDataSetTheme(access->getTheme()) : nullptr;
}

bool VelmarisApp::pushScreen(GenericScreen* screen, bool sky, bool popup, bool newInputLayer) {
    MenuStack* const stack = sky ? m_skyStack.get() : m_landStack.get();
    if (!screen || !stack) {
        return false;
    }
    // The main menu always goes in as the under screen and never as a popup, whatever popup says.
    const bool under = screen == m_mainMenu.get();
    return stack->push(screen, under, under ? false : popup, newInputLayer);
}

// Removal is deferred to the next update; a screen already queued is not queued twice.
void VelmarisApp::popScreen(GenericScreen* screen) {
    if (screen && std::find(m_screensToPop.begin(), m_screensToPop.end(), screen) == m_screensToPop.end()) {
        m_screensToPop.push_back(screen);
    }
}

// Empty names are ignored.
void VelmarisApp::fireEvent(const std::string& name, const engine::Vector2<float>& position) {
    if (name.empty()) {
        return;
    }
    // During a game an event may be one the game scores or counts, not only an effect.
    if (IVelmarisGameMgr* const game = IVelmarisGameMgr::getInstance()) {
        game->fireScoringEvent(name, position, 0, std::string());
        return;
    }
    showFxScreenAt(*this, nullptr, name, position);
}

engine::Component* VelmarisApp::showFxScreen(const std::string& name, engine::Container* container) {
    Theme* const theme = getTheme();
    if (!theme) {
        return nullptr;
    }
    const engine::Ref<ParticleSystem> effect(theme->createParticleSystem(name));
    if (!effect) {
        return nullptr;
    }
    // Without a container the scene's "fx" layer is used; without both, nothing is shown.
    engine::Container* const target = container ? container : (m_scene ? m_scene->getLayer("fx") : nullptr);
    if (!target) {
        return nullptr;
    }
    target->addChild(effect.get());
    effect->setPosition(0.0f, 0.0f);
    effect->setScale(1.0f);
    effect->setOpacity(1.0f);
    // The effect is flagged to remove itself once it finishes playing.
    effect->setFlags(engine::kFlagRemoveWhenFinished);
    effect->play();
    return effect.get();
}

bool VelmarisApp::playSound(const std::string& name, float volume, float pitch) {
    // Returns false without playing when options are missing or sound is off.
    if (!m_options || !m_options->getSoundEnabled()) {
        return false;
    }
    Theme* const theme = getTheme();
    return theme && theme->playSound(name, volume, pitch);
}

void VelmarisApp::setSoundEnabled(bool enabled) {
    GenericApplication::setSoundEnabled(enabled);
}

void VelmarisApp::setMusicEnabled(bool enabled) {
    // stepMusicVolume moves the volume toward this target on each update.
    m_musicTargetVolume = enabled ? 1.0f : 0.0f;
    GenericApplication::setMusicEnabled(enabled);
}

void VelmarisApp::updateFullScreenOption(bool fullScreen) {
    if (!m_engine) {
        return;
    }
    m_engine->setFullScreen(fullScreen);
    // The engine may not switch as asked, so the actual mode is read back and drives the scene
    // layers, the stored option and m_fullScreen.
    const bool actual = m_engine->isFullScreen();
    if (m_scene) {
        m_scene->setFullscreenLayersVisible(actual);
    }
    if (m_options) {
        m_options->setFullScreen(actual);
    }
    m_fullScreen = actual;
    updateRestoreButton();
}

void VelmarisApp::updateRestoreButton() {
    if (m_windowOverlay && m_engine) {
        if (engine::Component* const restore = m_windowOverlay->getComponent("restore", true)) {
            const bool unavailable = m_engine->isWindowedModeUnavailable();
            // When windowed mode is unavailable, the restore button is hidden through its
            // suppressed flags and made non-interactive.
            if (unavailable) {
                restore->suppressedFlags |= engine::kFlagVisible;
            } else {
                restore->suppressedFlags &= ~engine::kFlagVisible;
            }
            restore->setInteractive(!unavailable);
        }
    }
    if (m_optionScreen) {
        m_optionScreen->updateFullScreenControls();
    }
}

bool VelmarisApp::isScreenShown(GenericScreen* screen) {
    return screen && ((m_skyStack && m_skyStack->holds(screen)) || (m_landStack && m_landStack->holds(screen)));
}

void VelmarisApp::requestClose() {
    if (m_state) {
        m_state->onCloseRequested();
    }
}

// Besides dropping the confirmation, puts the main menu back on the sky stack if it is not shown.
void VelmarisApp::cancelQuit() {
    m_quitRequested = false;
    popScreen(m_quitConfirm.get());
    if (m_mainMenu && !isScreenShown(m_mainMenu.get())) {
        pushScreen(m_mainMenu.get(), true, false, true);
    }
}

void VelmarisApp::onQuitConfirmButton(const std::string& action) {
    if (action == "quityes") {
        if (m_quitConfirm) {
            // Stops further input to the confirmation while the engine quits.
            m_quitConfirm->setInteractive(false);
        }
        if (m_engine) {
            m_engine->quit(0);
        }
        return;
    }
    // Any action other than "quityes" is treated as no.
    m_quitRequested = false;
    popScreen(m_quitConfirm.get());
}

void VelmarisApp::onFocusChanged(bool focused) {
    if (m_scene) {
        // Drops any mouse capture when focus changes. Losing focus then adds the "focus" throttle
        // reason, and gaining it removes that reason.
        m_scene->setCapture(nullptr);
    }
    focusSignal.emit(focused);
    if (auto* const game = dynamic_cast<VelmarisGameMgr*>(IVelmarisGameMgr::getInstance())) {
        game->onAppFocus(focused);
    }
    setThrottleReason("focus", !focused);
    m_focused = focused;
    updateHeroModeButtons();
}

void VelmarisApp::setViewMode(const std::string& name, bool on) {
    if (m_cursorMgr) {
        m_cursorMgr->setViewMode(name, this, on);
    }
}

void VelmarisApp::onButtonOver(engine::Component* button) {
    setViewMode("overbutton", true);
    if (auto* const named = dynamic_cast<ButtonBase*>(button)) {
        setViewMode("buttonname:" + named->getName(), true);
    }
}

void VelmarisApp::onButtonOut(engine::Component* button) {
    setViewMode("overbutton", false);
    if (auto* const named = dynamic_cast<ButtonBase*>(button)) {
        setViewMode("buttonname:" + named->getName(), false);
    }
}

void VelmarisApp::onLeftMouseDown(const engine::Vector2<int>&) {
    setViewMode("leftmousedown", true);
}

void VelmarisApp::onLeftMouseUp(const engine::Vector2<int>&) {
    setViewMode("leftmousedown", false);
}

void VelmarisApp::onRightMouseDown(const engine::Vector2<int>&) {
    setViewMode("rightmousedown", true);
}

void VelmarisApp::onRightMouseUp(const engine::Vector2<int>&) {
    setViewMode("rightmousedown", false);
}

void VelmarisApp::onFatalError(const char*, unsigned int, engine::ERROR_ACTION, const std::string&) {
    // A save that fails fatally comes back here: it must not save again. Reports from other threads leave the
    // options to the main thread, which reports their failure once more.
    static std::atomic<bool> saving{false};
    // The exchange lets only one save run at a time; a fatal error raised during that save returns
    // here at once.
    if (!m_engine || !m_engine->isMainThread() || saving.exchange(true)) {
        return;
    }
    // The options are moved out, so the application no longer holds them after the save.
    if (engine::Ref<VelmarisOptions> options = std::move(m_options)) {
        options->save();
    }
    m_engine->setFullScreen(false);
    saving = false;
}

void VelmarisApp::onKeyDown(int key) {
    VelmarisDebugManager* const debug = m_debugManager.get();
    // Only Ctrl+O in debug mode acts, and not while O is taken as part of the switch word.
    if (key != kKeyO || !debug || !debug->isCtrlHeld() || !debug->isDebugMode() || debug->isSwitchWordKey(key) ||
        !m_scene) {
        return;
    }
    // Shift picks the flat-fill view, otherwise the overdraw view; each press toggles it.
    bool& view = debug->isShiftHeld() ? m_scene->debugFlatFillView : m_scene->debugOverdrawView;
    view = !view;
}

void VelmarisApp::GameServices::setCursorViewMode(const std::string& name, const void* user, bool on) {
    if (m_app.m_cursorMgr) {
        m_app.m_cursorMgr->setViewMode(name, user, on);
    }
}

engine::Ref<ICellReward> VelmarisApp::GameServices::createCellReward(const std::string& name) {
    return createReward(name);
}

simplesound::SoundHandle* VelmarisApp::GameServices::playSoundHandle(const std::string& name, float volume,
                                                                     float pitch) {
    if (!m_app.m_options || !m_app.m_options->getSoundEnabled()) {
        return nullptr;
    }
    Theme* const theme = m_app.getTheme();
    return theme ? theme->playSoundHandle(name, volume, pitch) : nullptr;
}

bool VelmarisApp::GameServices::getShowTimerText() {
    return m_app.m_options && m_app.m_options->getShowTimerText();
}

float VelmarisApp::GameServices::getBonusThingyBonusLifetime() {
    // 0 when no user data is loaded.
    return m_app.m_userData ? m_app.m_userData->bonusThingyBonusLifetime : 0.0f;
}

bool VelmarisApp::GameServices::isDebugMode() {
    return m_app.m_debugManager && m_app.m_debugManager->isDebugMode();
}

bool VelmarisApp::GameServices::isCtrlHeld() {
    return m_app.m_debugManager && m_app.m_debugManager->isCtrlHeld();
}

Theme* VelmarisApp::GameServices::getCustomTheme() {
    // Reads the theme of the "__custom" data set pushed in the constructor.
    DataSet* const custom = m_app.m_customDataSet.get();
    return custom ? VelmarisTheme::fromDataSetTheme(custom->getTheme()) : nullptr;
}

bool VelmarisApp::GameServices::isShiftHeld() {
    return m_app.m_debugManager && m_app.m_debugManager->isShiftHeld();
}

bool VelmarisApp::GameServices::isSwitchWordKey(int keyCode) {
    return m_app.m_debugManager && m_app.m_debugManager->isSwitchWordKey(keyCode);
}
