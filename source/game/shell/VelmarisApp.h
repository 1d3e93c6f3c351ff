// VelmarisApp: the one game-side application: its start-up from its data class, the display, sound and music,
// the scene with its two menu stacks, the shell's screens and title menu, and the states from loading to play.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/ILoadingThread.h"
#include "data/MessageMap.h"
#include "data/classes/ApplicationClasses.h"
#include "engine/ErrorReport.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"
#include "game/IGameAppServices.h"
#include "game/progression/IGameFrameHost.h"
#include "game/shell/IShellApp.h"
#include "game/shell/ShellFunctions.h"
#include "game/shell/VelmarisUserManager.h"
#include "game/shell/VisitUrl.h"
#include "tools/GenericApplication.h"
#include "tools/IVelmarisApp.h"
#include "tools/RegionChangeState.h"
#include "tools/RequiredLayouts.h"
#include "tools/StaticState.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

class BassMusicPlayer;
class DataSet;
class GameMode;
class GenericScreen;
class HighScoreScreen;
class VelmarisJournal;
class MenuStack;
class MouseCursorMgr;
class TextItem;
class VelmarisOptions;
class VelmarisDebugManager;
class VelmarisOptionScreen;
class VelmarisScene;
class VelmarisUserData;

namespace engine {
struct UpdateContext;
}

