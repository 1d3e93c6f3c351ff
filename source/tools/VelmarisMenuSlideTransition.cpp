// The slide's ease: accelerate over the first half, cruise to 0.7, decelerate to rest at 1.
#include "tools/VelmarisMenuSlideTransition.h"

#include "engine/Component.h"

void VelmarisMenuSlideTransition::setup(float sx, float sy, float ex, float ey) {
    startPosition = {sx, sy};
    endPosition = {ex, ey};
    interpolator.clearKeys();
    interpolator.addKey(0.0f, {startPosition, 0.5f, 0.0f, 0.5f, 0.0f});
    interpolator.addKey(1.0f, {endPosition, 0.3f, 0.0f, 0.5f, 0.0f});
}

void VelmarisMenuSlideTransition::applyProgress() {
    if (!m_target) {
        return;
    }
    m_target->setOpacity(1.0f);
    interpolator.apply(m_progress, m_target);
}
