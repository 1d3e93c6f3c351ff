// SDL events to window events, by table where SDL has a code for a thing and the window another.
#include "plat/EventTranslator.h"

#include "plat/Cp1252.h"

#include <SDL.h>
#include <algorithm>

namespace plat {

namespace {

struct KeyEntry {
    SDL_Keycode key;
    int virtualKey;
};

// Keys that do not type a letter or a digit; looked up by keycode, so a layout that moves them moves them.
constexpr KeyEntry kNamedKeys[] = {
    {SDLK_BACKSPACE, vk::Back},
    {SDLK_TAB, vk::Tab},
    {SDLK_RETURN, vk::Return},
    {SDLK_RETURN2, vk::Return},
    {SDLK_KP_ENTER, vk::Return},
    {SDLK_ESCAPE, vk::Escape},
    {SDLK_SPACE, vk::Space},
    {SDLK_PAGEUP, vk::Prior},
    {SDLK_PAGEDOWN, vk::Next},
    {SDLK_END, vk::End},
    {SDLK_HOME, vk::Home},
    {SDLK_LEFT, vk::Left},
    {SDLK_UP, vk::Up},
    {SDLK_RIGHT, vk::Right},
    {SDLK_DOWN, vk::Down},
    {SDLK_PRINTSCREEN, vk::Snapshot},
    {SDLK_INSERT, vk::Insert},
    {SDLK_DELETE, vk::Delete},
    // Windows' key messages name the modifier, not its side.
    {SDLK_LSHIFT, vk::Shift},
    {SDLK_RSHIFT, vk::Shift},
    {SDLK_LCTRL, vk::Control},
    {SDLK_RCTRL, vk::Control},
    {SDLK_LALT, vk::Menu},
    {SDLK_RALT, vk::Menu},
    {SDLK_PAUSE, vk::Pause},
    {SDLK_CAPSLOCK, vk::Capital},
    {SDLK_LGUI, vk::LWin},
    {SDLK_RGUI, vk::RWin},
    {SDLK_APPLICATION, vk::Apps},
    {SDLK_KP_0, vk::Numpad0},
    {SDLK_KP_1, vk::Numpad0 + 1},
    {SDLK_KP_2, vk::Numpad0 + 2},
    {SDLK_KP_3, vk::Numpad0 + 3},
    {SDLK_KP_4, vk::Numpad0 + 4},
    {SDLK_KP_5, vk::Numpad0 + 5},
    {SDLK_KP_6, vk::Numpad0 + 6},
    {SDLK_KP_7, vk::Numpad0 + 7},
    {SDLK_KP_8, vk::Numpad0 + 8},
    {SDLK_KP_9, vk::Numpad0 + 9},
    {SDLK_KP_MULTIPLY, vk::Multiply},
    {SDLK_KP_PLUS, vk::Add},
    {SDLK_KP_MINUS, vk::Subtract},
    {SDLK_KP_PERIOD, vk::Decimal},
    {SDLK_KP_DIVIDE, vk::Divide},
    {SDLK_NUMLOCKCLEAR, vk::NumLock},
    {SDLK_SCROLLLOCK, vk::Scroll},
    {SDLK_SEMICOLON, vk::Oem1},
    {SDLK_EQUALS, vk::OemPlus},
    {SDLK_COMMA, vk::OemComma},
    {SDLK_MINUS, vk::OemMinus},
    {SDLK_PERIOD, vk::OemPeriod},
    {SDLK_SLASH, vk::Oem2},
    {SDLK_BACKQUOTE, vk::Oem3},
    {SDLK_LEFTBRACKET, vk::Oem4},
    {SDLK_BACKSLASH, vk::Oem5},
    {SDLK_RIGHTBRACKET, vk::Oem6},
    {SDLK_QUOTE, vk::Oem7},
    {SDLK_LESS, vk::Oem102},
};

struct ScancodeEntry {
    SDL_Scancode scancode;
    int virtualKey;
};

// Punctuation keys by their place on a US keyboard, for layouts whose characters there are not ASCII.
constexpr ScancodeEntry kPunctuationPlaces[] = {
    {SDL_SCANCODE_SEMICOLON, vk::Oem1},   {SDL_SCANCODE_EQUALS, vk::OemPlus},
    {SDL_SCANCODE_COMMA, vk::OemComma},   {SDL_SCANCODE_MINUS, vk::OemMinus},
    {SDL_SCANCODE_PERIOD, vk::OemPeriod}, {SDL_SCANCODE_SLASH, vk::Oem2},
    {SDL_SCANCODE_GRAVE, vk::Oem3},       {SDL_SCANCODE_LEFTBRACKET, vk::Oem4},
    {SDL_SCANCODE_BACKSLASH, vk::Oem5},   {SDL_SCANCODE_RIGHTBRACKET, vk::Oem6},
    {SDL_SCANCODE_APOSTROPHE, vk::Oem7},  {SDL_SCANCODE_NONUSBACKSLASH, vk::Oem102},
};

struct WindowEntry {
    SDL_WindowEventID id;
    WindowEventType type;
};

constexpr WindowEntry kWindowEvents[] = {
    {SDL_WINDOWEVENT_CLOSE, WindowEventType::Close},
    {SDL_WINDOWEVENT_FOCUS_GAINED, WindowEventType::FocusGained},
    {SDL_WINDOWEVENT_FOCUS_LOST, WindowEventType::FocusLost},
    {SDL_WINDOWEVENT_MINIMIZED, WindowEventType::Minimized},
    {SDL_WINDOWEVENT_MAXIMIZED, WindowEventType::Maximized},
    {SDL_WINDOWEVENT_RESTORED, WindowEventType::Restored},
    {SDL_WINDOWEVENT_EXPOSED, WindowEventType::Exposed},
    {SDL_WINDOWEVENT_DISPLAY_CHANGED, WindowEventType::DisplayChanged},
    {SDL_WINDOWEVENT_ENTER, WindowEventType::MouseEntered},
    {SDL_WINDOWEVENT_LEAVE, WindowEventType::MouseLeft},
};

bool mouseButton(Uint8 sdlButton, MouseButton& button) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        button = MouseButton::Left;
        return true;
    case SDL_BUTTON_RIGHT:
        button = MouseButton::Right;
        return true;
    case SDL_BUTTON_MIDDLE:
        button = MouseButton::Middle;
        return true;
    default:
        // The side buttons have messages of their own on Windows that the engine does not take.
        return false;
    }
}