class VelmarisApp : public GenericApplication,
                    public sigslot::HasSlots,
                    public IVelmarisApp,
                    public IUserScreenHost,
                    public IGameFrameHost,
                    public IShellApp,
                    public VelmarisPersistedClassInstance<VelmarisAppClass> {
public:
    // The application's states, member objects of the application.
    class AppState : public StaticState<VelmarisApp> {
    public:
        // Sets the application's quit request.
        virtual void onCloseRequested();
        virtual bool isGameRunning() { return false; }
        virtual bool allowsUpdate() { return true; }
        virtual void onShutdown() {}
    };
    class LoadingState : public AppState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        // No dialog exists yet: the program ends at once.
        void onCloseRequested() override;
        bool allowsUpdate() override;
        void onShutdown() override;

        engine::Ref<GenericScreen> loadingScreen;
        engine::Ref<ILoadingThread> loader;
        bool initializingShown = false;
        bool resumePending = false;
    };
    class TitleState : public AppState {
    public:
        void enter() override;
        void update(float dt) override;
    };
    class PlayState : public AppState {
    public:
        void update(float dt) override;
        bool isGameRunning() override { return true; }
    };
    class ResettingToTitleState : public RegionChangeState<AppState> {
    public:
        void enter() override;
        void onRegionChanged() override;
    };

    static constexpr const char* kCreditsLayout = layouts::kCredits.file;

    VelmarisApp(VelmarisAppClass* appClass, engine::PersistKey* key);
    ~VelmarisApp() override;

    // The instance factory of VelmarisAppClass.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    // engine::Application
    void describe(engine::AppDescriptor& descriptor) override;
    void createOptions(engine::AppDescriptor& descriptor) override;
    void registerMigrations(engine::Engine* engine) override;
    void init(engine::Engine* engine) override;
    void runScreenSaver(engine::Engine*) override {}
    void configure(engine::InstanceHandle, engine::WindowHandle) override {}
    void shutdown() override;

    // GenericApplication
    void setSoundEnabled(bool enabled) override;
    void setMusicEnabled(bool enabled) override;
    bool playSound(const std::string& name, float volume, float pitch) override;

    virtual void update(engine::UpdateContext* context);
    virtual void onFocusChanged(bool focused);

    // IGameFrameHost: the running game's view of the camera, the title, the high scores and the quit.
    void slideToRegion(float time, const std::string& region) override;
    float getRegionDistance(const std::string& region) override;
    std::string getTargetRegion() override;
    void finishRegionSlide() override;
    bool isScreenShown(GenericScreen* screen) override;
    void returnToTitle(bool showHighScores) override;
    bool isHighScore(int score, bool timed) override;
    void addHighScore(const std::string& userName, int score, bool untimed) override;
    std::string getCurrentUserName() override;
    void quit(int exitCode) override;
    void removeTitleMenu() override;
    void cancelQuit() override;
    bool unlockHeroMode() override;
    bool showOptionsScreen() override;

    // Restores the current user's story or hero mode from the user's key, starts it and enters play. False (and
    // the title stays) when the mode's class is missing.
    bool startGameMode(bool heroMode);
    GameMode* getGameMode() const { return m_gameMode.get(); }

    // IVelmarisApp
    Theme* getTheme() override;
    VelmarisScene* getScene() override { return m_scene.get(); }
    void setFullFrameRate(bool force) override;
    bool pushScreen(GenericScreen* screen, bool sky, bool popup, bool newInputLayer) override;
    void popScreen(GenericScreen* screen) override;
    const std::string& getVendorName() const { return getDataClass()->vendorName; }
    const std::string& getGameKey() const { return getDataClass()->gameKey; }

    // IShellApp and its IShellEvents
    void fireEvent(const std::string& name, const engine::Vector2<float>& position) override;
    engine::Component* showFxScreen(const std::string& name, engine::Container* container) override;
    float getGameTimeDivisor() override;

    // IUserScreenHost
    void pushScreen(GenericScreen* screen, bool popup) override { pushScreen(screen, true, popup, true); }
    void playSound(const std::string& name) override { playSound(name, 1.0f, 1.0f); }

    // Throttle, display and quit.
    void setThrottleReason(const std::string& reason, bool add);
    int getTargetFps() const;
    void updateFullScreenOption(bool fullScreen);
    void updateRestoreButton();
    void requestClose();
    void onQuitConfirmButton(const std::string& action);
    bool isQuitRequested() const { return m_quitRequested; }
    void setQuitRequested(bool requested) { m_quitRequested = requested; }

    // Music.
    void setMusic(const std::string& name);
    void pushMusic(const std::string& name);
    void popMusic();
    void playTopMusic();
    int stopMusic();
    const std::string& getCurrentMusicName() const { return m_currentMusicName; }
    std::deque<std::string>& getMusicStack() { return m_musicStack; }
    // One step of the music fade toward its target.
    void stepMusicVolume(float dt);

    // Screens and the title menu.
    void createScreens();
    void onTitleButton(const std::string& action);
    void setUser(std::string name);
    void popUserScreen();
    // Every player, new or returning, is greeted with "welcome"; "welcomeback" stays hidden.
    void updateWelcomeText();
    void updateHeroModeButtons();
    // A click on the locked Hero Mode button shows the main menu's "heromodelockedhint" for a few seconds.
    void showHeroModeLockedHint();
    void stepHeroModeLockedHint(float dt);
    static constexpr float kHeroModeLockedHintSeconds = 4.0f;
    void openHighScores();
    void showCredits();
    std::string getVersionText() const override;
    void recordGameVersion();
    void onWindowOverlayButton(const std::string& action);
    void onOptionsButton(const std::string& action);
    void onCreditsButton(const std::string& action);
    void onHighScoresButton(const std::string& action);
    void popQuitConfirm() { popScreen(m_quitConfirm.get()); }
    // On the title's entry after a game that asked for them; once.
    void openHighScoresIfDue();

    // Called for the title's "moregames" with the argument vector of the browser start; tests replace it.
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }

    // The player the screens take from the process; tests hand in their own.
    void setMusicPlayer(BassMusicPlayer* player);
    VelmarisOptions* getOptions() const { return m_options.get(); }
    VelmarisUserData* getUserData() const { return m_userData.get(); }
    VelmarisUserManager* getUserManager() const { return m_userManager.get(); }
    GenericScreen* getMainMenu() const { return m_mainMenu.get(); }
    GenericScreen* getWindowOverlay() const { return m_windowOverlay.get(); }
    GenericScreen* getQuitConfirm() const { return m_quitConfirm.get(); }
    VelmarisJournal* getCreditsJournal() const { return m_creditsJournal.get(); }
    VelmarisJournal* getHighScoreJournal() const { return m_highScoreJournal.get(); }
    HighScoreScreen* getTimedHighScores() const { return m_timedHighScores.get(); }
    HighScoreScreen* getUntimedHighScores() const { return m_untimedHighScores.get(); }
    VelmarisOptionScreen* getOptionScreen() const { return m_optionScreen.get(); }
    AppState* getState() const { return m_state; }
    void setState(AppState* state);
    bool isFocused() const { return m_focused; }
    float getMusicVolume() const { return m_musicCurrentVolume; }
    float getTotalTime() const { return m_totalTime; }

    sigslot::signal1<bool> focusSignal;

    // The record of the last finished level entry: the chapter sets it, a level's play empties it.
    const std::string& getLastLevelEntry() const { return m_lastLevelEntry; }

    // The custom data set "__custom" above the base set.
    DataSet* getCustomDataSet() const { return m_customDataSet.get(); }

    LoadingState loadingState;
    TitleState titleState;
    PlayState playState;
    ResettingToTitleState resettingToTitleState;

