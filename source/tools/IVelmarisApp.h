// IVelmarisApp: what the presentation framework asks of the application, reached through the one
// global application object.
#pragma once

#include <string>

class GenericScreen;
class Theme;
class VelmarisScene;

class IVelmarisApp {
public:
    // The application's one game scene.
    virtual VelmarisScene* getScene() = 0;
    // The theme of the current data set.
    virtual Theme* getTheme() = 0;
    // Onto the sky or the land menu stack; false when the screen was not shown.
    virtual bool pushScreen(GenericScreen* screen, bool sky, bool popup, bool newInputLayer) = 0;
    // Queues the screen for removal from its menu stack at the next application update.
    virtual void popScreen(GenericScreen* screen) = 0;
    // true keeps the normal target frame rate even while the application would throttle it.
    virtual void setFullFrameRate(bool full) = 0;
    // A named sound with factors on its volume and pitch; true when one started.
    virtual bool playSound(const std::string& name, float volume, float pitch) = 0;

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

// A named sound through the process's application at its own volume; nothing without an application or a name.
void playAppSound(const std::string& name, float pitch = 1.0f);
