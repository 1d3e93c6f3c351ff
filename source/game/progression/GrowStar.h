// GrowStar: a star that pops up where stars are won, swells past its size, settles back and then flies into the
// click-frenzy meter. It moves in fixed steps of a sixtieth of a second, whatever the frame time.
#pragma once

#include "engine/Ref.h"

namespace engine {
class Component;
}

class GrowStar {
public:
    static constexpr float kStep = 1.0f / 60.0f;
    // The image starts at this scale.
    static constexpr float kStartScale = 0.1f;

    // image is the star on screen, already at its start scale; baseScale is the size it settles at.
    GrowStar(engine::Component* image, bool hold, float baseScale);

    // Runs the steps dt completes; true when the star has settled and, not held, leaves to fly into the meter.
    bool advance(float dt, float speedMult);
    void release() { m_hold = false; }

    engine::Component* getImage() const { return m_image.get(); }
    float getBaseScale() const { return m_baseScale; }
    bool isShrinking() const { return m_shrinking; }
    bool isHeld() const { return m_hold; }
    // Steps run so far.
    int getSteps() const { return m_steps; }

private:
    bool m_shrinking = false;
    bool m_hold;
    float m_baseScale;
    float m_time = 0.0f;
    int m_steps = 0;
    engine::Ref<engine::Component> m_image;
};
