// What the reward and reward-action tests share: a cell as rewards and lightning see it (its spawn point, owner,
// zapped mark, rewards and direction), and recording fakes of the game manager, the application, the shell, the
// level and an unlock processor, with reward classes read through the data system and pushed as the current set.
#pragma once

#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "engine/Exception.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "game/level/CreateReward.h"
#include "game/level/ICellReward.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/TestEngine.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameCell.h"
#include "tests/support/game/FakeGameLevel.h"
#include "tests/support/game/FakeGameMgr.h"
#include "tests/support/game/FakeShellApp.h"
#include "tests/support/game/FakeUnlockProcessor.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gametest {

class RewardCell : public testsupport::FakePotCell {
public:
    engine::Vector2<float> spawnPoint{0.0f, 0.0f};
    bool spawnPointUnset = true;
    IUnlockProcessor* owner = nullptr;
    std::string zappedColour;
    bool zapped = false;
    std::vector<std::string> rewards;
    Direction direction;

    engine::Vector2<float> getSpawnPoint() override { return spawnPoint; }
    void setSpawnPoint(const engine::Vector2<float>& point) override {
        spawnPoint = point;
        spawnPointUnset = false;
    }
    bool isSpawnPointUnset() override { return spawnPointUnset; }
    IUnlockProcessor* getOwner() override { return owner; }
    void lightningZapped(const std::string& colour) override {
        zapped = true;
        zappedColour = colour;
    }
    bool isZapped() override { return zapped; }
    void reward(const std::string& colour) override { rewards.push_back(colour); }
    Direction* getDirection() override { return &direction; }
};

class RewardFixture : public testing::Test {
protected:
    // Reads the reward classes of items as a data-set file and makes them the current set.
    explicit RewardFixture(const std::string& items) {
        engine.setLooseFiles(true);
        engine.addFile("config/datasets.xml", "<velmarisdata/>");
        engine.addFile("rewards.xml", "<velmarisdata>" + items + "</velmarisdata>");
        EXPECT_EQ(datatest::readDataFile("rewards.xml", set.get()), "");
        DataAccess::instance()->pushDataSet(set.get(), "");
        registerRewardFactories();
        services.currentLevel = &level;
        engine::srand(5);
    }
    ~RewardFixture() override { DataAccess::resetInstance(); }

    // The reward of that name made as a cell makes it: built, given its cell, prepared.
    engine::Ref<ICellReward> start(const std::string& name, bool extra = false) {
        engine::Ref<ICellReward> reward = createReward(name);
        reward->setExtra(extra);
        reward->build();
        reward->setCell(&cell);
        reward->prepare();
        return reward;
    }

    // The message of the engine error that body raises; empty when it raises none.
    template <typename Body>
    static std::string errorOf(Body body) {
        try {
            body();
        } catch (const engine::Exception& e) {
            return datatest::firstLine(e.what());
        }
        return "";
    }

    testsupport::TestEngine engine;
    engine::Ref<DataSet> set{new DataSet("rewards", 0)};
    testsupport::FakeGameMgr manager;
    testsupport::FakeGameAppServices services;
    testsupport::FakeVelmarisApp app;
    testsupport::FakeShellApp shell;
    testsupport::FakeGameLevel level;
    testsupport::FakeUnlockProcessor owner;
    RewardCell cell;
};

} // namespace gametest
