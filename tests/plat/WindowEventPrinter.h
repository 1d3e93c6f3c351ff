// Window events printed by name in the tests' failure messages.
#pragma once

#include "plat/WindowEvent.h"

#include <ostream>

namespace plat {

// GoogleTest calls this overload to show a WindowEvent in a failure message: the type's name, then
// every field in braces, with the character printed as a number from 0 to 255 so control bytes
// stay readable.
inline void PrintTo(const WindowEvent& event, std::ostream* out) {
    // Indexed by the event type cast to int, so each name must sit at the position of its type's
    // value in WindowEvent.
    static const char* const kNames[] = {
        "Quit",           "Close",       "FocusGained",  "FocusLost", "Minimized", "Maximized", "Restored", "Exposed",
        "DisplayChanged", "DisplayLost", "MouseEntered", "MouseLeft", "KeyDown",   "KeyUp",     "Char",     "MouseDown",
        "MouseUp",        "MouseMove",   "MouseWheel",   "Notify",    "Wake",      "Resized",
        "FullScreenEntered", "FullScreenLeft",
    };
    *out << kNames[static_cast<int>(event.type)] << "{vk " << event.virtualKey << (event.repeat ? " repeat" : "")
         << (event.system ? " system" : "") << ", char "
         << static_cast<int>(static_cast<unsigned char>(event.character)) << ", button "
         << static_cast<int>(event.button) << ", at " << event.x << "," << event.y << ", wheel " << event.wheelDelta
         << ", exit " << event.exitCode << ", size " << event.width << "x" << event.height << "}";
}

} // namespace plat
