// UnlockProcessor: takes over the completed paths of one network of cells, collects them for a grace time, locks
// the network, runs sparkles down its paths, schedules and hurries the crossed cells' rewards, fires the tally and
// releases the cells. Paths and segments are ordered by the board places of their cells, so a seeded game replays.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/BoardClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/sigslot.h"
#include "game/level/IUnlockProcessor.h"
#include "tools/SceneObjectMixin.h"
#include "tools/StaticState.h"

#include <climits>
#include <compare>
#include <map>
#include <set>
#include <string>
#include <vector>

class IBaseDataClass;
class IGameCell;
class IPathHost;
class UnlockSparkle;

namespace engine {
class PersistKey;
}

class UnlockProcessor : public VelmarisClassInstance<UnlockProcessorClass>,
                        public engine::Object,
                        public SceneObjectMixin,
                        public sigslot::HasSlots,
                        public IUnlockProcessor {
public:
    using Path = ICellPathSegment::SegmentList;

    class UnlockProcessorState : public StaticState<UnlockProcessor> {
    public:
        virtual const char* getName() const = 0;
        virtual bool isIdle() { return true; }
        virtual bool isCollecting() { return false; }
        virtual void addCompletedPath(const Path&) {}
        virtual void abort(IGameCell*, ICellPathSegment*) {}
        virtual ICellPathSegment* nextSegment(UnlockSparkle*) { return nullptr; }
        virtual bool query(IGameCell*, IGameCell*) { return false; }
    };
    class InitState : public UnlockProcessorState {
    public:
        const char* getName() const override { return "Init"; }
        bool isCollecting() override { return true; }
        void addCompletedPath(const Path& path) override;
    };
    class CollectingPathsState : public UnlockProcessorState {
    public:
        const char* getName() const override { return "CollectingPaths"; }
        bool isCollecting() override { return true; }
        void enter() override;
        bool tick(float dt) override;
        void addCompletedPath(const Path& path) override;
        void abort(IGameCell* cell, ICellPathSegment* segment) override;
        float graceTimer = 0.0f;
    };
    class UnlockingNetworkState : public UnlockProcessorState {
    public:
        const char* getName() const override { return "UnlockingNetwork"; }
        bool isIdle() override;
        void enter() override;
        bool tick(float dt) override;
        void abort(IGameCell* cell, ICellPathSegment* segment) override;
        ICellPathSegment* nextSegment(UnlockSparkle* sparkle) override;
        bool query(IGameCell* source, IGameCell* target) override;
        float preRewardTimer = 0.0f;
    };
    class GivingRewardsState : public UnlockProcessorState {
    public:
        const char* getName() const override { return "GivingRewards"; }
        void enter() override;
        bool tick(float dt) override;
        void abort(IGameCell* cell, ICellPathSegment* segment) override;
    };
    class DeadState : public UnlockProcessorState {
    public:
        const char* getName() const override { return "Dead"; }
        bool tick(float) override { return true; }
    };

    // The place of a segment in the processor's order: its cell's board column and row, then the order in which
    // the processor first saw it (which alone orders segments off the board).
    struct SegmentKey {
        int column = INT_MAX;
        int row = INT_MAX;
        int sequence = 0;
        auto operator<=>(const SegmentKey&) const = default;
    };

    explicit UnlockProcessor(UnlockProcessorClass* processorClass);
    ~UnlockProcessor() override;

    // The instance factory of UnlockProcessorClass.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    // IUnlockProcessor
    std::string getPreviewPathImageClass() override;
    std::string getEnergizeColour() override;
    std::string getSparklePathImageClass() override;
    void onCellRewardDone(IGameCell* cell) override;
    bool query(IGameCell* source, IGameCell* target) override;
    int addPoints(int points) override;
    void setLevel(INormalGameLevel* level) override { m_level = level; }
    sigslot::signal0& getFinishedSignal() override { return m_finished; }
    void addCompletedPath(ICellPathSegment::SegmentList& path) override;
    bool update(float dt) override;
    void abort(IGameCell* cell, ICellPathSegment* segment) override;
    bool isIdle() override;
    bool isCollecting() override;
    std::string getLengthPopSound() override;

    // What the sparkles tell the processor.
    virtual void onSparkleEntered(ICellPathSegment* segment, UnlockSparkle* sparkle);
    virtual void onSparkleCrossed(ICellPathSegment* segment, UnlockSparkle* sparkle, bool count);
    virtual void onSparkleExited(ICellPathSegment* segment, UnlockSparkle* sparkle);
    virtual void onSparkleLeft(ICellPathSegment* segment, UnlockSparkle* sparkle);
    // The next segment of the sparkle's path, through the current state; null at its end.
    ICellPathSegment* nextSegment(UnlockSparkle* sparkle);

    // What the level, the tests and the tools read.
    UnlockProcessorState* getCurrentState() const { return m_machine.getState(); }
    int getPoints() const { return m_points; }
    size_t getPathCount() const { return m_paths.size(); }
    size_t getSparkleCount() const { return m_runs.size(); }
    size_t getSparklesLaunched() const { return m_launched; }
    const std::vector<Path>& getLaunchedPaths() const { return m_launchedPaths; }
    const std::vector<IGameCell*>& getRewardList() const { return m_rewardList; }
    INormalGameLevel* getLevel() const { return m_level; }

    InitState initState;
    CollectingPathsState collectingState;
    UnlockingNetworkState unlockingState;
    GivingRewardsState givingState;
    DeadState deadState;

private:
    struct SparkleRun {
        engine::Ref<UnlockSparkle> sparkle;
        Path path;
        size_t next = 0;
        float crossed = 0.0f;
        float total = 0.0f;
    };

    void switchState(UnlockProcessorState* state) { m_machine.setState(state); }
    SegmentKey keyOf(ICellPathSegment* segment);
    void collectPath(const Path& path);
    void collectSegment(ICellPathSegment* segment);
    void endPreviews();
    void lockNetwork();
    void runComboEmote();
    void launchSparkles();
    void launchSparkle(const Path& path);
    const UnlockProcessorClass::SparkleDesc& pickSparkleDesc() const;
    bool updateSparkles(float dt);
    bool waitSetReady();
    void crossCell(IPathHost* host, SparkleRun* run, bool count);
    void scheduleCellReward(IGameCell* cell, const SparkleRun* run);
    void onPathTag(const std::string& tag, IGameCell* cell);
    void hurryRewards();
    void fireTally();
    void releaseCells();
    void forgetCell(IGameCell* cell);
    SparkleRun* runOf(UnlockSparkle* sparkle);
    // The cells linked to cell by the network's lightning, and theirs, each once.
    void collectLinked(IGameCell* cell, std::vector<IGameCell*>& linked);
    void addPendingSounds(const std::set<std::string>& names) { m_pendingSounds.insert(names.begin(), names.end()); }
    void playPendingSounds();

    INormalGameLevel* m_level = nullptr;
    sigslot::signal0 m_finished;
    int m_points = 0;
    // Every path held, in its canonical direction (first end not after the last), by its segments' keys.
    std::map<std::vector<SegmentKey>, Path> m_paths;
    std::set<SegmentKey> m_endpoints;
    std::map<ICellPathSegment*, SegmentKey> m_keys;
    // Every segment the processor saw stays alive while it may walk or notify it.
    std::vector<engine::Ref<ICellPathSegment>> m_held;
    int m_nextSequence = 0;
    float m_sumX = 0.0f;
    float m_sumY = 0.0f;
    int m_centreCount = 0;
    std::set<IGameCell*> m_distinctCells;
    std::map<std::string, int> m_pathTagCounts;
    std::vector<ICellPathSegment*> m_network;
    std::set<ICellPathSegment*> m_networkSet;
    std::set<IGameCell*> m_lengthCells;
    std::vector<IGameCell*> m_rewardList;
    std::set<IGameCell*> m_scheduled;
    std::vector<SparkleRun> m_runs;
    size_t m_launched = 0;
    std::vector<Path> m_launchedPaths;
    std::set<std::string> m_pendingSounds;
    std::map<IGameCell*, std::vector<IGameCell*>> m_links;
    std::vector<IGameCell*> m_waitSet;
    bool m_comboEmote = false;
    size_t m_tagCursor = 0;
    std::set<IGameCell*> m_tagCounted;
    int m_tagPoints = 0;
    int m_tagIncrement = 0;
    StaticStateMachine<UnlockProcessorState> m_machine{this};
};
