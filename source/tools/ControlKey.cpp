// ControlKey: the key state from the engine's signals.
#include "tools/ControlKey.h"

#include "engine/Engine.h"

void ControlKey::connect() {
    if (!engine::gEngine) {
        return;
    }
    // Dropping any earlier connections before connecting leaves one slot per signal on this
    // object.
    detach();
    engine::gEngine->keyDownSignal.connect(this, &ControlKey::onKeyDown);
    engine::gEngine->keyUpSignal.connect(this, &ControlKey::onKeyUp);
    engine::gEngine->activateSignal.connect(this, &ControlKey::onActivate);
}

void ControlKey::disconnect() {
    detach();
    // The held state is cleared because, once detached, no key-up can arrive to release it.
    m_down = false;
}

// Connect uses this too, and unlike disconnect it leaves the held state as it is, so a key held
// during reconnection stays held.
void ControlKey::detach() {
    if (!engine::gEngine) {
        return;
    }
    engine::gEngine->keyDownSignal.disconnect(this);
    engine::gEngine->keyUpSignal.disconnect(this);
    engine::gEngine->activateSignal.disconnect(this);
}

void ControlKey::onKeyDown(int code) {
    if (code == kVirtualKey) {
        m_down = true;
    }
}

void ControlKey::onKeyUp(int code) {
    if (code == kVirtualKey) {
        m_down = false;
    }
}

void ControlKey::onActivate(bool active) {
    if (!active) {
        m_down = false;
    }
}
