// VelmarisChapter: one chapter of a running game. It plays the entries of its "levelprogression" one after the other
// (level names and "__bonus" slots), keeps its place, statistics and buffered world points in its key under the
// running game's root, and hosts the level it runs. Its states load its data sets, show its layouts, run each
// level, ask about a continue after a lost level and report the chapter done.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/ILoadingThread.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/sigslot.h"
#include "game/level/ILevelHost.h"
#include "game/progression/IVelmarisChapter.h"
#include "tools/LayoutSource.h"
#include "tools/LayoutState.h"
#include "tools/RequiredLayouts.h"
#include "tools/StaticState.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>

namespace engine {
class Container;
class Image;
class Surface;
} // namespace engine

class BuildingCompRegistry;
class GameStats;
class GenericScreen;
class IGameLevel;
class VelmarisBuilding;

class VelmarisChapter : public engine::Object,
                        public sigslot::HasSlots,
                        public VelmarisPersistedClassInstance<VelmarisChapterClass>,
                        public IVelmarisChapter,
                        public ILevelHost {
public:
    class ChapterState : public StaticState<VelmarisChapter> {
    public:
        virtual bool canShowTooltips() { return false; }
        virtual bool isDone() { return false; }
        virtual bool isLevelFadedIn() { return false; }
        virtual void onMouseDown(int /*x*/, int /*y*/, int /*button*/) {}
        virtual void onMouseWheel(int /*x*/, int /*y*/, int /*delta*/) {}
        virtual void skip() {}
        virtual bool isDataLoaded() { return true; }
        virtual void loadData() {}
        virtual void startLoading() {}
        virtual bool isPreDataLoaded() { return true; }
        virtual void beginChapter() {}
        virtual const char* getName() const = 0;
    };
    using ChapterLayoutState = LayoutState<ChapterState>;

    class InitialChapterState : public ChapterState {
    public:
        void startLoading() override;
        const char* getName() const override { return "Initial"; }
    };
    // Loads one of the chapter's two data sets on the loading thread, polled once a frame.
    class LoadingState : public ChapterState {
    public:
        void update(float dt) override;
        void exit() override;
        void startLoader(const std::string& setName, int priority);

        bool loaded = false;
        std::string setName;
        engine::Ref<ILoadingThread> loader;
    };
    class LoadingChapterPreDataState : public LoadingState {
    public:
        void enter() override;
        bool isPreDataLoaded() override { return loaded; }
        void loadData() override;
        const char* getName() const override { return "LoadingPreData"; }
    };
    class LoadingChapterDataState : public LoadingState {
    public:
        void enter() override;
        bool isDataLoaded() override { return loaded; }
        void beginChapter() override;
        const char* getName() const override { return "LoadingData"; }
    };
    class PreChapterState : public ChapterLayoutState {
    public:
        void enter() override;
        void onLayoutDone() override;
        const char* getName() const override { return "PreChapter"; }
    };
    class LevelWaitState : public ChapterState {
    public:
        const char* getName() const override { return "LevelWait"; }
    };
    class LevelStatuesThrowingCoinsState : public ChapterState, public sigslot::HasSlots {
    public:
        void enter() override;
        void update(float dt) override;
        const char* getName() const override { return "StatuesThrowingCoins"; }
        void onCoinsDone() { statuesDone = true; }

        bool statuesDone = false;
    };
    class LevelPlayState : public ChapterState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        bool canShowTooltips() override;
        bool isLevelFadedIn() override;
        void onMouseDown(int x, int y, int button) override;
        void onMouseWheel(int x, int y, int delta) override;
        void skip() override;
        const char* getName() const override { return "LevelPlay"; }

        engine::Ref<IGameLevel> level;
        // The level's data item, for reports on the outro it names.
        std::string levelKind;
        std::string levelName;
    };
    // The building plays the rank the level reached; a chapter without a building is done at once.
    class LevelBuildingState : public ChapterState, public sigslot::HasSlots {
    public:
        void enter() override;
        void update(float dt) override;
        void skip() override;
        const char* getName() const override { return "LevelBuilding"; }
        void onTierDone() { buildingDone = true; }

        bool buildingDone = false;
    };
    class LevelPostBuildingState : public ChapterLayoutState {
    public:
        void enter() override;
        void onLayoutDone() override;
        const char* getName() const override { return "LevelPostBuilding"; }
    };
    class CheckContinueState : public ChapterLayoutState {
    public:
        void enter() override;
        void onAction(const std::string& action) override;
        void onLayoutDone() override;
        const char* getName() const override { return "CheckContinue"; }
    };
    class PostChapterState : public ChapterLayoutState {
    public:
        void enter() override;
        void onLayoutDone() override;
        const char* getName() const override { return "PostChapter"; }
    };
    class CheckHeroModeUnlock : public ChapterLayoutState {
    public:
        void enter() override;
        void onLayoutDone() override;
        const char* getName() const override { return "CheckHeroModeUnlock"; }
    };
    class ChapterDoneState : public ChapterState {
    public:
        bool isDone() override { return true; }
        const char* getName() const override { return "ChapterDone"; }
    };

    // The persisted part of the chapter.
    struct ChapterProgress {
        // The current entry's name: a level, "__bonus/N" for the N-th bonus slot from 0, or "__end".
        std::string currentLevel;
        std::string buildingKeyName;
        std::map<std::string, int> bufferedWorldPoints;
    };

    static constexpr const char* kBonusEntry = "__bonus";
    static constexpr const char* kEnd = "__end";
    static constexpr const char* kAskContinueLayout = layouts::kAskContinue.file;
    static constexpr const char* kAskContinueNoHighScoreLayout = layouts::kAskContinueNoHighScore.file;
    static constexpr const char* kHeroModeUnlockedLayout = layouts::kHeroModeUnlocked.file;
    // The sky behind the chapter's journal and map.
    static constexpr const char* kSkyLayout = layouts::kSky.file;

    VelmarisChapter(VelmarisChapterClass* chapterClass, engine::PersistKey* key);
    ~VelmarisChapter() override;
    VelmarisChapter(const VelmarisChapter&) = delete;
    VelmarisChapter& operator=(const VelmarisChapter&) = delete;

    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    // Progress and level progression.
    void restore();
    void persist();
    // The game's progress, this chapter's progress and the chapter's and the game's statistics, as one save.
    void persistAll();
    void findResumeLevel(const std::string& storedName);
    void advanceLevel();
    // The level of the current entry, or null (past the end, or no bonus level left).
    engine::Ref<IGameLevel> createCurrentLevel();
    void finishLevel();
    int getBufferedWorldPoints() const;
    void commitWorldPoints();
    void setWorldPoints(const std::string& name, int value) override;
    std::string getWorldPointsImage(int value) const;
    std::string getCurrentLevelName();
    // The current entry's position in "levelprogression"; its size when past the last.
    std::size_t getCurrentEntry() const { return m_currentEntry; }
    bool isPastLastEntry() const;
    const ChapterProgress& getProgress() const { return m_progress; }
    bool wasTooltipShown(const std::string& tooltip) override;
    bool canShowTooltips() override;
    void skip() override;
    float getElapsedTime() const { return m_elapsed; }
    void enterStatuesState() { setState(&levelStatuesThrowingCoinsState); }
    void enterLevelWait() { setState(&levelWaitState); }
    const std::string& getBuildingTier() const { return m_buildingTier; }
    const std::string& getBuildingRank() const { return m_buildingRank; }

    void setState(ChapterState* state);
    ChapterState* getState() const { return m_machine.current; }

    // IVelmarisChapter
    std::string getName() override { return getDataClass()->name; }
    std::string getDescription() override { return getDataClass()->description; }
    std::string getPersistName() override;
    std::string getMapKeypoint() override { return getDataClass()->mapKeypoint; }
    std::string getExplicitSelectBonusLevel() override { return getDataClass()->explicitBonusLevel; }
    void resetProgress() override;
    GameStats* getStats() override { return m_stats.get(); }
    void startLoading() override;
    bool isPreDataLoaded() override;
    void loadData() override;
    bool isDataLoaded() override;
    void showLoadingScreen() override;
    engine::Component* getSceneObject() override;
    int getIntroJournalPageCount() override;
    std::string getIntroJournalPage(int index) override;
    int getOutroJournalPageCount() override;
    std::string getOutroJournalPage(int index) override;
    bool isFirstLevel() override;
    void setupBuilding() override;
    void beginChapter() override;
    void update(float dt) override;
    IGameLevel* getLevel() override { return m_level.get(); }
    bool isFinished() override { return m_progress.currentLevel == kEnd; }
    bool isDone() override;
    bool isSuccess() override { return !m_lostWithContinue; }
    void onMouseDown(const engine::Vector2<float>& point, int button) override;
    void onMouseWheel(const engine::Vector2<float>& point, int delta) override;
    void updateBackgroundTint() override;
    std::string getBuildingLayout() override { return getDataClass()->buildingLayout; }
    int getCurrentLevelIndex() override { return m_bonusCounter - 1; }
    VelmarisBuilding* getBuilding() override { return m_building.get(); }
    float getBuildingDarkness() override;
    void refreshBuildingVisibility() override;
    void requestChapterEnd() override { m_endRequested = true; }
    // Whether the idle building stands in as its one still picture.
    bool isBuildingShownAsImage() const { return m_buildingAsImage; }

    // ILevelHost
    void setBuildingTier(const std::string& tier) override { m_buildingTier = tier; }
    void getTierRanks(std::set<BuildingTierRank>& ranks) override;
    void setBuildingRank(const std::string& rank) override;
    void registerObject(const std::string& name, engine::Interface* object) override { m_namedObjects[name] = object; }
    bool findObject(const std::string& name, engine::Interface*& object) override;
    void setBuildingDarkness(float darkness, bool keepFloor, bool keepCeiling) override;
    void setBuildProgress(float fraction) override;
    void completeBuild(float seconds) override;
    void startBuildingSequence() override;
    void recordBuildingComposite(const std::string& tier, const std::string& rank, int value) override;

    // The chapter's states and the events of its levels in order, for logs and tests.
    sigslot::signal1<const std::string&> eventSignal;

    InitialChapterState initialChapterState;
    LoadingChapterPreDataState loadingChapterPreDataState;
    LoadingChapterDataState loadingChapterDataState;
    PreChapterState preChapterState;
    LevelWaitState levelWaitState;
    LevelStatuesThrowingCoinsState levelStatuesThrowingCoinsState;
    LevelPlayState levelPlayState;
    LevelBuildingState levelBuildingState;
    LevelPostBuildingState levelPostBuildingState;
    CheckContinueState checkContinueState;
    PostChapterState postChapterState;
    CheckHeroModeUnlock checkHeroModeUnlock;
    ChapterDoneState chapterDoneState;

