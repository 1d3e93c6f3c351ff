// A recording stand-in for the running game's manager: score and multipliers, scoring events and splats as
// recorded calls, statistics by name (an unknown name fails the test), tooltips that answer false, grow stars, the
// current level, pause and modal screens, progress values, and what it is asked to hand on to its HUD (character
// conditions, stars, the timer's stop, the jackpot chest). It is the global instance for its lifetime.
#pragma once

#include "game/progression/IVelmarisGameMgr.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class FakeGameMgr : public IVelmarisGameMgr {
public:
    struct Fired {
        std::string names;
        engine::Vector2<float> position;
        int value;
        std::string text;
    };
    struct SplatCall {
        std::string name;
        engine::Vector2<float> position;
        bool hasCallback;
        std::string format;
        int value;
    };

    FakeGameMgr() : m_previous(IVelmarisGameMgr::getInstance()) { IVelmarisGameMgr::setInstance(this); }
    ~FakeGameMgr() { IVelmarisGameMgr::setInstance(m_previous); }
    FakeGameMgr(const FakeGameMgr&) = delete;
    FakeGameMgr& operator=(const FakeGameMgr&) = delete;

    IVelmarisChapter* getChapter() override { return chapter; }
    IGameLevel* getCurrentLevel() override { return currentLevel; }
    VelmarisHUD* getHUD() override { return hud; }
    GameModeClass* getGameModeClass() override { return gameModeClass; }

    bool isPaused() override { return paused; }
    void requestPause() override { ++pauseRequests; }
    void showModalScreen(GenericScreen* screen) override { modalScreens.push_back(screen); }

    void addScore(int points) override {
        if (points > 0) {
            score += points;
        }
    }
    int getScore() override { return score; }
    void setScoreMultiplier(const std::string& name, float factor, bool flag) override {
        multiplierCalls.push_back({name, factor});
        (void)flag;
        if (factor == 1.0f) {
            multipliers.erase(name);
        } else {
            multipliers[name] = factor;
        }
    }
    void setScoreMultipliersActive(bool active) override { multipliersActive = active; }
    VelmarisScoringEvent* fireScoringEvent(const std::string& names, const engine::Vector2<float>& position, int value,
                                           const std::string& text) override {
        fired.push_back({names, position, value, text});
        return nullptr;
    }
    Splat* spawnSplat(const std::string& name, const engine::Vector2<float>& position, Splat::Callback callback,
                      const std::string& format, int value) override {
        splats.push_back({name, position, static_cast<bool>(callback), format, value});
        return nullptr;
    }

    void addStat(const std::string& name, float value) override {
        if (!knownStats.empty() && !knownStats.count(name)) {
            ADD_FAILURE() << "unknown statistic \"" << name << "\"";
        }
        stats.emplace_back(name, value);
    }
    void addStats(const std::string& names, float value) override { statLists.emplace_back(names, value); }

    bool triggerTooltipsAt(const std::string& names, const engine::Vector2<float>&) override {
        tooltipRequests.push_back(names);
        return false;
    }
    bool triggerTooltipsFor(const std::string& names, ITooltipFocus*) override {
        tooltipRequests.push_back(names);
        return false;
    }
    void closeTooltip(const std::string& name) override { closedTooltips.push_back(name); }

    void spawnGrowStar(engine::Component*, bool, float scale) override { growStars.push_back(scale); }
    int getGrowStarCount() override { return static_cast<int>(growStars.size()); }
    void spitAcidOnCoins() override { ++acidSpits; }

    int getProgressValue(const std::string& name, int fallback) override {
        const auto found = progress.find(name);
        return found == progress.end() ? fallback : found->second;
    }
    void setProgressValue(const std::string& name, int value) override { progress[name] = value; }

    IVelmarisGameMgr* getTooltipHost() override { return this; }
    void setMidasCondition(const std::string& name, bool on) override { midasConditions.emplace_back(name, on); }
    void addStar(float scale, float launchSpeed, const engine::Vector2<float>& position) override {
        stars.push_back({scale, launchSpeed, position});
    }
    void stopGameTimer() override { ++timerStops; }
    void setJackpotChestEnabled(bool enabled) override { jackpotChestEnabled.push_back(enabled); }

    IVelmarisChapter* chapter = nullptr;
    IGameLevel* currentLevel = nullptr;
    VelmarisHUD* hud = nullptr;
    GameModeClass* gameModeClass = nullptr;
    bool paused = false;
    int pauseRequests = 0;
    std::vector<GenericScreen*> modalScreens;
    int score = 0;
    std::vector<std::pair<std::string, float>> multiplierCalls;
    std::map<std::string, float> multipliers;
    bool multipliersActive = false;
    std::vector<Fired> fired;
    std::vector<SplatCall> splats;
    // When not empty, the statistics the game knows; any other name fails the test.
    std::set<std::string> knownStats;
    std::vector<std::pair<std::string, float>> stats;
    std::vector<std::pair<std::string, float>> statLists;
    std::vector<std::string> tooltipRequests;
    std::vector<std::string> closedTooltips;
    std::vector<float> growStars;
    int acidSpits = 0;
    std::map<std::string, int> progress;
    std::vector<std::pair<std::string, bool>> midasConditions;
    struct Star {
        float scale;
        float launchSpeed;
        engine::Vector2<float> position;
    };
    std::vector<Star> stars;
    int timerStops = 0;
    std::vector<bool> jackpotChestEnabled;

private:
    IVelmarisGameMgr* m_previous;
};

} // namespace testsupport
