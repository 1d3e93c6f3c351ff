// VelmarisMenuSlideTransition: moves the scene's camera container from one UI region to another,
// easing out of the start, cruising and easing into the destination.
#pragma once

#include "engine/Vector2.h"
#include "tools/ParameterInterpolator.h"
#include "tools/Transition.h"

class VelmarisMenuSlideTransition : public Transition {
public:
    explicit VelmarisMenuSlideTransition(float duration) : Transition(duration) {}

    // Keys the slide from (sx, sy) at progress 0 to (ex, ey) at progress 1.
    void setup(float sx, float sy, float ex, float ey);
    // Full opacity, then the target at the eased position for the progress.
    void applyProgress() override;

    engine::Vector2<float> startPosition{0.0f, 0.0f};
    engine::Vector2<float> endPosition{0.0f, 0.0f};
    PositionInterpolator interpolator;
};
