// A recording stand-in for the HUD's instruments as a normal level drives them: a coin scale whose landed and flying
// coins a test sets, a game timer that keeps what the level writes, the frenzy meter's inputs and a jackpot chest.
// Every call that changes something is one line of text in calls (repeated input writes are kept out).
#pragma once

#include "game/level/ILevelHUD.h"

#include <cstdio>
#include <string>
#include <vector>

namespace testsupport {

// A signal that a fresh fake can be assigned over: the assignment keeps the connections it has.
class KeptSignal : public sigslot::signal0 {
public:
    KeptSignal() = default;
    // Copying yields a signal with no connections, and assigning returns the target untouched, so
    // neither carries slots over from the source.
    KeptSignal(const KeptSignal&) : sigslot::signal0() {}
    KeptSignal& operator=(const KeptSignal&) { return *this; }
};

// Public fields are the state a test sets before a call and reads after it; the overrides read
// them back, write them, or add a line to calls through note.
class FakeLevelHUD : public ILevelHUD {
public:
    bool hasCoinScale() override { return coinScale; }
    float getLandedCoins() override { return landed; }
    // Flying coins count here only: with landed 30 and flying 5 this gives 35, while
    // getLandedCoins and getLandedValue both give 30.
    float getLandedPlusFlying() override { return landed + flying; }
    float getLandedValue() override { return landed; }
    float getCoinGoal() override { return goal; }
    void setCoinGoal(float coins) override {
        // Negative goals clamp to zero before being stored and noted, so setCoinGoal(-3) records
        // "setCoinGoal 0".
        goal = coins < 0.0f ? 0.0f : coins;
        note("setCoinGoal " + number(goal));
    }
    void setAcidEnabled(bool enabled) override { note(std::string("setAcidEnabled ") + (enabled ? "on" : "off")); }
    void removeAllAcid() override { note("removeAllAcid"); }
    bool isCoinScaleReceiving() override { return receiving; }

    bool hasGameTimer() override { return timer; }
    float getTimerTotal() override { return total; }
    float getTimerElapsed() override { return elapsed; }
    // Not noted, so a level writing the elapsed time every frame leaves calls unchanged; tests
    // read elapsed instead.
    void setTimerElapsed(float value) override { elapsed = value; }
    void setTimerRunning(bool on) override {
        // Only a change is noted: running starts false, so a first setTimerRunning(false) records
        // nothing and two setTimerRunning(true) calls record "timer runs" once.
        if (on != running) {
            note(std::string("timer ") + (on ? "runs" : "stops"));
        }
        running = on;
    }
    float getTimerFreezeLeft() override { return freezeLeft; }
    bool isTimerFreezeBroken() override { return freezeBroken; }
    // freezeBroken starts true, so a test that needs an unbroken freeze sets it false first;
    // freezeBreaks counts every call, even when the freeze is already broken.
    void breakTimerFreeze() override {
        freezeBroken = true;
        ++freezeBreaks;
    }
    bool isTimerElapsing() override { return elapsing; }
    float getTimerWarningTime() override { return warningTime; }
    // Resets elapsed to zero but leaves running as it was.
    void startTimer(float levelTime) override {
        total = levelTime;
        elapsed = 0.0f;
        note("startTimer " + number(levelTime));
    }
    void setTimerBonus(float step, float nextBonusAt) override {
        bonusStep = step;
        nextBonus = nextBonusAt;
    }
    void resetTimer() override { note("resetTimer"); }
    void setTimerProgress(float progress) override { timerProgress = progress; }

    void setFrenzyAllowed(bool allowed) override {
        // Noted only on change, like the timer's running state; frenzyAllowed starts false.
        if (allowed != frenzyAllowed) {
            note(std::string("frenzy ") + (allowed ? "allowed" : "forbidden"));
        }
        frenzyAllowed = allowed;
    }
    void setLevelActive(bool active) override { note(std::string("levelActive ") + (active ? "on" : "off")); }

    bool isJackpotChestReady() override { return chestReady; }
    bool setJackpots(int count, bool animate) override {
        // Noted before the checks, so refused calls still appear in calls while jackpots keeps its
        // old value.
        note("setJackpots " + std::to_string(count) + (animate ? " animated" : ""));
        // The chest shows no count below 0.
        if (!chestAccepts || count < 0) {
            return false;
        }
        jackpots = count;
        return true;
    }
    void resetJackpotChest() override { note("resetJackpotChest"); }

    IClickFrenzyMeter* getFrenzyMeter() override { return nullptr; }
    sigslot::signal0* getFrenzyStartedSignal() override { return &frenzyStarted; }
    sigslot::signal0* getFrenzyEndedSignal() override { return &frenzyEnded; }
    void frenzyIntroDone() override { ++introDones; }
    void startFastDrainCountdown(float seconds) override { note("fastDrain " + number(seconds)); }

    void startTimerBonusCount() override { note("timer counts bonus"); }
    // Without a timer there is no tick signal to connect to.
    sigslot::signal0* getTimerBonusTickSignal() override { return timer ? &bonusTick : nullptr; }
    bool hasJackpotChest() override { return chest; }
    void popChestLock() override { note("popChestLock"); }
    void openChest() override {
        note("openChest");
        chestOpen = true;
    }
    bool isChestOpen() override { return chestOpen; }
    void clearChestLockPop() override { note("clearChestLockPop"); }
    // Coins come off the scale from the list of values, last first.
    bool takeCoinFromScale(std::string& animation, engine::Vector2<float>& position, int& value) override {
        // An empty list answers false and leaves the three outputs as they were.
        if (scaleCoins.empty()) {
            return false;
        }
        animation = "coin";
        position = engine::Vector2<float>(100.0f, 500.0f);
        // With scaleCoins {1, 5} and landed 6, the first take gives 5 and leaves landed 1, the
        // second gives 1 and leaves landed 0.
        value = scaleCoins.back();
        scaleCoins.pop_back();
        landed -= static_cast<float>(value);
        return true;
    }

    bool coinScale = true;
    float landed = 0.0f;
    float flying = 0.0f;
    float goal = 0.0f;
    bool receiving = false;
    bool timer = false;
    float total = 0.0f;
    float elapsed = 0.0f;
    bool running = false;
    float freezeLeft = 0.0f;
    bool freezeBroken = true;
    int freezeBreaks = 0;
    bool elapsing = true;
    float warningTime = 10.0f;
    float bonusStep = 0.0f;
    float nextBonus = 0.0f;
    float timerProgress = 0.0f;
    bool frenzyAllowed = false;
    bool chestReady = false;
    bool chestAccepts = true;
    int jackpots = 0;
    bool chest = true;
    bool chestOpen = false;
    int introDones = 0;
    std::vector<int> scaleCoins;
    KeptSignal frenzyStarted;
    KeptSignal frenzyEnded;
    KeptSignal bonusTick;
    std::vector<std::string> calls;

private:
    void note(const std::string& call) { calls.push_back(call); }
    // %g drops trailing zeros, so 60.0 prints as "60" and 2.5 as "2.5", and it gives at most six
    // significant digits.
    static std::string number(float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        return text;
    }
};

} // namespace testsupport