WindowEvent eventOf(WindowEventType type) {
    WindowEvent event;
    event.type = type;
    return event;
}

} // namespace

EventTranslator::EventTranslator(std::uint32_t notifyType, std::uint32_t quitType)
    : m_notifyType(notifyType), m_quitType(quitType) {}

int EventTranslator::virtualKey(std::int32_t keycode, int scancode) {
    if (keycode >= SDLK_a && keycode <= SDLK_z) {
        return 'A' + (keycode - SDLK_a);
    }
    if (keycode >= SDLK_0 && keycode <= SDLK_9) {
        return keycode;
    }
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12) {
        return vk::F1 + (keycode - SDLK_F1);
    }
    if (keycode >= SDLK_F13 && keycode <= SDLK_F24) {
        return vk::F1 + 12 + (keycode - SDLK_F13);
    }
    for (const KeyEntry& entry : kNamedKeys) {
        if (entry.key == keycode) {
            return entry.virtualKey;
        }
    }
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return 'A' + (scancode - SDL_SCANCODE_A);
    }
    // SDL counts the digit row from 1 to 9 and then 0.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return '1' + (scancode - SDL_SCANCODE_1);
    }
    if (scancode == SDL_SCANCODE_0) {
        return '0';
    }
    for (const ScancodeEntry& entry : kPunctuationPlaces) {
        if (entry.scancode == scancode) {
            return entry.virtualKey;
        }
    }
    return 0;
}

