// Tests of the table from SDL events to window events, fed with events made here: no display needed.
#include "plat/EventTranslator.h"

#include "WindowEventPrinter.h"

#include <SDL.h>
#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using plat::EventTranslator;
using plat::MouseButton;
using plat::WindowEvent;
using plat::WindowEventType;

// These are the two private user event types handed to the translator. A plain SDL_USEREVENT
// matches neither, and the table test expects it to be dropped.
constexpr Uint32 kNotifyType = SDL_USEREVENT + 10;
constexpr Uint32 kQuitType = SDL_USEREVENT + 11;

// The state field follows the type, so SDL_KEYDOWN is pressed and every other type is released.
// Every field not set here stays zero, because the event is value-initialised.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event windowEvent(Uint8 id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = id;
    return event;
}

SDL_Event typeOnly(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    return event;
}

// At most the buffer size minus one bytes are copied. The zeroed array keeps its terminator, so a
// longer string is cut short rather than left unterminated.
SDL_Event textEvent(const std::string& utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    utf8.copy(event.text.text, sizeof event.text.text - 1);
    return event;
}

SDL_Event motionEvent(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event buttonEvent(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event wheelEvent(int x, int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.x = x;
    event.wheel.y = y;
    event.wheel.direction = direction;
    return event;
}

// Starts from a default WindowEvent, so two events differ only in the fields a case sets on
// purpose. The tests compare whole events, or vectors of them.
WindowEvent expected(WindowEventType type) {
    WindowEvent event;
    event.type = type;
    return event;
}

// system is the flag the Alt and F10 cases set; repeat mirrors the repeat count SDL reports.
WindowEvent keyOf(WindowEventType type, int virtualKey, bool repeat = false, bool system = false) {
    WindowEvent event = expected(type);
    event.virtualKey = virtualKey;
    event.repeat = repeat;
    event.system = system;
    return event;
}

WindowEvent pointerOf(WindowEventType type, int x, int y, MouseButton button = MouseButton::Left) {
    WindowEvent event = expected(type);
    event.x = x;
    event.y = y;
    event.button = button;
    return event;
}

// A fresh translator is made for each test, so anything it remembers between calls, such as the
// last pointer position, starts from scratch.
class EventTranslatorTest : public testing::Test {
protected:
    // Returns every WindowEvent that one SDL event produced. An empty vector means the event was
    // dropped.
    std::vector<WindowEvent> translate(const SDL_Event& event) {
        std::vector<WindowEvent> out;
        m_translator.translate(event, out);
        return out;
    }

    EventTranslator m_translator{kNotifyType, kQuitType};
};

// A letter symbol decides the key, as SDLK_a on the Q scancode giving 'A' shows. Otherwise the
// scancode's place decides, as the Cyrillic, ampersand and umlaut rows show. Left and right Shift
// or Control share one code, and both Enter keys give 0x0D. F1 to F24 run without a gap: F1 is
// 0x70, so F13 is 0x7C and F24 is 0x87.
TEST_F(EventTranslatorTest, KeysArriveAsWindowsVirtualKeys) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        int virtualKey;
        const char* what;
    };
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 'A', "a"},
        {SDLK_z, SDL_SCANCODE_Z, 'Z', "z"},
        {SDLK_a, SDL_SCANCODE_Q, 'A', "a where a French keyboard has it"},
        {0x0439, SDL_SCANCODE_Q, 'Q', "a Cyrillic letter: the key's place decides"},
        {SDLK_0, SDL_SCANCODE_0, '0', "0"},
        {SDLK_9, SDL_SCANCODE_9, '9', "9"},
        {SDLK_AMPERSAND, SDL_SCANCODE_1, '1', "the digit row of a French keyboard"},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, plat::vk::Left, "left"},
        {SDLK_UP, SDL_SCANCODE_UP, plat::vk::Up, "up"},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, plat::vk::Right, "right"},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, plat::vk::Down, "down"},
        {SDLK_F1, SDL_SCANCODE_F1, 0x70, "F1"},
        {SDLK_F12, SDL_SCANCODE_F12, 0x7B, "F12"},
        {SDLK_F13, SDL_SCANCODE_F13, 0x7C, "F13"},
        {SDLK_F24, SDL_SCANCODE_F24, 0x87, "F24"},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B, "Escape"},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 0x0D, "Enter"},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0x0D, "keypad Enter"},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0x08, "Backspace"},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 0x2E, "Delete"},
        {SDLK_HOME, SDL_SCANCODE_HOME, 0x24, "Home"},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 0x20, "space"},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0x10, "left Shift"},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0x10, "right Shift"},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0x11, "left Control"},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0x11, "right Control"},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, 0x65, "keypad 5"},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0xBA, "semicolon"},
        {0x00F6, SDL_SCANCODE_SEMICOLON, 0xBA, "o umlaut on a German keyboard's semicolon key"},
    };
    // Each case is checked both pressed and released. Both must give the same virtual key, with
    // neither the repeat flag nor the system flag set.
    for (const Case& c : cases) {
        EXPECT_EQ(translate(keyEvent(SDL_KEYDOWN, c.sym, c.scancode)),
                  std::vector<WindowEvent>{keyOf(WindowEventType::KeyDown, c.virtualKey)})
            << c.what;
        EXPECT_EQ(translate(keyEvent(SDL_KEYUP, c.sym, c.scancode)),
                  std::vector<WindowEvent>{keyOf(WindowEventType::KeyUp, c.virtualKey)})
            << c.what;
    }
}

