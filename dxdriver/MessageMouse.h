// dxdriver::MessageMouse: the engine's mouse, fed by the window's pointer events. In relative mode the pointer
// is hidden and held in the window, and each frame reports how far it moved from the centre.
#pragma once

#include "engine/Mouse.h"
#include "engine/Vector2.h"

namespace plat {
class Window;
}

namespace dxdriver {

class MessageMouse : public engine::Mouse {
public:
    // centre: the middle of the window in logical coordinates. pointer: where the engine last saw the pointer;
    // it must outlive the mouse, as must the window.
    MessageMouse(plat::Window& window, const engine::Vector2<int>& centre, const engine::Vector2<int>& pointer);

    bool beginRelative() override;
    void endRelative() override;
    // The button's state as the window's events last reported it (Linux has no asynchronous key state).
    bool isButtonDown(int index) override;

    bool isRelative() const { return m_relative; }

    // A pointer move in relative mode.
    void setPosition(const engine::Vector2<int>& point) { m_position = point; }
    // Emits the motion since the centre and puts the pointer back there; once per frame in relative mode.
    void reportMotion();
    // Relative-mode presses: the motion up to the press is reported first.
    void onButtonDown(const engine::Vector2<int>& point, int index);
    void onButtonUp(const engine::Vector2<int>& point, int index);
    // Presses outside relative mode, which only keep isButtonDown current.
    void setButtonState(int index, bool down);

private:
    plat::Window& m_window;
    const engine::Vector2<int>& m_pointer;
    bool m_relative = false;
    engine::Vector2<int> m_position;
    engine::Vector2<int> m_centre;
    engine::Vector2<int> m_savedPosition;
    bool m_buttons[2] = {false, false};
};

} // namespace dxdriver
