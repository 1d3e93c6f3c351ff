// getScreenCenter.
#include "game/progression/ScreenCenter.h"

#include "engine/Container.h"

// Missing component gives the origin rather than failing, so callers can pass a lookup result
// straight in.
engine::Vector2<float> getScreenCenter(engine::Component* component) {
    if (!component) {
        return engine::Vector2<float>(0.0f, 0.0f);
    }
    component->updateBounds();
    const engine::Rect<float>& b = component->getBounds();
    // Midpoint of the bounds: a box from (10, 20) to (30, 60) gives (20, 40).
    engine::Vector2<float> centre(b.left + (b.right - b.left) * 0.5f, b.top + (b.bottom - b.top) * 0.5f);
    if (engine::Container* const parent = component->getParent()) {
        centre += parent->getOffsetTo(nullptr);
    }
    return centre;
}
