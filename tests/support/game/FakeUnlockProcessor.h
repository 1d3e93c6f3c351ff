// Recording stand-ins for an unlock processor and a cell reward, as the cells drive them.
#pragma once

#include "engine/Object.h"
#include "game/level/ICellReward.h"
#include "game/level/IUnlockProcessor.h"
#include "tools/SceneObjectMixin.h"

#include <string>
#include <vector>

namespace testsupport {

class FakeUnlockProcessor : public IUnlockProcessor {
public:
    std::string colour = "blue";
    std::vector<IGameCell*> rewardsDone;
    // Called from onCellRewardDone, as a processor clears the reward of its network.
    bool clearOnDone = false;

    std::string getPreviewPathImageClass() override { return "preview"; }
    std::string getEnergizeColour() override { return colour; }
    std::string getSparklePathImageClass() override { return "sparkle"; }
    void onCellRewardDone(IGameCell* cell) override;
};

class FakeCellReward : public engine::Object, public ICellReward {
public:
    std::vector<std::string> calls;
    bool finished = false;
    bool interruptible = false;
    bool autoFinish = false;
    IGameCell* cell = nullptr;
    float elapsed = 0.0f;
    engine::Ref<SceneObjectLayer> object{new SceneObjectLayer()};

    void setAutoFinish(bool on) override {
        autoFinish = on;
        calls.push_back("setAutoFinish");
    }
    bool isFinished() override { return finished; }
    void update(float dt) override { elapsed += dt; }
    void setCell(IGameCell* c) override {
        cell = c;
        calls.push_back("setCell");
    }
    void beginGiving() override { calls.push_back("beginGiving"); }
    void onGiven() override { calls.push_back("onGiven"); }
    void finishNow() override {
        finished = true;
        calls.push_back("finishNow");
    }
    ISceneObject* asObject() override { return object.get(); }
    bool canInterrupt() override { return interruptible; }
};

} // namespace testsupport

#include "game/board/IGameCell.h"

inline void testsupport::FakeUnlockProcessor::onCellRewardDone(IGameCell* cell) {
    rewardsDone.push_back(cell);
    if (clearOnDone) {
        cell->clearReward();
    }
}
