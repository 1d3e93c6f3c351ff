// VelmarisGameMgr: the manager of one running game: its persisted progress (score, continues, stars, chapter and
// bonus level), the checkpoint, the score rules and scoring events, and the machine of ten game states that leads
// from a chapter's intro through play and outro to the map and the next chapter, with the pause and the dialogs.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/ApplicationClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"
#include "game/hud/ICoinFlip.h"
#include "game/progression/GameProgress.h"
#include "game/progression/GrowStar.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "tools/LayoutState.h"
#include "tools/RequiredLayouts.h"
#include "tools/StaticState.h"

#include <deque>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {
class Container;
struct UpdateContext;
} // namespace engine

class GameCheckpoint;
class GameStats;
class GameStatsScreen;
class GenericScreen;
class IGameMode;
class ILoadingThread;
class ILevelHUD;
class IVelmarisChapter;
class SplatFactory;
class VelmarisJournal;
class VelmarisMap;
class VelmarisHUD;
class VelmarisTooltip;

class VelmarisGameMgr : public engine::Object,
                        public sigslot::HasSlots,
                        public VelmarisPersistedClassInstance<VelmarisGameMgrClass>,
                        public IVelmarisGameMgr {
public:
    // The base of the ten game states.
    class GameState : public StaticState<VelmarisGameMgr> {
    public:
        // Most states open the quit dialog over themselves.
        virtual void onQuitRequest() {}
        virtual void onMouseDown(const engine::Vector2<int>& /*point*/, int /*button*/) {}
        virtual void onMouseWheel(const engine::Vector2<int>& /*point*/, int /*delta*/) {}
        virtual bool isPaused() { return false; }
        virtual void showScreen(const void* /*handle*/) {}
        virtual void onScreenClosed(const void* /*handle*/) {}
        // No state supplies a tooltip host of its own.
        virtual IVelmarisGameMgr* getTooltipHost() { return nullptr; }
        virtual void start() {}
        virtual bool canPause() { return true; }
        // The state's name in the game's event log.
        virtual const char* getName() const = 0;

    protected:
        // The quit dialog over the current state.
        void enterQuitConfirm();
    };
    using SubState = StaticSubState<GameState>;

    class GameInitState : public GameState {
    public:
        // The first chapter loads once the game's data set is in.
        void start() override;
        void update(float dt) override;
        bool canPause() override { return false; }
        const char* getName() const override { return "GameInit"; }

        bool startPending = false;
    };
    class ChapterIntroState : public GameState, public sigslot::HasSlots {
    public:
        void enter() override;
        void update(float dt) override;
        void exit() override;
        void suspend() override;
        void resume() override;
        void onQuitRequest() override { enterQuitConfirm(); }
        bool canPause() override { return false; }
        const char* getName() const override { return "ChapterIntro"; }
        // Once the chapter's first data are in: its data, scene object and intro pages.
        void beginIntro();
        void onJournalClosed();
        void onJournalCloseRequest();

        bool landingStarted = false;
        bool introDone = false;
        bool preDataPending = false;
    };
    class PlayState : public GameState {
    public:
        void enter() override;
        void update(float dt) override;
        void onQuitRequest() override { enterQuitConfirm(); }
        void onMouseDown(const engine::Vector2<int>& point, int button) override;
        void onMouseWheel(const engine::Vector2<int>& point, int delta) override;
        bool canPause() override;
        const char* getName() const override { return "Play"; }
    };
    class PauseState : public SubState, public sigslot::HasSlots {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        void onQuitRequest() override { enterQuitConfirm(); }
        void onMouseDown(const engine::Vector2<int>& point, int button) override;
        bool isPaused() override { return true; }
        void showScreen(const void* handle) override { handles.insert(handle); }
        void onScreenClosed(const void* handle) override { handles.erase(handle); }
        bool canPause() override { return true; }
        const char* getName() const override { return "Pause"; }
        // The in-game menu's commands.
        void onMenuCommand(const std::string& action);

        std::set<const void*> handles;
    };
    class ChapterOutroState : public GameState, public sigslot::HasSlots {
    public:
        void enter() override;
        void update(float dt) override;
        void exit() override;
        void suspend() override;
        void resume() override;
        void onQuitRequest() override { enterQuitConfirm(); }
        bool canPause() override { return false; }
        const char* getName() const override { return "ChapterOutro"; }
        void finish();
        void onJournalOpened();
        void onCloseRequest();
        void onPageDown();
        // Every intro and outro page of the chapter, intro pages first, recorded in the journal as read.
        void recordPagesRead();

        bool closeRequested = false;
        bool pageDownRequested = false;
        bool currentStarted = false;
        // The journal's closed signal and the close request may both finish the outro; it finishes once.
        bool finished = false;
        engine::Ref<GameStatsScreen> currentScreen;
        std::deque<engine::Ref<GameStatsScreen>> queuedScreens;
    };
    class MapState : public GameState, public sigslot::HasSlots {
    public:
        void enter() override;
        void exit() override;
        void onQuitRequest() override { enterQuitConfirm(); }
        bool canPause() override { return false; }
        void suspend() override;
        void resume() override;
        const char* getName() const override { return "Map"; }
        void onMapShown();
        void onMapRevealed();
        void onMapClosed();
    };
    class InGameMapState : public SubState, public sigslot::HasSlots {
    public:
        void enter() override;
        void exit() override;
        void onQuitRequest() override { enterQuitConfirm(); }
        bool isPaused() override { return true; }
        bool canPause() override { return false; }
        void update(float dt) override;
        void suspend() override;
        void resume() override;
        const char* getName() const override { return "InGameMap"; }
        void onMapClosed();

        bool closePending = false;
    };
    class QuitConfirmState : public LayoutState<SubState> {
    public:
        void enter() override;
        void onAction(const std::string& action) override;
        void onLayoutDone() override;
        void onQuitRequest() override;
        // The dialogs hold the game without being a pause: a screen that opens or closes meanwhile belongs to the
        // pause below them (or opens one over them). No pause request opens the menu over them.
        bool canPause() override { return false; }
        const char* getName() const override { return "QuitConfirm"; }
    };
    class EndGameConfirmState : public LayoutState<SubState> {
    public:
        void enter() override;
        void onAction(const std::string& action) override;
        void onLayoutDone() override;
        void onQuitRequest() override { enterQuitConfirm(); }
        bool canPause() override { return false; }
        const char* getName() const override { return "EndGameConfirm"; }
    };
    // Brings the backdrop that the chapter tinted back to its full colours while the camera leaves the playing
    // field, and at once when it goes.
    class BackgroundFader : public sigslot::HasSlots, public engine::Object {
    public:
        BackgroundFader();
        ~BackgroundFader() override;
        BackgroundFader(const BackgroundFader&) = delete;
        BackgroundFader& operator=(const BackgroundFader&) = delete;

        void onUpdate(engine::UpdateContext* context);
        // Raises the colour of each backdrop layer by 3 x dt towards white, while the camera is off the land.
        static void step(float dt);
    };
    class GameOverState : public LayoutState<GameState> {
    public:
        void enter() override;
        void onAction(const std::string& action) override;
        void onLayoutDone() override;
        void onQuitRequest() override { enterQuitConfirm(); }
        bool canPause() override { return false; }
        const char* getName() const override { return "GameOver"; }

        // Set by gameOver from the score the game ended with: the screen offers the high-score entry.
        bool highScoreEarned = false;
        bool openHighScores = false;
        engine::Ref<BackgroundFader> fader;
    };

    static constexpr const char* kGameOverLayout = layouts::kGameOver.file;
    static constexpr const char* kGameOverNoHighScoreLayout = layouts::kGameOverNoHighScore.file;
    static constexpr const char* kEnd = "__end";
    static constexpr const char* kStatScreenPrefix = "__statscreen/";
    // The developer's speed step of divisor 1.
    static constexpr int kNormalSpeedStep = 4;

    VelmarisGameMgr(VelmarisGameMgrClass* gameClass, engine::PersistKey* key);
    ~VelmarisGameMgr() override;
    VelmarisGameMgr(const VelmarisGameMgr&) = delete;
    VelmarisGameMgr& operator=(const VelmarisGameMgr&) = delete;

    // The instance factory of VelmarisGameMgrClass (and the checkpoint's "__default" class).
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();
    // The running game's manager, or null.
    static VelmarisGameMgr* get();

    // Life.
    void startGame(IGameMode* mode);
    void update(float dt);
    // The current state's start (the init state loads the current chapter).
    void startCurrentState();

    // Input.
    void onMouseDown(const engine::Vector2<int>& point);
    void onRightMouseDown(const engine::Vector2<int>& point);
    void onMouseWheel(const engine::Vector2<int>& point, int delta);
    void forwardMouseToLevel(const engine::Vector2<int>& point);
    // A window point in the scene's camera space, where the levels place their boards.
    engine::Vector2<int> toScenePoint(const engine::Vector2<int>& point) const;
    // The pause keys (Escape, space) outside the developer's Ctrl keys; with the debug mode and Ctrl, the
    // developer keys.
    void handleDebugKey(int key);
    // The developer's coin modes end with their keys, whatever the debug mode.
    void onDebugKeyUp(int key);
    bool isThrowingDebugCoins() const { return m_throwCoinsMode; }
    bool isTakingDebugCoins() const { return m_takeCoinsMode; }
    void onWindowRestored();
    void onAppFocus(bool active);
    // A quit request of the application, for the current state.
    void onQuitRequest();

    // Tooltips: one shown at a time while the camera rests on the land and the chapter allows it; a shown tooltip
    // pauses the game. A tooltip is queued only when allowed (the coin scale short of its goal, the game class's
    // "tooltipsallowed", the user's switch and seen set, the chapter's suppressions).
    bool canShowTooltip(const std::string& name);
    VelmarisTooltip* queueTooltipFor(const std::string& name, const std::string& corner, ITooltipFocus* focus);
    VelmarisTooltip* queueTooltipAt(const engine::Vector2<float>& point, const std::string& name,
                                    const std::string& corner);
    // Dismisses the shown and the queued tooltips of that name; only the part before the first "/" counts.
    void triggerTooltip(const std::string& name);
    void dismissAllTooltips();
    void updateTooltips(float dt);
    VelmarisTooltip* getShownTooltip() const { return m_shownTooltip.get(); }
    const std::deque<engine::Ref<VelmarisTooltip>>& getTooltipQueue() const { return m_tooltipQueue; }

    // Pause and screens.
    void showScreen(const void* handle);
    void closeScreen(const void* handle);
    void onModalScreenClosed(GenericScreen* screen);
    void onModalScreenAction(const std::string& action);
    void resumeLevel();
    void resumeGame();

    // State switches.
    void setState(GameState* state);
    void pushOverlay(SubState* overlay);
    // The overlay exits and the state it covered resumes.
    void closeOverlay(SubState& overlay);
    void enterChapterIntro();
    void enterInGameMap();
    GameState* getState() const { return m_machine.current; }

    // Chapters and bonus levels.
    void loadCurrentChapter();
    bool loadChapter();
    void jumpToChapter(const std::string& name);
    // After a jump: the in-game map gets the buildings of the chapters before this one from the mode's best
    // pictures, and the statues of the bonus levels before the chapter's own that the chapter select holds.
    void syncMapsToChapter(const std::string& chapter);
    void advanceChapter();
    bool isPastLastChapter() const;
    std::string getCurrentBonusLevel() const;
    void advanceBonusLevel();
    void addBonusLevelToMaps(const std::string& name);
    void releaseChapter();

    // Ends of a game.
    void gameOver();
    void gameComplete();
    void endGame();

    // Score and continues.
    void initContinueThresholds(int score);
    static void addScoreCallback(int points);
    engine::Ref<VelmarisScoringEvent> fireOneScoringEvent(const std::string& name,
                                                          const engine::Vector2<float>& position, int value,
                                                          const std::string& text);
    float getTotalMultiplier() const { return m_totalMultiplier; }
    int getNextThreshold() const { return m_nextThreshold; }
    int getContinues() const { return m_progress.continues; }
    void useContinue() { m_progress.useContinue(); }

    // Persistence and the checkpoint.
    void restoreProgress();
    void saveAll();
    void saveCheckpoint();
    void restoreCheckpoint();
    bool deleteChapterKey(const std::string& name);
    bool deleteCheckpointKey(const std::string& name);
    GameProgress& getProgress() { return m_progress; }

    // Other services.
    void setWorldPoints(const std::string& name, int value);
    std::string getNextDebugCellClass(int& index);
    // The statistics screen of that item name, or null.
    GameStatsScreen* getStatsScreen(const std::string& name);
    VelmarisMap* getInGameMap() const { return m_inGameMap.get(); }
    VelmarisJournal* getJournal() const { return m_journal.get(); }
    GameStats* getGameStats() const { return m_gameStats.get(); }
    SplatFactory* getSplatFactory() const { return m_splatFactory.get(); }
    GenericScreen* getInGameMenu() const { return m_inGameMenu.get(); }
    IGameMode* getGameMode() const { return m_gameMode; }
    bool isPauseRequested() const { return m_pauseRequested; }
    bool isBlurPausePending() const { return m_blurPausePending; }
    // The states and operations of the game in order, for logs and tests.
    sigslot::signal1<const std::string&> eventSignal;
    void logEvent(const std::string& event) override { eventSignal.emit(event); }

    // IVelmarisGameMgr
    IVelmarisChapter* getChapter() override { return m_chapter.get(); }
    IGameLevel* getCurrentLevel() override;
    VelmarisHUD* getHUD() override { return m_hud.get(); }
    GameModeClass* getGameModeClass() override;
    bool isPaused() override;
    void requestPause() override;
    void showModalScreen(GenericScreen* screen) override;
    void addScore(int points) override;
    int getScore() override { return m_progress.score; }
    void setScoreMultiplier(const std::string& name, float factor, bool flag) override;
    void setScoreMultipliersActive(bool active) override;
    engine::Ref<VelmarisScoringEvent> fireScoringEvent(const std::string& names, const engine::Vector2<float>& position,
                                                       int value, const std::string& text) override;
    Splat* spawnSplat(const std::string& name, const engine::Vector2<float>& position, Splat::Callback callback,
                      const std::string& format, int value) override;
    void addStat(const std::string& name, float value) override;
    void addStats(const std::string& names, float value) override;
    bool triggerTooltipsAt(const std::string& names, const engine::Vector2<float>& point) override;
    bool triggerTooltipsFor(const std::string& names, ITooltipFocus* focus) override;
    void closeTooltip(const std::string& name) override { triggerTooltip(name); }
    void spawnGrowStar(engine::Component* container, bool hold, float baseScale) override;
    int getGrowStarCount() override { return static_cast<int>(m_growStars.size()); }
    void spitAcidOnCoins(const std::string& animation, const engine::Vector2<float>& from) override;
    int getProgressValue(const std::string& name, int fallback) override;
    void setProgressValue(const std::string& name, int value) override;
    void throwCoin(const std::string& animation, int value, const engine::Vector2<float>& position, float startScale,
                   const std::string& coinEffect) override;
    void addStar(float scale, float launchSpeed, const engine::Vector2<float>& position) override;
    void triggerMidasEvent(const std::string& name) override;
    void setMidasCondition(const std::string& name, bool on) override;
    void triggerMidasDudeEvent(const std::string& name) override;
    IVelmarisGameMgr* getTooltipHost() override;
    void stopGameTimer() override;
    void setJackpotChestEnabled(bool enabled) override;
    void addFreeze(float seconds) override;
    void setFrozen(bool freeze, bool playEffects, bool force) override;
    ILevelHUD* getLevelHUD() override;
    void updateGrowStars() override;
    float getScoreMultiplier() override { return m_totalMultiplier; }
    bool removeFrenzyStar(const engine::Vector2<float>& position) override;

    sigslot::signal1<bool> pausedSignal;
    float timeDivisor = 1.0f;
    float skySlideTime = 1.0f;

    GameInitState gameInitState;
    ChapterIntroState chapterIntroState;
    PlayState playState;
    PauseState pauseState;
    ChapterOutroState chapterOutroState;
    MapState mapState;
    InGameMapState inGameMapState;
    QuitConfirmState quitConfirmState;
    EndGameConfirmState endGameConfirmState;
    GameOverState gameOverState;

private:
    // The current state and the states the overlays over it cover, topmost first.
    std::vector<GameState*> getStateChain() const;
    // The first paused state of that chain; null when none is.
    GameState* findPausedState() const;
    // The chapter position as an index into "chapterprogression" (its size past the end).
    size_t indexOf(const std::vector<std::string>& list, const std::string& name) const;
    void recountStarsAndPersist();
    // Gives the game mode the description of the chapter the progress names.
    void describeCurrentChapter();
    // The in-game menu over a state that can pause, when a pause was asked for and the menu is not up yet.
    void openRequestedPause();
    void connectInput();
    void buildSceneObjects();
    void loadGameDataSet();
    // True once the game's data set (if any) is pushed.
    bool pollGameDataSet();
    void deleteRunningChapterKey();
    // The game's HUD from "hudclass", on the scene layer "hud"; none when the data lack that HUD class.
    void buildHUD();
    // Grow stars and the developer's coins, each frame with the divided dt.
    void updateGrowStarList(float dt);
    void updateDeveloperCoins(float dt);
    void handleDeveloperKey(int key);
    // Ctrl+G: test values for the statistics that the game's and the chapter's sets declare.
    void addTestStats();
    void throwRandomCoin();
    void flipCoinOffScale();

    bool m_pauseRequested = false;
    engine::Ref<GameCheckpoint> m_checkpoint;
    size_t m_chapterPos = 0;
    size_t m_bonusPos = 0;
    IGameMode* m_gameMode = nullptr;
    engine::Ref<IVelmarisChapter> m_chapter;
    engine::Ref<engine::Container> m_levelContainer;
    engine::Ref<GenericScreen> m_inGameMenu;
    engine::Ref<GameStats> m_gameStats;
    engine::Ref<GenericScreen> m_modalScreen;
    std::deque<engine::Ref<VelmarisTooltip>> m_tooltipQueue;
    engine::Ref<VelmarisTooltip> m_shownTooltip;
    engine::Ref<SplatFactory> m_splatFactory;
    engine::Ref<VelmarisMap> m_inGameMap;
    engine::Ref<VelmarisJournal> m_journal;
    engine::Ref<VelmarisHUD> m_hud;
    bool m_blurPausePending = false;
    int m_nextThreshold = 10000;
    std::set<int>::const_iterator m_thresholdPos;
    int m_thresholdStep = 1;
    GameProgress m_progress;
    bool m_chapterJumpPending = false;
    std::map<std::string, float> m_scoreMultipliers;
    float m_totalMultiplier = 1.0f;
    bool m_multipliersActive = false;
    bool m_dataSetPushed = false;
    engine::Ref<ILoadingThread> m_loader;
    std::list<GrowStar> m_growStars;
    bool m_throwCoinsMode = false;
    bool m_shiftHeld = false;
    bool m_takeCoinsMode = false;
    float m_developerAccumulator = 1.0f;
    std::vector<engine::Ref<ICoinFlip>> m_developerFlights;
    bool m_scaleSmoothing = false;
    // The developer's speed step, which timeDivisor follows; every game starts at normal speed.
    int m_divisorIndex = kNormalSpeedStep;
    StaticStateMachine<GameState> m_machine{this};
};
