// GameLevel: one normal level of a chapter. It owns the board and the level screen, keeps the books on every cell
// and pot, hands completed paths to unlock processors, chooses and spawns cells within the level's limits, drives
// the path-length meter and runs its states from the intro through play and the cool-down to the post-level counts.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/LevelClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"
#include "game/board/ICellPathSegment.h"
#include "game/level/IGameLevel.h"
#include "game/level/ILevelHost.h"
#include "game/level/INormalGameLevel.h"
#include "tools/LayoutState.h"
#include "tools/RequiredLayouts.h"
#include "tools/SceneObjectMixin.h"
#include "tools/StaticState.h"

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

class AutoCellLimiter;
class AutoCellSpawner;
class CellClass;
class DataSet;
class Gameboard;
class IBaseDataClass;
class IEnergyCell;
class IHostPot;
class IKrakenCell;
class ILevelHUD;
class PathId;
class PathLengthMeter;

namespace engine {
class PersistKey;
struct UpdateContext;
} // namespace engine

class GameLevel : public VelmarisClassInstance<GameLevelClass>,
                  public engine::Object,
                  public sigslot::HasSlots,
                  public SceneObjectMixin,
                  public IGameLevel,
                  public INormalGameLevel {
public:
    class LevelState : public StaticState<GameLevel> {
    public:
        virtual bool isPlayingNormally() { return false; }
        virtual bool isActive() { return true; }
        virtual bool isClickFrenzy() { return false; }
        virtual void onMouseDown(const engine::Vector2<int>&, int) {}
        virtual void onMouseMove(const engine::Vector2<int>&) {}
        virtual void onMouseWheel(const engine::Vector2<int>&, int) {}
        virtual void onPlayOver() {}
        virtual bool isDone() { return false; }
        virtual bool isPlayOver() { return false; }
        virtual bool isBeforeTally() { return true; }
    };
    using LevelLayoutState = LayoutState<LevelState>;

    class LevelInitState : public LevelState {};
    // Fades the level in, energizes the board and starts the building's sequence; "fadetime" + "warmuptime" later,
    // play begins (after the play tip, when the level has one).
    class LevelIntroState : public LevelLayoutState {
    public:
        void enter() override;
        void onLayoutDone() override;
    };
    class LevelPlayState : public LevelState {
    public:
        void enter() override;
        void exit() override;
        void suspend() override;
        void resume() override;
        void update(float dt) override;
        bool isPlayingNormally() override { return true; }
        void onMouseDown(const engine::Vector2<int>& point, int button) override;
        void onMouseMove(const engine::Vector2<int>& point) override;
        void onMouseWheel(const engine::Vector2<int>& point, int delta) override;
        void onPlayOver() override;

        float endpointSpawnTimer = 0.0f;
        float settleTimer = 0.0f;

    private:
        // Steps 13 of the frame: energize, update, re-settle at most four times, then the completed-path search.
        void settleBoard(float dt);
        void payOut(bool timerHeld);
        void driveTimer(float dt, bool settled);
    };
    // Waits for the board to calm down, runs the win actions of a won level once and closes its bubble.
    class LevelCoolDownState : public LevelLayoutState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        void onLayoutDone() override;
        bool isPlayOver() override { return true; }

        float wait = 0.0f;
        bool lost = false;
        bool winActionsDone = false;

    private:
        void runWinActions();
    };
    // The click frenzy: a click pays the cell out instead of turning it; the board settles without completing paths.
    class LevelClickFrenzyState : public LevelPlayState {
    public:
        void enter() override;
        void exit() override;
        void suspend() override {}
        void resume() override {}
        void update(float dt) override;
        bool isClickFrenzy() override { return true; }
        void onPlayOver() override {}
    };
    // After the last star: the clicked cells pay out one after another, the board bursts, and play resumes 2.0 s
    // after the frenzy ended.
    class LevelClickFrenzyCooldownState : public LevelPlayState {
    public:
        static constexpr float kExplodeDelay = 1.3f;
        static constexpr float kResumeDelay = 0.7f;
        void enter() override;
        void exit() override;
        void suspend() override {}
        void resume() override {}
        void update(float dt) override;
        void onMouseDown(const engine::Vector2<int>&, int) override {}
        void onMouseMove(const engine::Vector2<int>&) override {}
        void onMouseWheel(const engine::Vector2<int>&, int) override {}
        void onPlayOver() override {}

        float timer = 0.0f;
        bool exploded = false;
    };
    // The post-level counts hand over to the chooser when their layout is done.
    class LevelCountState : public LevelLayoutState {
    public:
        void onLayoutDone() override;
        bool isPlayOver() override { return true; }
        bool isBeforeTally() override { return false; }
    };
    // The remaining time counted into points over at most 3 s, five times faster after any action.
    class LevelTimeCountState : public LevelCountState {
    public:
        void enter() override;
        void update(float dt) override;
        void onLayoutShown() override { countTime = 0.0f; }
        void onAction(const std::string&) override { speed = 5.0f; }
        void onLayoutDone() override;
        void onBonusTick();
        // 3 s above 30 s left, 2 s above 15, 1 s above 10, else 0.5 s.
        static float durationFor(float timeLeft);

        float countDuration = 0.5f;
        float countTime = -1.0f;
        float timeLeft = 0.0f;
        float pointRemainder = 0.0f;
        // Points the count has added to the score so far.
        int pointsCounted = 0;
        float speed = 1.0f;
        float doneTimer = 1.0f;
    };
    // Pops the chest's lock, opens it and fires "jackpotbonus" jackpot events.
    class LevelJackpotCountState : public LevelCountState {
    public:
        void enter() override;
        void update(float dt) override;
        void onLayoutShown() override;
        void onAction(const std::string&) override;

        int phase = 0;
        float phaseTimer = 0.0f;
        float speed = 1.0f;
        int jackpotsLeft = 0;

    private:
        engine::Component* splatItem() const;
        void fireJackpot();
        void firePostJackpot();
    };
    // The coins on the scale thrown one by one into the bar of the building's tiers.
    class LevelCountMoneyState : public LevelCountState {
    public:
        struct Tier {
            std::string key;
            int threshold = 0;
            std::string item;
            int x = 0;
            std::string scoreEvent;
            int worldPoints = 0;
            std::string award;
        };

        void enter() override;
        void exit() override;
        void update(float dt) override;
        void onLayoutShown() override;
        void onAction(const std::string& action) override;
        // Where the bar stops for n coins past the level's goal, on tiers laid out at their x.
        static float targetFor(const std::vector<Tier>& tiers, float n, int goal, float barMax, float barLength,
                               size_t& reached);

        float barLength = 0.0f;
        float barMax = 0.0f;
        std::vector<Tier> tiers;
        bool coinLanded = false;
        bool skipping = false;
        bool starGrown = false;
        bool started = false;
        std::vector<engine::Ref<engine::Object>> flights;
        engine::Ref<engine::Component> coinLandItem;
        float barSpeed = 0.0f;
        float barX = 0.0f;
        float targetX = 0.0f;
        float coinsPerSecond = 0.0f;
        float coinRemainder = 0.0f;
        float speed = 1.0f;
        engine::Ref<engine::Component> bar;
        // The bar's width at scale 1.
        float barWidth = 0.0f;
        engine::Ref<engine::Component> debugText;
        size_t nextTier = 0;
        // Coins taken off the scale so far, shown in the layout's text "coinscounted" when it has one, beside its
        // words "coincountedword" (one coin) or "coinscountedword" (any other number).
        int coinsCounted = 0;

    private:
        void setUpBar();
        void throwCoins(int count);
        void showCoinsCounted();
        // The layout's words for the rank the bar has reached, "reached" followed by the tier's key name, in place
        // of those of the ranks before it.
        void showRankReached(size_t tier);
        void onCoinLanded();
        void onCoinLandedKind(int) { onCoinLanded(); }
        void advanceBar(float s);
        static void stretchTo(engine::Component* item, float x);
    };
    class LevelDoneState : public LevelState {
    public:
        bool isDone() override { return true; }
        bool isPlayOver() override { return true; }
        bool isBeforeTally() override { return false; }
    };
    // Fades the level out and lets go of the level's hold on itself once the fade has reached its target.
    class SelfDestructState : public LevelState {
    public:
        void enter() override;
        void update(float dt) override;
        bool isDone() override { return true; }
        bool isPlayOver() override { return true; }
        bool isBeforeTally() override { return false; }
    };

    // How often a limited path id is drawn again before the fallback id is used.
    static constexpr int kPathIdRedraws = 50;
    // Settle passes after a frame's board update.
    static constexpr int kSettlePasses = 4;
    // The screens the level opens by fixed name after a win.
    static constexpr const char* kLevelCompleteLayout = layouts::kLevelComplete.file;
    static constexpr const char* kJackpotCountLayout = layouts::kJackpotCount.file;
    static constexpr const char* kCoinMeterLayout = layouts::kCoinMeter.file;

    explicit GameLevel(GameLevelClass* levelClass);
    ~GameLevel() override;

    // The instance factory of GameLevelClass.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    // IGameLevel
    GenericScreen* getScreen() override { return m_screen.get(); }
    void update(float dt) override;
    void onMouseDown(const engine::Vector2<int>& point, int button) override;
    void onMouseMove(const engine::Vector2<int>& point) override;
    void onMouseWheel(const engine::Vector2<int>& point, int delta) override;
    void debugFinish() override {}
    void attachHUD(VelmarisHUD* hud) override;
    void detachHUD() override;
    std::string getBuildingTierName() override { return getDataClass()->buildingTierName; }
    float getFadeLevel() override { return m_screen ? m_fadeValue : 0.0f; }
    void setFadeTarget(float target) override { m_fadeTarget = target; }
    IVelmarisGameMgr* getTooltipHost() override;
    INormalGameLevel* asNormalLevel() override { return this; }
    IBonusGameLevel* asBonusLevel() override { return nullptr; }
    ISceneObject* asSceneObject() override { return this; }
    std::string getLevelIntro() override { return std::string(); }
    void start(ILevelHost* host) override;
    bool isDone() override;
    bool isPlayOver() override;
    bool offersContinue() override { return true; }
    bool isWon() override { return m_won; }
    std::string getSucceedOutro() override { return getDataClass()->successPostLevelLayout; }
    std::string getFailOutro() override { return std::string(); }
    std::string getText3() override { return std::string(); }
    std::string getText4() override { return std::string(); }
    bool countsMoney() override { return true; }
    bool isTimed() override;
    void reservedOperation1() override {}
    void reservedOperation2() override {}
    std::string getMidasIdleState() override { return "normalidle"; }
    void startMusicNow() override;
    float getProgress() override { return m_playTime; }
    bool isFadedIn() override { return m_fadeValue >= 1.0f; }
    bool isObjectSetEmpty() override;
    void updateObjectSet(bool release, const void* object) override;
    bool isStateActive() override;
    void selfDestruct() override;
    std::string takeResultString() override;
    uint64_t getLevelId() override { return m_levelId; }
    void copyBuildingTierName(std::string& tier, std::string& rankName, std::string& rankString,
                              int& rankValue) override;
    bool isPlayingNormally() override;
    void addLevelObject(engine::Component* object) override;
    void removeLevelObject(engine::Component* object) override;
    void getProhibitedTooltips(std::set<std::string>& tooltips) override;

    // INormalGameLevel
    IGameLevel* asGameLevel() override { return this; }
    IPathLengthMeter* getPathLengthMeter() override;
    IGameCell* createCell(const std::string& cellClass, const std::string& pathClass, const std::string& pathId,
                          bool ignoreCooldowns) override;
    IGameCell* buildCell(const std::string& cellClass, const std::string& pathClass,
                         const std::string& pathId) override;
    CellSpawningPool* findSpawningPool(const std::string& id) override;
    Direction getSpawnDirection() override { return Direction::fromIndex(3); }
    bool isBeforeTally() override;
    bool hasActiveProcessor() override { return !m_processors.empty(); }
    bool isClickFrenzy() override;
    void refreshEnergy() override;
    void forEachPot() override;
    void noteBoardChanged(const std::string& why) override;
    void setCellBusy(IGameCell* cell, bool busy) override;
    void registerCell(IGameCell* cell) override;
    void removeCell(IGameCell* cell) override;
    IUnlockProcessor* getCellOwner(IGameCell* cell) override;
    void setCellOwner(IGameCell* cell, IUnlockProcessor* owner) override;
    void releaseCell(IGameCell* cell) override;
    void onCellCounted(IGameCell* cell) override;
    void onFrenzyCellClicked(IGameCell* cell) override;
    void incClassCount(const std::string& cellClass) override;
    void decClassCount(const std::string& cellClass) override;
    void setLimitsEnabled(bool enabled) override { m_limitsOff = !enabled; }
    void incCounter() override { ++m_counter; }
    IClickFrenzyMeter* getClickFrenzyMeter() override;
    ISceneObject* getMidPotValue() override;
    void growStars() override;
    void requestEnd() override { m_endRequested = true; }
    void addPrivateItem(const std::string& name, IBaseDataItem* item) override;
    void clearCellHighlights() override;
    void forwardToOwner(IGameCell* cell) override;
    void registerPot(IPot* pot) override;
    void unregisterPot(IPot* pot) override;
    std::string chooseCellClass(const std::string& requested, bool ignoreCooldowns) override;
    engine::Vector2<float> getMidPotPosition() override;
    void onProcessorFinished() override;
    AutoCellLimiterClass* getLimiter(const std::string& name, int max, const std::string& convertTo) override;
    CellSpawningPool* createSpawningPool(const std::string& name, const std::string& poolClass) override;
    bool hasBusyCells() override { return !m_busyCells.empty(); }
    void playBoardSound() override;
    int chooseRandomPots(int count, std::set<IPot*>& pots, PotPredicate predicate, void* context) override;
    std::string chooseCellClassNoCooldown(const std::string& requested) override {
        return chooseCellClass(requested, true);
    }
    int getClassCount(CellClass* cellClass) override;
    IGameCell* spawnNormal(const std::string& cellClass, const std::set<std::string>& spawnTags) override;
    void removeMeterCell(IGameCell* cell) override;
    void addMeterCell(IGameCell* cell) override;
    void forEachCellRefresh() override;
    void popCoin(const std::string& animation, int value, const engine::Vector2<float>& position) override;
    void removeKraken(IGameCell* cell) override;
    bool allProcessorsIdle() override;
    Gameboard* getBoard() override { return m_board.get(); }
    int getCounter() override { return m_counter; }
    engine::Component* getFrenzyBacking() override;
    engine::Component* getNormalBacking() override;
    void findCompletedPaths() override;
    float takeTimeSinceMark() override;
    void resetBackground() override;
    void onCoinSpent() override {}

    // The level's primary operations.
    virtual void onPathCompleted(ICellPathSegment::SegmentList& path);
    virtual void layoutBoard();

    // The play state's services.
    void spawnFromPool(float dt);
    IGameCell* spawnAtEndpoints();
    void updateUnlockProcessors(float dt);
    void onProcessorDone(IUnlockProcessor* processor);
    // Switches to the state the post-level chooser picks for the asking state (none empties the history).
    void chooseNextPostLevelState(LevelState* asking);
    LevelState* choosePostLevelState(LevelState* asking);
    void switchState(LevelState* state) { m_stateMachine.setState(state); }
    // The ranks of the level's building tier with the level's coin thresholds for the game's play mode.
    void loadTierRanks(std::set<BuildingTierRank>& ranks);
    void convertTimeCells();
    PathId resolvePathId(const std::string& text, bool limit);
    bool isPathIdLimited(const PathId& id);

    // What the states, tests and tools read.
    LevelState* getCurrentState() const { return m_stateMachine.getState(); }
    ILevelHost* getHost() const { return m_host; }
    // The HUD's instruments, through the game manager; null without one.
    ILevelHUD* getHUD() const;
    PathLengthMeter* getMeter() const { return m_meter.get(); }
    float getFadeTarget() const { return m_fadeTarget; }
    bool isQuiet() const { return m_quiet; }
    int getJackpots() const { return m_jackpots; }
    int getChestTapCount() const { return m_chestTaps; }
    float getSpecialPoolCountdown() const { return m_specialCountdown; }
    bool isLimitsOff() const { return m_limitsOff; }
    bool isFadingToBuilding() const { return m_fadingToBuilding; }
    const std::string& getMusicName() const { return m_musicName; }
    const std::set<IGameCell*>& getAllCells() const { return m_allCells; }
    const std::set<IGameCell*>& getEnergyCells() const { return m_energyCells; }
    const std::set<IGameCell*>& getDestructibleCells() const { return m_destructibleCells; }
    const std::set<IGameCell*>& getTimeCells() const { return m_timeCells; }
    const std::set<IGameCell*>& getBusyCells() const { return m_busyCells; }
    const std::set<IKrakenCell*>& getKrakens() const { return m_krakens; }
    const std::set<std::string>& getColourTable() const { return m_colours; }
    const std::map<std::string, std::set<IPot*>>& getPotsByTag() const { return m_potsByTag; }
    const std::vector<std::set<IGameCell*>>& getEnergyCellsByRank() const { return m_energyByRank; }
    const std::list<engine::Ref<AutoCellLimiter>>& getLimiters() const { return m_limiters; }
    const std::list<engine::Ref<AutoCellSpawner>>& getSpawners() const { return m_spawners; }
    size_t getProcessorCount() const { return m_processors.size(); }
    int getCooldownLeft(CellClass* cellClass) const;
    void setCooldownLeft(CellClass* cellClass, int turns) { m_cooldownLeft[cellClass] = turns; }
    bool isBoardChanged() const { return m_boardChanged; }
    bool isPayoutPending() const { return m_payoutPending; }
    const std::set<IGameCell*>& getClickedCells() const { return m_clickedCells; }
    const std::map<int, int>& getCoinCounts() const { return m_coinCounts; }
    // The frenzy's start and end, from the HUD's star meter.
    void onFrenzyStarted() { switchState(&clickFrenzyState); }
    void onFrenzyEnded() { switchState(&clickFrenzyCooldownState); }

    LevelInitState initState;
    LevelIntroState introState;
    LevelPlayState playState;
    LevelClickFrenzyState clickFrenzyState;
    LevelClickFrenzyCooldownState clickFrenzyCooldownState;
    LevelCoolDownState coolDownState;
    LevelTimeCountState timeCountState;
    LevelJackpotCountState jackpotCountState;
    LevelCountMoneyState countMoneyState;
    LevelDoneState doneState;
    SelfDestructState selfDestructState;

