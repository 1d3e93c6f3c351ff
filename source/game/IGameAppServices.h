// What the cells' image layers ask of the application and its scene, narrowed to those operations: effect
// screens, the scene layer effects are placed in, the scene's shake, and theme sounds. Reached through the one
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
    // The scene layer of that name, or null.
    virtual engine::Container* getSceneLayer(const std::string& name) = 0;
    virtual float getShakeMagnitude() = 0;
    virtual float getShakeDecay() = 0;
    virtual void setShake(float magnitude, float decay) = 0;
    // Plays a theme sound when sound is on.
    virtual void playSound(const std::string& name, float volume, float pitch) = 0;

    static IGameAppServices* getInstance();
    static void setInstance(IGameAppServices* services);

protected:
    IGameAppServices() = default;
    IGameAppServices(const IGameAppServices&) = default;
    IGameAppServices& operator=(const IGameAppServices&) = default;
    ~IGameAppServices() = default;
};
