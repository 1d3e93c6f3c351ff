// engine::Mouse: the engine's mouse beyond the pointer signals: a relative mode in which the pointer is hidden
// and held in the window, and its motion and buttons arrive through the mouse's own signals.
#pragma once

#include "engine/Object.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"

namespace engine {

class Mouse : public Object {
public:
    // Relative mode only: the motion since the last report.
    sigslot::signal1<const Vector2<int>&> motionSignal;
    // Relative mode only: button index, 0 left, 1 right.
    sigslot::signal1<int> buttonDownSignal;
    sigslot::signal1<int> buttonUpSignal;

    ~Mouse() override = default;

    virtual bool beginRelative() = 0;
    virtual void endRelative() = 0;
    virtual bool isButtonDown(int index) = 0;
};

} // namespace engine
