// ControlKey: whether the Control key (virtual key 0x11) is down, learnt from the engine's own key
// signals rather than asked of the platform, so that it follows exactly the keys the game saw. Losing
// activation lets go of it, since the key-up may then go to another window.
#pragma once

#include "engine/sigslot.h"

class ControlKey : public sigslot::HasSlots {
public:
    static constexpr int kVirtualKey = 0x11;

    // Connects to the engine's key-down, key-up and activation signals (again: no double connection).
    void connect();
    void disconnect();
    bool isDown() const { return m_down; }

    void onKeyDown(int code);
    void onKeyUp(int code);
    void onActivate(bool active);

private:
    void detach();

    bool m_down = false;
};
