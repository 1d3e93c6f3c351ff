// IGameLevel: a level as the chapter, the game manager, the HUD and the board see it, whichever kind it is (the board
// level or the bonus level). The chapter starts it with itself as the level's host, updates it every frame, passes
// the mouse on, polls isDone, reads the result and finally lets it destroy itself.
#pragma once

#include "engine/Interface.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"

#include <cstdint>
#include <set>
#include <string>

namespace engine {
class Component;
}

class GenericScreen;
class IBonusGameLevel;
class ILevelHost;
class INormalGameLevel;
class ISceneObject;
class IVelmarisGameMgr;
class VelmarisHUD;

class IGameLevel : public virtual engine::Interface {
public:
    // The level screen; null before the level has built it.
    virtual GenericScreen* getScreen() = 0;
    // One frame of the level, dt in seconds.
    virtual void update(float dt) = 0;
    // Button 0 is the left, 1 the right. A normal level takes the mouse only while the camera rests on "land".
    virtual void onMouseDown(const engine::Vector2<int>& point, int button) = 0;
    virtual void onMouseMove(const engine::Vector2<int>& point) = 0;
    virtual void onMouseWheel(const engine::Vector2<int>& point, int delta) = 0;
    // The developer's key that ends the level at once.
    virtual void debugFinish() = 0;
    // The HUD binds the level to its instruments, and lets it go before the level destroys itself.
    virtual void attachHUD(VelmarisHUD* hud) = 0;
    virtual void detachHUD() = 0;
    // The building tier the level builds (its class's "buildingtiername").
    virtual std::string getBuildingTierName() = 0;
    // 0 hidden or dark, 1 fully shown; 0 while there is no level screen.
    virtual float getFadeLevel() = 0;
    virtual void setFadeTarget(float target) = 0;
    // The current game state's tooltip host; the game manager itself when there is no current state.
    virtual IVelmarisGameMgr* getTooltipHost() = 0;
    // The level's other interfaces; null where the level is not of that kind.
    virtual INormalGameLevel* asNormalLevel() = 0;
    virtual IBonusGameLevel* asBonusLevel() = 0;
    virtual ISceneObject* asSceneObject() = 0;
    // The intro layout the chapter shows before the level; empty for none.
    virtual std::string getLevelIntro() = 0;
    // Once, after creation: the chapter hands itself in as the level's host.
    virtual void start(ILevelHost* host) = 0;
    // The level has ended and the chapter may read its result; true without a current state.
    virtual bool isDone() = 0;
    // Play has ended (the result shows or is counted); true without a current state.
    virtual bool isPlayOver() = 0;
    // A lost level may be played again with a continue.
    virtual bool offersContinue() = 0;
    virtual bool isWon() = 0;
    // The layouts the chapter shows after a won and after a lost level; empty for none.
    virtual std::string getSucceedOutro() = 0;
    virtual std::string getFailOutro() = 0;
    // Two further texts of the level's result; empty in both kinds.
    virtual std::string getText3() = 0;
    virtual std::string getText4() = 0;
    // The chapter goes on to its building state after the level.
    virtual bool countsMoney() = 0;
    // The level runs against the HUD's game timer.
    virtual bool isTimed() = 0;
    // Two operations that neither kind of level gives a body; they keep their places in the order.
    virtual void reservedOperation1() = 0;
    virtual void reservedOperation2() = 0;
    // The character's condition while nothing else moves him ("normalidle", "bonusidle").
    virtual std::string getMidasIdleState() = 0;
    // The level's music starts at once (when a pause ends).
    virtual void startMusicNow() = 0;
    // Seconds of play so far.
    virtual float getProgress() = 0;
    // The fade value has reached 1.
    virtual bool isFadedIn() = 0;
    // True while nothing holds the level busy: tooltips may show and a pot's tooltip countdown runs only then.
    virtual bool isObjectSetEmpty() = 0;
    // False adds the object to the level's busy objects, true takes every copy of it out.
    virtual void updateObjectSet(bool release, const void* object) = 0;
    // The current state allows a pause.
    virtual bool isStateActive() = 0;
    // The level fades out on its own and releases itself; a second call does nothing.
    virtual void selfDestruct() = 0;
    // The result line the chapter keeps for the level; the bonus level drops its sequence with it.
    virtual std::string takeResultString() = 0;
    // Drawn from the engine's unique ids when the level is made.
    virtual uint64_t getLevelId() = 0;
    // What the finished level earned for the building: its tier, and the name, text and value of the rank reached.
    // A level that reached no rank leaves the last three as they are.
    virtual void copyBuildingTierName(std::string& tier, std::string& rankName, std::string& rankString,
                                      int& rankValue) = 0;
    // The player is at play (in play, click frenzy or its cool-down); the commenting character dozes off only then.
    virtual bool isPlayingNormally() = 0;
    // Components that follow the level's fade; every copy of one goes at once.
    virtual void addLevelObject(engine::Component* object) = 0;
    virtual void removeLevelObject(engine::Component* object) = 0;
    // Replaces the caller's set with the tooltip groups the level prohibits; a level without any leaves it alone.
    virtual void getProhibitedTooltips(std::set<std::string>& tooltips) = 0;

    // Emitted with the level and its new fade value whenever the fade changes.
    sigslot::signal2<IGameLevel*, float> fadeSignal;

protected:
    IGameLevel() = default;
    IGameLevel(const IGameLevel&) = delete;
    IGameLevel& operator=(const IGameLevel&) = delete;
    ~IGameLevel() = default;
};
