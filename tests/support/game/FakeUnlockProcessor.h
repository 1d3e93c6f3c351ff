// Recording stand-ins for an unlock processor and a cell reward, as the cells, their rewards and the level drive
// them. The processor finishes after a set time of updates from its first path, emitting its finished signal then.
#pragma once

#include "engine/Object.h"
#include "game/level/ICellReward.h"
#include "game/level/IUnlockProcessor.h"
#include "tools/SceneObjectMixin.h"

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class FakeUnlockProcessor : public engine::Object, public IUnlockProcessor {
public:
    std::string colour = "blue";
    INormalGameLevel* level = nullptr;
    std::vector<ICellPathSegment::SegmentList> paths;
    std::vector<std::pair<IGameCell*, ICellPathSegment*>> aborts;
    // Seconds of updates after the first path until the processor finishes; negative never.
    float finishAfter = 0.5f;
    float elapsed = 0.0f;
    bool finished = false;
    bool idle = true;
    sigslot::signal0 finishedSignal;
    std::vector<IGameCell*> rewardsDone;
    // Called from onCellRewardDone, as a processor clears the reward of its network.
    bool clearOnDone = false;
    // query answers this and records each (source, target).
    bool acceptsLinks = true;
    std::vector<std::pair<IGameCell*, IGameCell*>> queries;
    int points = 0;

    std::string getPreviewPathImageClass() override { return "preview"; }
    std::string getEnergizeColour() override { return colour; }
    std::string getSparklePathImageClass() override { return "sparkle"; }
    void onCellRewardDone(IGameCell* cell) override;
    bool query(IGameCell* source, IGameCell* target) override {
        queries.emplace_back(source, target);
        return acceptsLinks;
    }
    int addPoints(int added) override {
        points += added;
        return added;
    }
    void setLevel(INormalGameLevel* owner) override { level = owner; }
    sigslot::signal0& getFinishedSignal() override { return finishedSignal; }
    void addCompletedPath(ICellPathSegment::SegmentList& path) override { paths.push_back(path); }
    bool update(float dt) override {
        if (finished || paths.empty() || finishAfter < 0.0f) {
            return finished;
        }
        elapsed += dt;
        if (elapsed >= finishAfter) {
            finished = true;
            finishedSignal.emit();
        }
        return finished;
    }
    void abort(IGameCell* cell, ICellPathSegment* segment) override { aborts.emplace_back(cell, segment); }
    bool isIdle() override { return idle; }
    bool isCollecting() override { return !finished; }
    std::string getLengthPopSound() override { return "pop"; }
};

class FakeCellReward : public engine::Object, public ICellReward {
public:
    std::vector<std::string> calls;
    bool finished = false;
    bool ready = false;
    bool extra = false;
    IGameCell* cell = nullptr;
    float elapsed = 0.0f;
    engine::Ref<SceneObjectLayer> object{new SceneObjectLayer()};

    void setExtra(bool on) override {
        extra = on;
        calls.push_back("setExtra");
    }
    bool isFinished() override { return finished; }
    void detach() override { calls.push_back("detach"); }
    bool update(float dt) override {
        elapsed += dt;
        return finished;
    }
    void setCell(IGameCell* c) override {
        cell = c;
        calls.push_back("setCell");
    }
    IGameCell* getCell() override { return cell; }
    void build() override { calls.push_back("build"); }
    void prepare() override { calls.push_back("prepare"); }
    // Giving ends this reward at once.
    void give() override {
        finished = true;
        calls.push_back("give");
    }
    ISceneObject* asObject() override { return object.get(); }
    bool isReady() override { return ready; }
};

} // namespace testsupport

#include "game/board/IGameCell.h"

inline void testsupport::FakeUnlockProcessor::onCellRewardDone(IGameCell* cell) {
    rewardsDone.push_back(cell);
    if (clearOnDone) {
        cell->clearReward();
    }
}
