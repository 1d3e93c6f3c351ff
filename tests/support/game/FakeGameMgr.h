// A recording stand-in for the running game's manager: score and multipliers, scoring events and splats as
// recorded calls, statistics by name (an unknown name fails the test), tooltips that show as told, grow stars, the
// current level, pause and modal screens, progress values, and what it is asked to hand on to its HUD (coins,
// stars, the character's events and conditions, the timer's stop and freezes, the jackpot chest and its freezes).
// It is the global instance for its lifetime.
#pragma once

#include "engine/Ref.h"
#include "game/progression/IVelmarisGameMgr.h"

#include <functional>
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
    struct CoinThrow {
        std::string animation;
        int value;
        engine::Vector2<float> position;
        float startScale;
        std::string coinEffect;
    };
    struct StarLaunch {
        float scale;
        float launchSpeed;
        engine::Vector2<float> position;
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
    engine::Ref<VelmarisScoringEvent> fireScoringEvent(const std::string& names, const engine::Vector2<float>& position,
                                                       int value, const std::string& text) override {
        fired.push_back({names, position, value, text});
        if (onFire) {
            return onFire(fired.back());
        }
        const auto answer = firedAnswers.find(names);
        return answer == firedAnswers.end() ? nullptr : answer->second;
    }
    Splat* spawnSplat(const std::string& name, const engine::Vector2<float>& position, Splat::Callback callback,
                      const std::string& format, int value) override {
        splats.push_back({name, position, static_cast<bool>(callback), format, value});
        if (!makeSplats || missingSplats.count(name)) {
            return nullptr;
        }
        engine::Ref<Splat> splat(new Splat());
        splat->setPosition(position);
        splat->callback = std::move(callback);
        splat->value = value;
        madeSplats.push_back(splat);
        return splat.get();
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
        return tooltipsShow;
    }
    bool triggerTooltipsFor(const std::string& names, ITooltipFocus*) override {
        tooltipRequests.push_back(names);
        return false;
    }
    void closeTooltip(const std::string& name) override { closedTooltips.push_back(name); }

    void spawnGrowStar(engine::Component*, bool, float scale) override { growStars.push_back(scale); }
    int getGrowStarCount() override { return static_cast<int>(growStars.size()); }
    void spitAcidOnCoins(const std::string& animation, const engine::Vector2<float>& from) override {
        ++acidSpits;
        acidGlobs.push_back({animation, from});
    }

    int getProgressValue(const std::string& name, int fallback) override {
        const auto found = progress.find(name);
        return found == progress.end() ? fallback : found->second;
    }
    void setProgressValue(const std::string& name, int value) override { progress[name] = value; }

    void throwCoin(const std::string& animation, int value, const engine::Vector2<float>& position, float startScale,
                   const std::string& coinEffect) override {
        coins.push_back({animation, value, position, startScale, coinEffect});
    }
    void addStar(float scale, float launchSpeed, const engine::Vector2<float>& position) override {
        stars.push_back({scale, launchSpeed, position});
    }
    void triggerMidasEvent(const std::string& name) override { midasEvents.push_back(name); }
    void setMidasCondition(const std::string& name, bool on) override { midasConditions.emplace_back(name, on); }
    void triggerMidasDudeEvent(const std::string& name) override { midasEvents.push_back(name); }
    IVelmarisGameMgr* getTooltipHost() override { return this; }
    void stopGameTimer() override { ++timerStops; }
    void setJackpotChestEnabled(bool enabled) override { jackpotChestEnabled.push_back(enabled); }
    void addFreeze(float seconds) override { freezes.push_back(seconds); }
    void setFrozen(bool freeze, bool playEffects, bool force) override {
        chestFreezes.push_back({freeze, playEffects, force});
    }
    ILevelHUD* getLevelHUD() override { return levelHud; }
    void updateGrowStars() override { ++growStarUpdates; }
    float getScoreMultiplier() override { return scoreMultiplier; }
    // Every ask is kept; the meter gives a star while it has one (frenzyStars).
    bool removeFrenzyStar(const engine::Vector2<float>& position) override {
        starsRemoved.push_back(position);
        if (frenzyStars <= 0) {
            return false;
        }
        --frenzyStars;
        return true;
    }

    IVelmarisChapter* chapter = nullptr;
    IGameLevel* currentLevel = nullptr;
    VelmarisHUD* hud = nullptr;
    GameModeClass* gameModeClass = nullptr;
    bool paused = false;
    float scoreMultiplier = 1.0f;
    int pauseRequests = 0;
    std::vector<GenericScreen*> modalScreens;
    int score = 0;
    std::vector<std::pair<std::string, float>> multiplierCalls;
    std::map<std::string, float> multipliers;
    bool multipliersActive = false;
    std::vector<Fired> fired;
    // When set, fireScoringEvent hands each call on (a test's stand-in for the look-up of events) and answers its
    // result.
    std::function<engine::Ref<VelmarisScoringEvent>(const Fired&)> onFire;
    std::vector<SplatCall> splats;
    // With makeSplats, spawnSplat makes a plain splat with the callback and value (kept in madeSplats) for every
    // name not in missingSplats.
    bool makeSplats = false;
    std::set<std::string> missingSplats;
    std::vector<engine::Ref<Splat>> madeSplats;
    // When not empty, the statistics the game knows; any other name fails the test.
    std::set<std::string> knownStats;
    std::vector<std::pair<std::string, float>> stats;
    std::vector<std::pair<std::string, float>> statLists;
    std::vector<std::string> tooltipRequests;
    // What triggerTooltipsAt answers: whether a tooltip showed.
    bool tooltipsShow = false;
    std::vector<std::string> closedTooltips;
    std::vector<float> growStars;
    int acidSpits = 0;
    struct AcidGlob {
        std::string animation;
        engine::Vector2<float> from;
    };
    std::vector<AcidGlob> acidGlobs;
    std::vector<engine::Vector2<float>> starsRemoved;
    // A meter far fuller than any layout holds.
    int frenzyStars = 1000;
    std::map<std::string, int> progress;
    std::vector<CoinThrow> coins;
    std::vector<StarLaunch> stars;
    std::vector<std::string> midasEvents;
    std::vector<std::pair<std::string, bool>> midasConditions;
    // When set, fireScoringEvent answers it for the names it names exactly.
    std::map<std::string, VelmarisScoringEvent*> firedAnswers;
    int timerStops = 0;
    std::vector<bool> jackpotChestEnabled;
    std::vector<float> freezes;
    struct ChestFreeze {
        bool freeze;
        bool playEffects;
        bool force;
    };
    std::vector<ChestFreeze> chestFreezes;
    ILevelHUD* levelHud = nullptr;
    int growStarUpdates = 0;

private:
    IVelmarisGameMgr* m_previous;
};

} // namespace testsupport
