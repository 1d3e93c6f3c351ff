// A recording stand-in for the application's and game manager's services to game objects: effect screens made as
// plain containers (or not at all for names it is told to lack), cursor modes, statistics, the pause, the debug
// mode, the current level and cell rewards from a test's maker. It is the global instance for its lifetime.
#pragma once

#include "engine/Container.h"
#include "engine/Ref.h"
#include "game/IGameAppServices.h"

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class FakeGameAppServices : public IGameAppServices {
public:
    FakeGameAppServices() : m_previous(IGameAppServices::getInstance()) { IGameAppServices::setInstance(this); }
    ~FakeGameAppServices() { IGameAppServices::setInstance(m_previous); }
    FakeGameAppServices(const FakeGameAppServices&) = delete;
    FakeGameAppServices& operator=(const FakeGameAppServices&) = delete;

    engine::Component* showFxScreen(const std::string& name, engine::Container* container) override {
        shownEffects.push_back(name);
        if (missingEffects.count(name)) {
            return nullptr;
        }
        engine::Ref<engine::Container> effect(new engine::Container(name));
        effects.push_back(effect);
        if (container) {
            container->addChild(effect.get());
        }
        return effect.get();
    }

    void setCursorViewMode(const std::string& name, const void*, bool on) override {
        cursorModes.emplace_back(name, on);
    }
    bool isGamePaused() override { return paused; }
    bool isDebugMode() override { return debugMode; }
    void addStats(const std::string& stat, float value) override { stats.emplace_back(stat, value); }
    INormalGameLevel* getCurrentLevel() override { return currentLevel; }
    ICellReward* createCellReward(const std::string& name) override {
        rewardsAsked.push_back(name);
        return rewardMaker ? rewardMaker(name) : nullptr;
    }

    std::vector<std::pair<std::string, bool>> cursorModes;
    bool paused = false;
    bool debugMode = false;
    std::vector<std::pair<std::string, float>> stats;
    INormalGameLevel* currentLevel = nullptr;
    std::vector<std::string> rewardsAsked;
    std::function<ICellReward*(const std::string&)> rewardMaker;
    std::vector<engine::Ref<engine::Container>> effects;
    std::vector<std::string> shownEffects;
    std::set<std::string> missingEffects;

private:
    IGameAppServices* m_previous;
};

} // namespace testsupport
