// IShellApp: what the shell's tools and the journal ask of the application beyond the presentation
// framework's IVelmarisApp, reached through the one global application object.
#pragma once

#include "game/shell/ShellFunctions.h"

// Its events and effects are IShellEvents', for the shell's functions that fire them at a component's place.
class IShellApp : public IShellEvents {
public:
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