private:
    // The game objects' view of the application. The pause, the level, the statistics, the tooltips and the debug
    // cell classes are the running game's; without one there are none.
    class GameServices : public IGameAppServices {
    public:
        explicit GameServices(VelmarisApp& app) : m_app(app) {}
        engine::Component* showFxScreen(const std::string& name, engine::Container* container) override {
            return m_app.showFxScreen(name, container);
        }
        void setCursorViewMode(const std::string& name, const void* user, bool on) override;
        bool triggerTooltipsFor(const std::string& tooltips, ITooltipFocus* focus) override;
        bool isGamePaused() override;
        bool isDebugMode() override;
        bool isCtrlHeld() override;
        bool isShiftHeld() override;
        bool isSwitchWordKey(int keyCode) override;
        std::string getNextDebugCellClass(int& index) override;
        void addStats(const std::string& stat, float value) override;
        INormalGameLevel* getCurrentLevel() override;
        engine::Ref<ICellReward> createCellReward(const std::string& name) override;
        MessageMap& getMessageMap() override { return m_app.m_messageMap; }
        void pushMusic(const std::string& name) override { m_app.pushMusic(name); }
        void popMusic() override { m_app.popMusic(); }
        simplesound::SoundHandle* playSoundHandle(const std::string& name, float volume, float pitch) override;
        bool getShowTimerText() override;
        Theme* getCustomTheme() override;
        void setMusic(const std::string& name) override { m_app.setMusic(name); }
        void stopMusic() override { m_app.stopMusic(); }
        void setLastLevelEntry(const std::string& entry) override { m_app.m_lastLevelEntry = entry; }
        float getBonusThingyBonusLifetime() override;
        void fireEvent(const std::string& name, const engine::Vector2<float>& position) override {
            m_app.fireEvent(name, position);
        }

    private:
        VelmarisApp& m_app;
    };

    void connectEngineSignals(engine::Engine* engine);
    void applyThrottle();
    void removeQueuedScreens();
    void handleQuitRequest();
    void onButtonOver(engine::Component* button);
    void onButtonOut(engine::Component* button);
    void onLeftMouseDown(const engine::Vector2<int>&);
    void onLeftMouseUp(const engine::Vector2<int>&);
    void onRightMouseDown(const engine::Vector2<int>&);
    void onRightMouseUp(const engine::Vector2<int>&);
    void onDisplayChanged() { m_fullScreenSyncPending = true; }
    void onFatalError(const char* file, unsigned int line, engine::ERROR_ACTION action, const std::string& text);
    void onKeyDown(int key);
    void popShellScreens();
    HighScoreScreen* restoreHighScores(const std::string& valueName, const std::string& defaultClass);
    // A journal of the class item "naked" that reports its actions to handler; fatal when the class is missing.
    VelmarisJournal* createNakedJournal(void (VelmarisApp::*handler)(const std::string&));
    void visitUrl();
    void setViewMode(const std::string& name, bool on);
    // A land-stack screen popped: the running game lets go of its modal screen.
    void onLandScreenPopped(GenericScreen* screen);
    void releaseGameMode();

    engine::Ref<VelmarisUserManager> m_userManager;
    engine::Ref<VelmarisUserData> m_userData;
    engine::Ref<VelmarisScene> m_scene;
    engine::Ref<VelmarisOptionScreen> m_optionScreen;
    engine::Ref<GenericScreen> m_windowOverlay;
    engine::Ref<GenericScreen> m_quitConfirm;
    engine::Ref<GenericScreen> m_mainMenu;
    engine::Ref<VelmarisJournal> m_creditsJournal;
    engine::Ref<VelmarisJournal> m_highScoreJournal;
    engine::Ref<MenuStack> m_skyStack;
    engine::Ref<MenuStack> m_landStack;
    // The mode of the running game; held from the title's start until the slide back to the title ends.
    engine::Ref<GameMode> m_gameMode;
    engine::Ref<HighScoreScreen> m_timedHighScores;
    engine::Ref<HighScoreScreen> m_untimedHighScores;
    bool m_focused = true;
    bool m_fullScreen = false;
    bool m_showHighScoresOnTitle = false;
    bool m_lastGameWasStory = true;
    float m_heroModeLockedHintLeft = 0.0f;
    float m_totalTime = 0.0f;
    std::string m_currentMusicName;
    std::map<std::string, std::string> m_chosenMusicClips;
    std::deque<std::string> m_musicStack;
    bool m_fullFrameRateForced = false;
    std::set<std::string> m_throttleReasons;
    bool m_quitRequested = false;
    engine::Ref<MouseCursorMgr> m_cursorMgr;
    engine::Ref<VelmarisDebugManager> m_debugManager;
    bool m_fullScreenSyncPending = false;
    engine::Ref<DataSet> m_customDataSet;
    float m_musicTargetVolume = 1.0f;
    float m_musicCurrentVolume = 0.0f;
    bool m_lastFocus = false;
    std::vector<GenericScreen*> m_screensToPop;
    engine::Ref<TextItem> m_currentUserNameText;
    engine::Ref<VelmarisOptions> m_options;
    engine::Ref<BassMusicPlayer> m_musicPlayer;
    AppState* m_state = nullptr;
    engine::Engine* m_engine;
    UrlOpener m_urlOpener;
    // Named messages between data and code; lives as long as the application.
    MessageMap m_messageMap;
    std::string m_lastLevelEntry;
    GameServices m_gameServices{*this};
};

// The application as the game sees it, or null before init.
IVelmarisApp* getVelmarisApp();
// The application object itself, or null outside its init-to-destruction time.
VelmarisApp* getVelmarisAppObject();
// Set by the entry when the archive is mounted; the loading state reads it.
extern bool gArchiveInUse;
