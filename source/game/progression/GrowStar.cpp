// A grow star's steps: it grows by an eighth of its size a step (at the default speed) until past 1.45 of it, then
// closes the gap to its size by a twelfth a step and leaves once within 1.05 of it.
#include "game/progression/GrowStar.h"

#include "engine/Component.h"

namespace {

constexpr float kPeak = 1.45f;
constexpr float kSettled = 1.05f;
constexpr float kGrowFactor = 1.5f;

} // namespace

GrowStar::GrowStar(engine::Component* image, bool hold, float baseScale)
    : m_hold(hold), m_baseScale(baseScale), m_image(image) {}

bool GrowStar::advance(float dt, float speedMult) {
    m_time += dt;
    while (m_time >= kStep) {
        m_time -= kStep;
        ++m_steps;
        const float g = m_image->getScale().x / m_baseScale;
        bool change = true;
        float factor = kGrowFactor;
        if (!m_shrinking) {
            if (g > kPeak) {
                m_shrinking = true;
                factor = 1.0f - g;
            }
        } else if (g > kSettled) {
            factor = 1.0f - g;
        } else {
            change = false;
        }
        if (change) {
            m_image->setScale(m_baseScale * (g + kStep * speedMult * factor));
        }
        if (m_shrinking && g < kSettled && !m_hold) {
            return true;
        }
    }
    return false;
}
