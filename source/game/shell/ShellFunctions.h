// Small functions the whole game uses to fire named events and show effects at the place of a component or
// a scene object, through the application. (The fatal error and the fade transition live with the engine
// and the screens: fatalErrorf in engine/ErrorReport.h, FadeTransition in tools/Transition.h.)
#pragma once

#include "engine/Vector2.h"
#include "tools/ISceneObject.h"

#include <string>

namespace engine {
class Component;
class Container;
} // namespace engine

// What these functions ask of the application; the application object implements it.
class IShellEvents {
public:
    // A named event at a scene position: to the game manager while a game runs, else the effect screen there.
    // Nothing for an empty name.
    virtual void fireEvent(const std::string& name, const engine::Vector2<float>& position) = 0;
    // The theme's effect screen of that name, added to container (the scene layer "fx" when null) and started;
    // null when the theme has no such effect.
    virtual engine::Component* showFxScreen(const std::string& name, engine::Container* container) = 0;

protected:
    IShellEvents() = default;
    IShellEvents(const IShellEvents&) = default;
    IShellEvents& operator=(const IShellEvents&) = default;
    ~IShellEvents() = default;
};

// The sum of the local positions of component and its ancestors up to, not including, the first coordinate
// root (a component whose own flags hold the bit and whose suppressed flags do not).
engine::Vector2<float> positionBelowCoordinateRoot(engine::Component* component);

void fireEventAtComponent(engine::Component* component, IShellEvents& application, const std::string& eventName);
void fireEventAtSceneObject(IScenePositioned& sceneObject, IShellEvents& application, const std::string& eventName);
// The effect, moved to position, or null when none was made.
engine::Component* showFxScreenAt(IShellEvents& application, engine::Container* container, const std::string& name,
                                  const engine::Vector2<float>& position);
