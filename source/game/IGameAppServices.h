// What the game objects ask of the application beyond IVelmarisApp: effect screens. Reached through the one
// global instance that the application (or a test's fake) sets.
#pragma once

#include <string>

namespace engine {
class Component;
class Container;
} // namespace engine

class IGameAppServices {
public:
    // Makes the theme's effect screen of that name, adds it to container (the scene layer "fx" when null) and
    // starts it; null when the theme has no such effect.
    virtual engine::Component* showFxScreen(const std::string& name, engine::Container* container) = 0;

    static IGameAppServices* getInstance();
    static void setInstance(IGameAppServices* services);

protected:
    IGameAppServices() = default;
    IGameAppServices(const IGameAppServices&) = default;
    IGameAppServices& operator=(const IGameAppServices&) = default;
    ~IGameAppServices() = default;
};