TEST_F(EventTranslatorTest, RepeatsAreFlaggedAndAltMakesSystemKeys) {
    using Events = std::vector<WindowEvent>;
    const WindowEventType down = WindowEventType::KeyDown;
    const WindowEventType up = WindowEventType::KeyUp;
    // A non-zero repeat count from SDL sets the repeat flag on the key.
    EXPECT_EQ(translate(keyEvent(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, 1)),
              Events{keyOf(down, plat::vk::Left, true)});
    // Either Alt makes the key a system key, on press and on release alike.
    EXPECT_EQ(translate(keyEvent(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X, KMOD_LALT)),
              Events{keyOf(down, 'X', false, true)});
    EXPECT_EQ(translate(keyEvent(SDL_KEYUP, SDLK_x, SDL_SCANCODE_X, KMOD_RALT)), Events{keyOf(up, 'X', false, true)});
    // The Alt key itself comes out as vk::Menu. It stays a system key on release, even though the
    // modifier state no longer holds Alt there.
    EXPECT_EQ(translate(keyEvent(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT)),
              Events{keyOf(down, plat::vk::Menu, false, true)});
    EXPECT_EQ(translate(keyEvent(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT)),
              Events{keyOf(up, plat::vk::Menu, false, true)});
    // F10 alone is a system key, but with Control held it is not. Control and Shift never set the
    // flag.
    EXPECT_EQ(translate(keyEvent(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10)), Events{keyOf(down, 0x79, false, true)});
    EXPECT_EQ(translate(keyEvent(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10, KMOD_LCTRL)), Events{keyOf(down, 0x79)});
    EXPECT_EQ(translate(keyEvent(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X, KMOD_LCTRL | KMOD_LSHIFT)),
              Events{keyOf(down, 'X')});

    // Alt+F4 closes the window, once however long it is held.
    EXPECT_EQ(translate(keyEvent(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT)),
              Events{expected(WindowEventType::Close)});
    // A repeated Alt+F4 yields nothing, so holding it down closes the window only once. F4 without
    // Alt is an ordinary key: 0x73, three past F1's 0x70.
    EXPECT_EQ(translate(keyEvent(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT, 1)), Events{});
    EXPECT_EQ(translate(keyEvent(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4)), Events{keyOf(down, 0x73)});
}

