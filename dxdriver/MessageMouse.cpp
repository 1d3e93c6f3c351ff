// The relative mouse mode on the window's pointer services.
#include "dxdriver/MessageMouse.h"

#include "plat/Window.h"

namespace dxdriver {

MessageMouse::MessageMouse(plat::Window& window, const engine::Vector2<int>& centre,
                           const engine::Vector2<int>& pointer)
    : m_window(window), m_pointer(pointer), m_centre(centre) {}

// Saves the engine's last pointer position for endRelative, then hides, confines and centres the
// pointer; m_position starts at the centre, so the first report is empty until the pointer moves.
// A second call while relative does nothing.
bool MessageMouse::beginRelative() {
    if (m_relative) {
        return true;
    }
    m_window.showCursor(false);
    m_window.confineMouse(true);
    m_savedPosition = m_pointer;
    m_position = m_centre;
    m_window.warpMouse(m_centre.x, m_centre.y);
    m_relative = true;
    return true;
}

void MessageMouse::endRelative() {
    if (!m_relative) {
        return;
    }
    m_window.warpMouse(m_savedPosition.x, m_savedPosition.y);
    m_window.confineMouse(false);
    m_window.showCursor(true);
    m_relative = false;
}

bool MessageMouse::isButtonDown(int index) {
    // Only indices 0 and 1 are tracked; any other index reads as up.
    return index >= 0 && index < 2 && m_buttons[index];
}

void MessageMouse::reportMotion() {
    const engine::Vector2<int> delta(m_position.x - m_centre.x, m_position.y - m_centre.y);
    if (delta.x == 0 && delta.y == 0) {
        return;
    }
    motionSignal.emit(delta);
    // Re-centring after each report makes the next delta count from the centre again; a zero delta
    // skips both the signal and the warp.
    m_position = m_centre;
    m_window.warpMouse(m_centre.x, m_centre.y);
}

void MessageMouse::onButtonDown(const engine::Vector2<int>& point, int index) {
    // Motion up to the press is emitted before the button signal, so the press follows the
    // movement that led to it.
    m_position = point;
    reportMotion();
    setButtonState(index, true);
    buttonDownSignal.emit(index);
}

void MessageMouse::onButtonUp(const engine::Vector2<int>& point, int index) {
    m_position = point;
    reportMotion();
    setButtonState(index, false);
    buttonUpSignal.emit(index);
}

void MessageMouse::setButtonState(int index, bool down) {
    if (index >= 0 && index < 2) {
        m_buttons[index] = down;
    }
}

} // namespace dxdriver
