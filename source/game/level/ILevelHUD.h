// ILevelHUD: the HUD's instruments as a normal level drives them: the coin scale's goal, coins and acid, the game
// timer's clock, freeze and states, the click-frenzy meter's inputs and the jackpot chest. The game's HUD answers
// it; a HUD without an instrument answers neutrally (no coins, no timer).
#pragma once

#include "engine/Vector2.h"
#include "engine/sigslot.h"

#include <string>

class IClickFrenzyMeter;

class ILevelHUD {
public:
    // Coin scale.
    virtual bool hasCoinScale() = 0;
    virtual float getLandedCoins() = 0;
    virtual float getLandedPlusFlying() = 0;
    // The summed value of the landed coins.
    virtual float getLandedValue() = 0;
    virtual float getCoinGoal() = 0;
    // The goal with the spring constant the scale derives from it.
    virtual void setCoinGoal(float coins) = 0;
    virtual void setAcidEnabled(bool enabled) = 0;
    virtual void removeAllAcid() = 0;
    // Some stack of the scale is still receiving a coin or an acid glob.
    virtual bool isCoinScaleReceiving() = 0;

    // Game timer.
    virtual bool hasGameTimer() = 0;
    // The timer's total time (the level time it was started with) and the elapsed time the level writes.
    virtual float getTimerTotal() = 0;
    virtual float getTimerElapsed() = 0;
    virtual void setTimerElapsed(float elapsed) = 0;
    virtual void setTimerRunning(bool running) = 0;
    virtual float getTimerFreezeLeft() = 0;
    virtual bool isTimerFreezeBroken() = 0;
    virtual void breakTimerFreeze() = 0;
    // The timer is in its time-elapsing state.
    virtual bool isTimerElapsing() = 0;
    // The timer class's "warningtime".
    virtual float getTimerWarningTime() = 0;
    virtual void startTimer(float levelTime) = 0;
    // The bonus tick step as a fraction of the level time, and the elapsed time of the next tick.
    virtual void setTimerBonus(float step, float nextBonusAt) = 0;
    // The timer switches to its resetting state.
    virtual void resetTimer() = 0;
    // The current timer state's progress while the level fades to the building.
    virtual void setTimerProgress(float progress) = 0;

    // Click-frenzy meter.
    virtual void setFrenzyAllowed(bool allowed) = 0;
    virtual void setLevelActive(bool active) = 0;

    // Jackpot chest: ready to be tapped, and the number it shows (false when it refuses the change).
    virtual bool isJackpotChestReady() = 0;
    virtual bool setJackpots(int jackpots, bool animate) = 0;
    virtual void resetJackpotChest() = 0;

    // The click frenzy as the level runs it: the meter cells report their frenzy clicks to, the meter's start and
    // end signals (null without a meter), its intro ended by a frenzy click, and the perfect frenzy's fast drain.
    virtual IClickFrenzyMeter* getFrenzyMeter() = 0;
    virtual sigslot::signal0* getFrenzyStartedSignal() = 0;
    virtual sigslot::signal0* getFrenzyEndedSignal() = 0;
    virtual void frenzyIntroDone() = 0;
    virtual void startFastDrainCountdown(float seconds) = 0;

    // The post-level counts: the timer counts the remaining time out (its bonus tick, null without a timer), the
    // chest pops its lock and opens, and the coins come off the scale one by one.
    virtual void startTimerBonusCount() = 0;
    virtual sigslot::signal0* getTimerBonusTickSignal() = 0;
    virtual bool hasJackpotChest() = 0;
    virtual void popChestLock() = 0;
    virtual void openChest() = 0;
    // The chest has finished opening; a chest without its animation counts as finished.
    virtual bool isChestOpen() = 0;
    virtual void clearChestLockPop() = 0;
    // The top coin of the stack the scale picks; false when no stack gives one.
    virtual bool takeCoinFromScale(std::string& animation, engine::Vector2<float>& position, int& value) = 0;

protected:
    ILevelHUD() = default;
    ILevelHUD(const ILevelHUD&) = default;
    ILevelHUD& operator=(const ILevelHUD&) = default;
    ~ILevelHUD() = default;
};