void EventTranslator::translate(const SDL_Event& event, std::vector<WindowEvent>& out) {
    const auto pointerEvent = [&](WindowEventType type, int x, int y) {
        m_pointer = m_mapping.toLogical(x, y);
        WindowEvent result = eventOf(type);
        result.x = m_pointer.x;
        result.y = m_pointer.y;
        return result;
    };

    if (event.type == m_notifyType) {
        out.push_back(eventOf(WindowEventType::Notify));
        return;
    }
    if (event.type == m_quitType) {
        WindowEvent quit = eventOf(WindowEventType::Quit);
        quit.exitCode = event.user.code;
        out.push_back(quit);
        return;
    }

    switch (event.type) {
    case SDL_QUIT:
        // Sent for SIGINT and SIGTERM (the last window's closing is switched off): a request like a click
        // on the close box, so the game still saves and shuts down in order.
        out.push_back(eventOf(WindowEventType::Close));
        break;
    case SDL_WINDOWEVENT:
        for (const WindowEntry& entry : kWindowEvents) {
            if (entry.id == event.window.event) {
                out.push_back(eventOf(entry.type));
                break;
            }
        }
        break;
    case SDL_DISPLAYEVENT:
        out.push_back(eventOf(WindowEventType::DisplayChanged));
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        out.push_back(eventOf(WindowEventType::DisplayLost));
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keysym& key = event.key.keysym;
        const int code = virtualKey(key.sym, key.scancode);
        if (code == 0) {
            break;
        }
        const bool alt = (key.mod & KMOD_ALT) != 0;
        const bool down = event.type == SDL_KEYDOWN;
        // Windows' own handling of Alt+F4, which the window procedure leaves to the system.
        if (down && alt && code == vk::F4) {
            if (event.key.repeat == 0) {
                out.push_back(eventOf(WindowEventType::Close));
            }
            break;
        }
        WindowEvent result = eventOf(down ? WindowEventType::KeyDown : WindowEventType::KeyUp);
        result.virtualKey = code;
        result.repeat = down && event.key.repeat != 0;
        result.system = alt || code == vk::Menu || (code == vk::F10 && (key.mod & KMOD_CTRL) == 0);
        out.push_back(result);
        break;
    }
    case SDL_TEXTINPUT:
        for (char c : cp1252FromUtf8(event.text.text)) {
            WindowEvent result = eventOf(WindowEventType::Char);
            result.character = c;
            out.push_back(result);
        }
        break;
    case SDL_MOUSEMOTION:
        out.push_back(pointerEvent(WindowEventType::MouseMove, event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        MouseButton button;
        if (!mouseButton(event.button.button, button)) {
            break;
        }
        WindowEvent result =
            pointerEvent(event.type == SDL_MOUSEBUTTONDOWN ? WindowEventType::MouseDown : WindowEventType::MouseUp,
                         event.button.x, event.button.y);
        result.button = button;
        out.push_back(result);
        break;
    }
    case SDL_MOUSEWHEEL: {
        // Whole notches only: Windows code divides the delta by 120 and expects no remainder. Windows carries
        // the delta in 16 bits; the bound also keeps a wild count from overflowing.
        constexpr int kMostNotches = 32767 / 120;
        int notches = std::clamp(event.wheel.y, -kMostNotches, kMostNotches);
        // A flipped (natural) direction is undone: the delta tells which way the wheel turned.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            notches = -notches;
        }
        if (notches == 0) {
            break;
        }
        WindowEvent result = eventOf(WindowEventType::MouseWheel);
        result.x = m_pointer.x;
        result.y = m_pointer.y;
        result.wheelDelta = notches * 120;
        out.push_back(result);
        break;
    }
    default:
        break;
    }
}

} // namespace plat
