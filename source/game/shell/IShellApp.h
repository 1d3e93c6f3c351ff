// IShellApp: what the shell's tools and the journal ask of the application beyond the presentation
// framework's IVelmarisApp, reached through the one global application object.
#pragma once

#include "engine/Vector2.h"

#include <string>

class IShellApp {
public:
    // A named effect at a scene position; nothing for an empty name.
    virtual void fireEvent(const std::string& name, const engine::Vector2<float>& position) = 0;
    // The running game manager's time divisor, by which game screens slow their frames down; 1 while
    // no game manager exists.
    virtual float getGameTimeDivisor() = 0;

    // The application of the process, or null before it exists.
    static IShellApp* getInstance();
    // Set by the application (or a test's fake) for its lifetime; null clears it.
    static void setInstance(IShellApp* app);

protected:
    IShellApp() = default;
    IShellApp(const IShellApp&) = default;
    IShellApp& operator=(const IShellApp&) = default;
    ~IShellApp() = default;
};
