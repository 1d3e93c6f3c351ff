// What the cells, their image layers and the pots ask of the application, its scene and the game manager,
// narrowed to those operations: effect screens, the scene layer effects are placed in, the scene's shake, theme
// sounds, tooltips, the pause, and the developer's debug clicks. Reached through the one global instance that
// the application (or a test's fake) sets.
#pragma once

#include <string>

class ITooltipFocus;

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
    // When tooltips are allowed, queues the listed tooltips for the focus, attaching each at once; true when
    // at least one was queued.
    virtual bool triggerTooltipsFor(const std::string& tooltips, ITooltipFocus* focus) = 0;
    // The game manager's current game state is paused.
    virtual bool isGamePaused() = 0;
    // The debug manager: the developer debug mode, and the keys that pick its clicks.
    virtual bool isDebugMode() = 0;
    virtual bool isCtrlHeld() = 0;
    virtual bool isShiftHeld() = 0;
    // The game's debug cell class at index; the index advances and wraps. Empty when the list is.
    virtual std::string getNextDebugCellClass(int& index) = 0;

    static IGameAppServices* getInstance();
    static void setInstance(IGameAppServices* services);

protected:
    IGameAppServices() = default;
    IGameAppServices(const IGameAppServices&) = default;
    IGameAppServices& operator=(const IGameAppServices&) = default;
    ~IGameAppServices() = default;
};