TEST_F(EventTranslatorTest, WindowAndSystemEventsFollowTheTable) {
    struct Case {
        SDL_Event event;
        std::vector<WindowEvent> events;
        const char* what;
    };
    // The user code of the quit event becomes WindowEvent::exitCode. A negative value, -7, checks
    // that the sign survives the trip.
    WindowEvent quit = expected(WindowEventType::Quit);
    quit.exitCode = -7;
    SDL_Event quitEvent = typeOnly(kQuitType);
    quitEvent.user.code = -7;
    // SDL_QUIT maps to Close, the same as the window's own close, and both render resets map to
    // DisplayLost. Moves, shows, key map changes, text composition, a foreign user event, keys
    // with no virtual key and the X1 side button all give nothing.
    const Case cases[] = {
        {windowEvent(SDL_WINDOWEVENT_CLOSE), {expected(WindowEventType::Close)}, "close"},
        {typeOnly(SDL_QUIT), {expected(WindowEventType::Close)}, "a termination signal"},
        {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), {expected(WindowEventType::FocusGained)}, "focus gained"},
        {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), {expected(WindowEventType::FocusLost)}, "focus lost"},
        {windowEvent(SDL_WINDOWEVENT_MINIMIZED), {expected(WindowEventType::Minimized)}, "minimised"},
        {windowEvent(SDL_WINDOWEVENT_MAXIMIZED), {expected(WindowEventType::Maximized)}, "maximised"},
        {windowEvent(SDL_WINDOWEVENT_RESTORED), {expected(WindowEventType::Restored)}, "restored"},
        {windowEvent(SDL_WINDOWEVENT_EXPOSED), {expected(WindowEventType::Exposed)}, "exposed"},
        {windowEvent(SDL_WINDOWEVENT_DISPLAY_CHANGED), {expected(WindowEventType::DisplayChanged)}, "other display"},
        {typeOnly(SDL_DISPLAYEVENT), {expected(WindowEventType::DisplayChanged)}, "display event"},
        {windowEvent(SDL_WINDOWEVENT_ENTER), {expected(WindowEventType::MouseEntered)}, "enter"},
        {windowEvent(SDL_WINDOWEVENT_LEAVE), {expected(WindowEventType::MouseLeft)}, "leave"},
        {typeOnly(SDL_RENDER_TARGETS_RESET), {expected(WindowEventType::DisplayLost)}, "targets reset"},
        {typeOnly(SDL_RENDER_DEVICE_RESET), {expected(WindowEventType::DisplayLost)}, "device reset"},
        {typeOnly(kNotifyType), {expected(WindowEventType::Notify)}, "notify"},
        {quitEvent, {quit}, "quit with its exit code"},
        {windowEvent(SDL_WINDOWEVENT_MOVED), {}, "moved"},
        {windowEvent(SDL_WINDOWEVENT_SHOWN), {}, "shown"},
        {typeOnly(SDL_KEYMAPCHANGED), {}, "key map changed"},
        {typeOnly(SDL_TEXTEDITING), {}, "text being composed"},
        {typeOnly(SDL_USEREVENT), {}, "someone else's user event"},
        {keyEvent(SDL_KEYDOWN, SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP), {}, "a key without a virtual key"},
        {buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 1), {}, "a side button"},
    };
    // The whole vector is compared, so an extra event or a missing one fails the case just as a
    // wrong field would.
    for (const Case& c : cases) {
        EXPECT_EQ(translate(c.event), c.events) << c.what;
    }
}

TEST_F(EventTranslatorTest, TypedTextArrivesAsCp1252Characters) {
    // Builds the expected Char events, one per byte of the CP1252 string given.
    const auto chars = [](const std::string& cp1252) {
        std::vector<WindowEvent> events;
        for (char c : cp1252) {
            WindowEvent event = expected(WindowEventType::Char);
            event.character = c;
            events.push_back(event);
        }
        return events;
    };
    EXPECT_EQ(translate(textEvent("a")), chars("a"));
    // Each UTF-8 character that has a CP1252 form becomes one Char event carrying that single
    // byte. Here two multibyte characters give exactly two events.
    EXPECT_EQ(translate(textEvent("\xC3\xA9\xE2\x82\xAC")), chars("\xE9\x80"));
    // A character with no CP1252 form is dropped without any replacement, and its neighbours still
    // arrive. The next line shows it alone gives no events at all.
    EXPECT_EQ(translate(textEvent("x\xE2\x86\x92y")), chars("xy"));
    EXPECT_EQ(translate(textEvent("\xE2\x86\x92")), chars(""));
}

