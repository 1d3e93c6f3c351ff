// ICoinFlip: a coin, star or acid glob flying to a target, as its owner updates and retargets it.
#pragma once

#include "engine/Interface.h"
#include "engine/Vector2.h"

class ICoinFlip : public virtual engine::Interface {
public:
    // Advances the flight; true once it has landed.
    virtual bool update(float dt) = 0;
    // Moves the end point (screen coordinates) while the flight runs.
    virtual void retarget(const engine::Vector2<float>& target) = 0;

protected:
    ~ICoinFlip() = default;
};
