// IVelmarisGameMgr: what the level, its cells, the HUD, the bonus level, the chapter and the building ask of the
// running game's manager. There is at most one running game; its manager (or a test's fake) is the global instance
// while it lives.
#pragma once

#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "game/level/VelmarisScoringEvent.h"
#include "tools/Splat.h"

#include <string>

namespace engine {
class Component;
}

class GameModeClass;
class GenericScreen;
class IGameLevel;
class ITooltipFocus;
class ILevelHUD;
class IVelmarisChapter;
class VelmarisHUD;

class IVelmarisGameMgr {
public:
    // The running game's manager, or null when no game runs.
    static IVelmarisGameMgr* getInstance();
    static void setInstance(IVelmarisGameMgr* manager);

    // The current chapter, or null between chapters.
    virtual IVelmarisChapter* getChapter() = 0;
    // The current chapter's running level, or null between levels.
    virtual IGameLevel* getCurrentLevel() = 0;
    // The game's HUD, or null before the game has built it.
    virtual VelmarisHUD* getHUD() = 0;
    // The class record of the game mode that runs the game ("timedmode" and the rest).
    virtual GameModeClass* getGameModeClass() = 0;

    // The current game state pauses the game (thingies cannot be hit, the HUD holds its star meter).
    virtual bool isPaused() = 0;
    // Asks for the in-game menu; the next update opens it when the current state allows a pause.
    virtual void requestPause() = 0;
    // Shows a screen modally over the game.
    virtual void showModalScreen(GenericScreen* screen) = 0;

    // Points above 0 are added to the score (awarding continues at the thresholds); others change nothing.
    virtual void addScore(int points) = 0;
    virtual int getScore() = 0;
    // Factor 1 removes the named multiplier, any other factor sets it; the total goes to the HUD.
    virtual void setScoreMultiplier(const std::string& name, float factor, bool flag) = 0;
    virtual void setScoreMultipliersActive(bool active) = 0;
    // Fires each name of a comma list: a scoring event the data defines, else a splat, an effect screen or a sound
    // of that name with the value added to the score. The answer is the event fired last, or null: a caller that
    // keeps it holds the event (and its amount, until it lets go); one that drops it lets an event with nothing
    // left to show end there.
    virtual engine::Ref<VelmarisScoringEvent> fireScoringEvent(const std::string& names,
                                                               const engine::Vector2<float>& position, int value,
                                                               const std::string& text) = 0;
    // Makes a named splat through the game's splat factory; its text shows format with value (formatScoringText, so
    // a text from data is never a printf format). Null when none.
    virtual Splat* spawnSplat(const std::string& name, const engine::Vector2<float>& position, Splat::Callback callback,
                              const std::string& format, int value) = 0;

    // Combines the value into the named statistic of the chapter and of the game; a name that is not a statistic
    // is fatal. addStats does the same for each name of a comma list.
    virtual void addStat(const std::string& name, float value) = 0;
    virtual void addStats(const std::string& names, float value) = 0;

    // With tooltips allowed, tries every tooltip of those names at the screen point or against the target; true
    // when one shows. closeTooltip closes the open tooltips of that name and takes them out of the queue.
    virtual bool triggerTooltipsAt(const std::string& names, const engine::Vector2<float>& point) = 0;
    virtual bool triggerTooltipsFor(const std::string& names, ITooltipFocus* target) = 0;
    virtual void closeTooltip(const std::string& name) = 0;

    // Growing stars: a star image grows in the component with the grow-star effect and sound.
    virtual void spawnGrowStar(engine::Component* component, bool flag, float scale) = 0;
    virtual int getGrowStarCount() = 0;
    // Plays "acidspit" and has the HUD's coin scale throw an acid glob of that animation from the scene position onto
    // one of its stacks; only the sound before the HUD is built.
    virtual void spitAcidOnCoins(const std::string& animation, const engine::Vector2<float>& position) = 0;

    // Values of the running game's persisted progress by name ("quillamoorstars": the star count).
    virtual int getProgressValue(const std::string& name, int fallback) = 0;
    virtual void setProgressValue(const std::string& name, int value) = 0;

    // Throws a coin onto the HUD's coin scale (CoinScale::throwCoin); nothing before the HUD is built.
    virtual void throwCoin(const std::string& animation, int value, const engine::Vector2<float>& position,
                           float startScale, const std::string& coinEffect) = 0;
    // Sends a star to the HUD's click-frenzy meter (ClickFrenzyMeter::addStar); nothing before the HUD is built.
    virtual void addStar(float scale, float launchSpeed, const engine::Vector2<float>& position) = 0;
    // Hands a character event to the HUD's gate (VelmarisHUD::triggerMidasEvent); nothing before the HUD is built.
    virtual void triggerMidasEvent(const std::string& name) = 0;
    // Adds or removes a condition of the HUD's commenting character (MidasDude::setCondition).
    virtual void setMidasCondition(const std::string& name, bool on) = 0;
    // The HUD's commenting character's event triggered directly (MidasDude::triggerEvent, without the HUD's gate on
    // busy processors). Nothing without one.
    virtual void triggerMidasDudeEvent(const std::string& name) = 0;
    // The current game state's tooltip host (none of the states supplies one); the manager itself without a state.
    virtual IVelmarisGameMgr* getTooltipHost() = 0;
    // Clears the running flag of the HUD's game timer; nothing without a HUD or a timer.
    virtual void stopGameTimer() = 0;
    // Switches the HUD's jackpot chest on or off; nothing without a HUD or a chest.
    virtual void setJackpotChestEnabled(bool enabled) = 0;
    // Freezes the HUD's game timer for that many seconds more (GameTimer::addFreeze); nothing without a timer.
    virtual void addFreeze(float seconds) = 0;
    // Freezes or thaws the HUD's jackpot chest (JackpotChest::setFrozen); nothing without a chest.
    virtual void setFrozen(bool freeze, bool playEffects, bool force) = 0;
    // The HUD's instruments as a normal level drives them (coin scale, game timer, frenzy meter, jackpot chest);
    // null before the HUD is built.
    virtual ILevelHUD* getLevelHUD() = 0;
    // Updates the growing stars and drops the finished ones.
    virtual void updateGrowStars() = 0;
    // The product of the active score multipliers (1 when none).
    virtual float getScoreMultiplier() = 0;
    // The HUD's click-frenzy meter gives up a star toward the scene position (ClickFrenzyMeter::removeStar); false
    // when it has none left to give, and before the HUD is built.
    virtual bool removeFrenzyStar(const engine::Vector2<float>& position) = 0;
    // A line in the game's record of what happened, for those who follow the game; a manager without listeners
    // keeps none.
    virtual void logEvent(const std::string& /*event*/) {}

protected:
    IVelmarisGameMgr() = default;
    IVelmarisGameMgr(const IVelmarisGameMgr&) = default;
    IVelmarisGameMgr& operator=(const IVelmarisGameMgr&) = default;
    ~IVelmarisGameMgr() = default;
};

// A line in the running game's record of what happened; nothing when no game runs.
inline void logGameEvent(const std::string& event) {
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        manager->logEvent(event);
    }
}
