// What the game window reports: one plain event type with the meanings of the Windows messages the engine
// was written for, and the Windows virtual-key codes its keys carry.
#pragma once

#include <cstdint>

namespace plat {

enum class WindowEventType : std::uint8_t {
    Quit,        // postQuit's message: the loop ends with exitCode
    Close,       // the user, the window manager or a termination signal asks the game to close
    FocusGained, // the window became the active one
    FocusLost,
    Minimized,
    Maximized,
    Restored,       // back from minimised or maximised
    Exposed,        // the window's contents must be shown again
    DisplayChanged, // the window moved to another display, or a display was added, removed or turned
    DisplayLost,    // the renderer lost its device or its textures: the presenter reports lost until restored
    MouseEntered,
    MouseLeft,
    KeyDown,    // virtualKey, repeat, system
    KeyUp,      // virtualKey, system
    Char,       // character: one typed CP1252 character
    MouseDown,  // button, x, y
    MouseUp,    // button, x, y
    MouseMove,  // x, y
    MouseWheel, // wheelDelta at x, y
    Notify,     // a second start of the program asks this one to come forward
    Wake,       // wake() was called: a waiting loop is to look again at what it waits for
    Resized,    // the area the window shows changed its size: width x height pixels
    // The window manager put the window in full screen, or took it out, of its own accord (the player asked it,
    // not the game): the window is now in that mode, whatever the game last set.
    FullScreenEntered,
    FullScreenLeft,
};

enum class MouseButton : std::uint8_t { Left, Right, Middle };

struct WindowEvent {
    WindowEventType type = WindowEventType::Close;
    // A Windows virtual-key code (see vk below).
    int virtualKey = 0;
    // A key down that is the keyboard's auto-repeat of a key already down.
    bool repeat = false;
    // A key that Windows reports as a system key: with Alt held, Alt itself, or F10 without Control.
    bool system = false;
    char character = 0;
    MouseButton button = MouseButton::Left;
    // Mouse events: the pointer in the presenter's logical coordinates, clamped to 0..width-1 and
    // 0..height-1 (the wheel reports where the pointer was last seen).
    int x = 0;
    int y = 0;
    // 120 a notch, positive when the wheel turns away from the user.
    int wheelDelta = 0;
    int exitCode = 0;
    // Resized: the size in pixels of the area the window really shows.
    int width = 0;
    int height = 0;

    bool operator==(const WindowEvent&) const = default;
};

// The Windows virtual-key codes the platform produces. Letters are 'A' to 'Z' and digits '0' to '9'.
namespace vk {
inline constexpr int Back = 0x08;
inline constexpr int Tab = 0x09;
inline constexpr int Return = 0x0D;
inline constexpr int Shift = 0x10;
inline constexpr int Control = 0x11;
inline constexpr int Menu = 0x12; // Alt
inline constexpr int Pause = 0x13;
inline constexpr int Capital = 0x14;
inline constexpr int Escape = 0x1B;
inline constexpr int Space = 0x20;
inline constexpr int Prior = 0x21; // Page Up
inline constexpr int Next = 0x22;  // Page Down
inline constexpr int End = 0x23;
inline constexpr int Home = 0x24;
inline constexpr int Left = 0x25;
inline constexpr int Up = 0x26;
inline constexpr int Right = 0x27;
inline constexpr int Down = 0x28;
inline constexpr int Snapshot = 0x2C;
inline constexpr int Insert = 0x2D;
inline constexpr int Delete = 0x2E;
inline constexpr int LWin = 0x5B;
inline constexpr int RWin = 0x5C;
inline constexpr int Apps = 0x5D;
inline constexpr int Numpad0 = 0x60; // to Numpad9 = 0x69
inline constexpr int Multiply = 0x6A;
inline constexpr int Add = 0x6B;
inline constexpr int Subtract = 0x6D;
inline constexpr int Decimal = 0x6E;
inline constexpr int Divide = 0x6F;
inline constexpr int F1 = 0x70; // to F24 = 0x87
inline constexpr int F4 = 0x73;
inline constexpr int F10 = 0x79;
inline constexpr int NumLock = 0x90;
inline constexpr int Scroll = 0x91;
inline constexpr int Oem1 = 0xBA;      // ;:
inline constexpr int OemPlus = 0xBB;   // =+
inline constexpr int OemComma = 0xBC;  // ,<
inline constexpr int OemMinus = 0xBD;  // -_
inline constexpr int OemPeriod = 0xBE; // .>
inline constexpr int Oem2 = 0xBF;      // /?
inline constexpr int Oem3 = 0xC0;      // `~
inline constexpr int Oem4 = 0xDB;      // [{
inline constexpr int Oem5 = 0xDC;      // \|
inline constexpr int Oem6 = 0xDD;      // ]}
inline constexpr int Oem7 = 0xDE;      // '"
inline constexpr int Oem102 = 0xE2;    // the extra key beside left Shift on international keyboards
} // namespace vk

} // namespace plat