private:
    void restoreStats();
    // A data error naming the chapter and its file when the level entry names no level.
    void requireLevel(const std::string& classPath, const std::string& entry);
    // The level view over an idle building: the building drawn once into a still picture; the live building back
    // as soon as the level fades or the building animates.
    void updateBuildingView();
    BuildingCompRegistry* localBuildings();
    void logEvent(const std::string& event) { eventSignal.emit(event); }

    std::size_t m_currentEntry = 0;
    ChapterProgress m_progress;
    std::map<std::string, engine::Interface*> m_namedObjects;
    engine::Ref<GameStats> m_stats;
    std::string m_buildingTier;
    std::string m_buildingRank;
    bool m_won = false;
    bool m_lostWithContinue = false;
    std::string m_outroLayout;
    LayoutSource m_outroSource;
    engine::Ref<engine::Component> m_loadingImage;
    engine::Ref<GenericScreen> m_loadingScreen;
    bool m_endRequested = false;
    float m_elapsed = 0.0f;
    int m_bonusCounter = 0;
    engine::Ref<IGameLevel> m_level;
    std::set<std::string> m_prohibitedTooltipGroups;
    int m_levelStartScore = 0;
    engine::Ref<engine::Container> m_node;
    engine::Ref<VelmarisBuilding> m_building;
    engine::Ref<engine::Surface> m_buildingSurface;
    engine::Ref<engine::Image> m_buildingImage;
    bool m_buildingAsImage = false;
    StaticStateMachine<ChapterState> m_machine{this};
};
