// IVelmarisApp: what the presentation framework asks of the application, reached through the one
// global application object.
#pragma once

class Theme;

class IVelmarisApp {
public:
    // The theme of the current data set.
    virtual Theme* getTheme() = 0;

    // The application of the process, or null before it exists.
    static IVelmarisApp* getInstance();
    // Set by the application (or a test's fake) for its lifetime; null clears it.
    static void setInstance(IVelmarisApp* app);

protected:
    IVelmarisApp() = default;
    IVelmarisApp(const IVelmarisApp&) = default;
    IVelmarisApp& operator=(const IVelmarisApp&) = default;
    ~IVelmarisApp() = default;
};
