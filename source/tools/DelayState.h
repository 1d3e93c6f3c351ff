// DelayState: a static state that calls onDelayDone on every update from the one that reaches its
// delay on. The template never resets the elapsed time: a concrete state does that as it enters.
#pragma once

#include "engine/sigslot.h"

#include <algorithm>

template <typename S>
class DelayState : public S, public sigslot::HasSlots {
public:
    using S::S;

    virtual void onDelayDone() = 0;

    void update(float dt) override {
        elapsed = std::min(elapsed + dt, delay);
        if (elapsed >= delay) {
            onDelayDone();
        }
    }

    float delay = 0.1f;
    float elapsed = 0.0f;
};
