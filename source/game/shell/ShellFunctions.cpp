// Events and effects fired at the place of a component or scene object.
#include "game/shell/ShellFunctions.h"

#include "engine/Component.h"
#include "engine/Container.h"

// Walks up through getParent, adding each local position, and stops before a coordinate root so
// the root's own position is left out: a button at (10,5) in a panel at (100,50) under a root
// gives (110,55). A null component gives (0,0).
engine::Vector2<float> positionBelowCoordinateRoot(engine::Component* component) {
    engine::Vector2<float> sum{0.0f, 0.0f};
    for (engine::Component* current = component; current != nullptr; current = current->getParent()) {
        // A root whose flag is suppressed counts as an ordinary component, and the walk sums
        // through it.
        const bool isRoot = (current->getOwnFlags() & engine::kFlagCoordinateRoot) != 0 &&
                            (current->suppressedFlags & engine::kFlagCoordinateRoot) == 0;
        if (isRoot) {
            break;
        }
        sum.x += current->getPosition().x;
        sum.y += current->getPosition().y;
    }
    return sum;
}

void fireEventAtComponent(engine::Component* component, IShellEvents& application, const std::string& eventName) {
    application.fireEvent(eventName, positionBelowCoordinateRoot(component));
}

void fireEventAtSceneObject(IScenePositioned& sceneObject, IShellEvents& application, const std::string& eventName) {
    application.fireEvent(eventName, sceneObject.getScenePosition());
}

engine::Component* showFxScreenAt(IShellEvents& application, engine::Container* container, const std::string& name,
                                  const engine::Vector2<float>& position) {
    engine::Component* const effect = application.showFxScreen(name, container);
    // The position is applied only when the theme made an effect.
    if (effect != nullptr) {
        effect->setPosition(position);
    }
    return effect;
}
