// IBonusGameLevel: what a bonus level offers its thingy sequence: the names of its pot and clicked-count items, the
// events a landing fires, the level itself, the scoring events of a click and the area where clicks count.
#pragma once

#include "engine/Vector2.h"

#include <string>

class IGameLevel;

class IBonusGameLevel {
public:
    // The level screen's item into which parabolic thingies fly.
    virtual std::string getPotAttach() = 0;
    // The level screen's text item that shows the clicked count.
    virtual std::string getClickedTextAttach() = 0;
    // Fired where a good thingy lands in the pot, and where a nasty one does.
    virtual std::string getPotFx() = 0;
    virtual std::string getNastyPotFx() = 0;
    // The thingies reach the level screen through it.
    virtual IGameLevel* asGameLevel() = 0;
    // The scoring events of a clicked thingy, fired at the position.
    virtual void fireClickScoreEvent(const engine::Vector2<float>& position) = 0;
    // Every point counts while the level's click area is empty.
    virtual bool isInClickBounds(const engine::Vector2<float>& point) = 0;

protected:
    IBonusGameLevel() = default;
    IBonusGameLevel(const IBonusGameLevel&) = default;
    IBonusGameLevel& operator=(const IBonusGameLevel&) = default;
    ~IBonusGameLevel() = default;
};
