// The table from SDL's events to the window's events: keys as Windows virtual keys, typed text as CP1252
// characters, the pointer in logical coordinates. Pure apart from the pointer it remembers, so tests feed it
// events they make themselves, without a display.
#pragma once

#include "plat/MouseMapping.h"
#include "plat/WindowEvent.h"

#include <cstdint>
#include <vector>

union SDL_Event;

namespace plat {

class EventTranslator {
public:
    // notifyType and quitType: the SDL event numbers the window registered for a second start's notify
    // and for postQuit (whose exit code travels in user.code).
    EventTranslator(std::uint32_t notifyType, std::uint32_t quitType);

    // How pointer positions become logical ones, from the next event on.
    void setMapping(const MouseMapping& mapping) { m_mapping = mapping; }

    // Appends what event means to the window, which is nothing for events the game has no use for and one
    // Char for each CP1252 character of typed text.
    void translate(const SDL_Event& event, std::vector<WindowEvent>& out);

    // The Windows virtual key of an SDL key (an SDL_Keycode and an SDL_Scancode), or 0 for keys Windows has
    // no code for. Letters, digits and punctuation follow the character the keyboard layout puts on the
    // key; where that is not a Latin one, the key's place on a US keyboard decides, as Windows does.
    static int virtualKey(std::int32_t keycode, int scancode);

private:
    MouseMapping m_mapping;
    MousePoint m_pointer;
    std::uint32_t m_notifyType;
    std::uint32_t m_quitType;
};

} // namespace plat