private:
    void buildScreen();
    void createBoard();
    void setFadeLevel(float value);
    void stepFadeToward(float target, float dt);
    void onChestTapped();
    void connectFrenzySignals(ILevelHUD* hud);
    void onSelfDestructTick(engine::UpdateContext* context);
    engine::Component* findComponent(const std::string& name) const;
    // Puts a new cell into the books.
    void addCell(IGameCell* cell);
    IGameCell* replaceCell(IGameCell* old, const std::string& cellClass);
    IHostPot* chooseSpawnTarget(CellClass* cellClass, const std::set<std::string>& spawnTags);
    void collectSpawnCandidates(int spacing, const std::set<CellClass*>& avoided, const std::set<std::string>& tags,
                                std::vector<IGameCell*>& candidates);
    bool hasPathShape(IGameCell* cell, const PathId& id);
    // The level's coin scale reached its goal (landed coins only, as an integer).
    bool coinGoalReached();
    bool landedPlusFlyingReachedGoal();
    void playSounds(const std::set<std::string>& names);
    // A running game mode that is not timed: there the cool-down counts every level's play time.
    static bool inUntimedGame();

    ILevelHost* m_host = nullptr;
    bool m_endRequested = false;
    bool m_firstSpawnTooltipShown = false;
    CellClass* m_timeCellClass = nullptr;
    engine::Ref<GenericScreen> m_screen;
    engine::Ref<Gameboard> m_board;
    std::set<IGameCell*> m_timeCells;
    std::set<IGameCell*> m_allCells;
    std::set<IGameCell*> m_destructibleCells;
    std::set<IGameCell*> m_energyCells;
    std::set<IKrakenCell*> m_krakens;
    std::vector<std::set<IGameCell*>> m_energyByRank;
    std::map<CellClass*, std::set<IGameCell*>> m_cellsByClass;
    std::set<std::string> m_colours;
    std::map<std::string, std::set<IPot*>> m_potsByTag;
    std::set<IGameCell*> m_announcedCells;
    // Energy cells whose completed-path signal reaches the level; each is connected once.
    std::set<IEnergyCell*> m_connectedEnergyCells;
    std::map<CellClass*, int> m_pendingCounts;
    std::list<engine::Ref<AutoCellSpawner>> m_spawners;
    engine::Ref<AutoCellLimiter> m_endpointLimiter;
    std::list<engine::Ref<AutoCellLimiter>> m_limiters;
    std::map<std::string, engine::Ref<AutoCellLimiterClass>> m_limiterClasses;
    bool m_limitsOff = false;
    int m_chestTaps = 0;
    engine::Ref<CellSpawningPool> m_specialPool;
    float m_specialCountdown = 0.0f;
    std::set<IGameCell*> m_busyCells;
    std::map<CellClass*, int> m_cooldownLeft;
    std::map<CellClass*, int> m_cooldownLength;
    engine::Ref<PathLengthMeter> m_meter;
    engine::Ref<GenericScreen> m_playTip;
    std::vector<engine::Ref<IUnlockProcessor>> m_processors;
    std::vector<engine::Ref<IUnlockProcessor>> m_finishedProcessors;
    std::map<IGameCell*, engine::Ref<IUnlockProcessor>> m_cellOwners;
    std::map<IUnlockProcessor*, std::set<IGameCell*>> m_ownedCells;
    std::multiset<const void*> m_busyObjects;
    float m_quietDelay = 0.05f;
    bool m_quiet = false;
    bool m_payoutPending = false;
    bool m_boardChanged = false;
    std::string m_musicName;
    float m_musicDelay = -1.0f;
    float m_playTime = 0.0f;
    int m_counter = 0;
    float m_backgroundRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool m_backgroundExcluded = false;
    float m_fadeTarget = 0.0f;
    float m_fadeValue = 0.0f;
    float m_timeMark = 0.0f;
    int m_jackpots = 0;
    uint64_t m_levelId = 0;
    BuildingTierRank m_reachedRank;
    bool m_rankReached = false;
    bool m_won = false;
    std::map<int, int> m_coinCounts;
    std::vector<engine::Ref<engine::Component>> m_levelObjects;
    std::set<LevelState*> m_stateHistory;
    bool m_fadingToBuilding = false;
    engine::Ref<DataSet> m_privateData;
    bool m_chestConnected = false;
    // The cells clicked in the running frenzy; a cell that leaves the level leaves the set.
    std::set<IGameCell*> m_clickedCells;
    // The star meter whose frenzy signals reach the level.
    sigslot::signal0* m_frenzyStarted = nullptr;
    sigslot::signal0* m_frenzyEnded = nullptr;
    engine::Ref<GameLevel> m_selfHold;
    bool m_tickConnected = false;
    StaticStateMachine<LevelState> m_stateMachine{this};
};