TEST_F(EventTranslatorTest, PointerEventsArriveInClampedLogicalCoordinates) {
    using Events = std::vector<WindowEvent>;
    // With this mapping, window positions are halved, as (800,600) becoming (400,300) and (10,10)
    // becoming (5,5) show. They are then clamped to 0..799 and 0..599: (-10,5000) gives (0,599),
    // and (3200,2) halves to (1600,1), then clamps to (799,1).
    m_translator.setMapping(plat::MouseMapping::letterboxed(800, 600, 1600, 1200));
    EXPECT_EQ(translate(motionEvent(800, 600)), Events{pointerOf(WindowEventType::MouseMove, 400, 300)});
    EXPECT_EQ(translate(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, -10, 5000)),
              Events{pointerOf(WindowEventType::MouseDown, 0, 599)});
    EXPECT_EQ(translate(buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 3200, 2)),
              Events{pointerOf(WindowEventType::MouseUp, 799, 1)});
    EXPECT_EQ(translate(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10)),
              Events{pointerOf(WindowEventType::MouseDown, 5, 5, MouseButton::Right)});
    EXPECT_EQ(translate(buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 10, 10)),
              Events{pointerOf(WindowEventType::MouseUp, 5, 5, MouseButton::Middle)});

    // Positions the renderer already converted are only clamped.
    m_translator.setMapping(plat::MouseMapping::logical(800, 600));
    // With a logical mapping nothing is scaled. Only the clamp applies, so -3 becomes 0 and 650
    // becomes 599.
    EXPECT_EQ(translate(motionEvent(-3, 650)), Events{pointerOf(WindowEventType::MouseMove, 0, 599)});
}

TEST_F(EventTranslatorTest, TheWheelGives120ANotchWhereThePointerWasLastSeen) {
    const auto wheel = [](int delta, int x, int y) {
        WindowEvent event = pointerOf(WindowEventType::MouseWheel, x, y);
        event.wheelDelta = delta;
        return std::vector<WindowEvent>{event};
    };
    m_translator.setMapping(plat::MouseMapping::logical(800, 600));
    // Before any pointer event, the wheel is reported at (0,0). One notch of y=1 is worth 120.
    EXPECT_EQ(translate(wheelEvent(0, 1)), wheel(120, 0, 0));
    translate(motionEvent(100, 200));
    // A motion event updates the remembered position, and a later wheel event takes it over.
    EXPECT_EQ(translate(wheelEvent(0, 1)), wheel(120, 100, 200));
    EXPECT_EQ(translate(wheelEvent(0, -2)), wheel(-240, 100, 200));
    // A button event updates the position too, after clamping, so x=900 is kept as 799.
    // SDL_MOUSEWHEEL_FLIPPED inverts the sign of the delta.
    translate(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 900, 5));
    EXPECT_EQ(translate(wheelEvent(0, 1, SDL_MOUSEWHEEL_FLIPPED)), wheel(-120, 799, 5));
    // Windows carries the delta in 16 bits; a wild count must not overflow on the way there.
    EXPECT_EQ(translate(wheelEvent(0, INT_MIN, SDL_MOUSEWHEEL_FLIPPED)), wheel(32760, 799, 5));
    EXPECT_EQ(translate(wheelEvent(0, INT_MAX)), wheel(32760, 799, 5));
    // Horizontal scrolling alone produces no event.
    EXPECT_EQ(translate(wheelEvent(3, 0)), std::vector<WindowEvent>{});
}

} // namespace
