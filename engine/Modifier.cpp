// The three modifiers: wave, scale and rotate, each driven by its own clock.
#include "engine/Modifier.h"

#include "engine/Angles.h"
#include "engine/Component.h"
#include "engine/UpdateContext.h"

#include <cmath>
#include <numbers>

namespace engine {

// The wave reaches one full turn each period. For example, period 2 and time 0.5 give sin(π/2) =
// 1.
float waveSwing(float time, float period) {
    if (period == 0.0f) {
        return 0.0f;
    }
    return std::sin(time / period * std::numbers::pi_v<float> * 2.0f);
}

// phase is the clock's starting value, which shifts where on the sine the wave begins.
WaveModifier::WaveModifier(float xPeriod, float yPeriod, float xAmplitude, float yAmplitude, float phase)
    : m_xPeriod(xPeriod == 0.0f ? 1.0f : xPeriod), m_yPeriod(yPeriod == 0.0f ? 1.0f : yPeriod),
      m_xAmplitude(xAmplitude), m_yAmplitude(yAmplitude), m_time(phase) {}

// The period is stored as given here. A 0 then makes waveSwing return 0, so that axis stays put.
void WaveModifier::setX(float period, float amplitude) {
    m_xPeriod = period;
    m_xAmplitude = amplitude;
}

void WaveModifier::setY(float period, float amplitude) {
    m_yPeriod = period;
    m_yAmplitude = amplitude;
}

// Moves by the new offset minus the last one. For example, amplitude 10, last offset 3 and new
// offset 5 move the component by 2.
void WaveModifier::apply(UpdateContext* ctx, Component* component) {
    m_time += ctx->dt;
    const float ox = waveSwing(m_time, m_xPeriod) * m_xAmplitude;
    const float oy = waveSwing(m_time, m_yPeriod) * m_yAmplitude;
    const Vector2<float>& p = component->getPosition();
    component->setPosition(p.x + ox - m_lastX, p.y + oy - m_lastY);
    m_lastX = ox;
    m_lastY = oy;
}

ScaleModifier::ScaleModifier(float xPeriod, float minX, float maxX, float yPeriod, float minY, float maxY, float phase)
    : m_xPeriod(xPeriod), m_yPeriod(yPeriod), m_minX(minX), m_maxX(maxX), m_minY(minY), m_maxY(maxY), m_time(phase) {}

void ScaleModifier::setX(float period, float minimum, float maximum) {
    m_xPeriod = period;
    m_minX = minimum;
    m_maxX = maximum;
}

void ScaleModifier::setY(float period, float minimum, float maximum) {
    m_yPeriod = period;
    m_minY = minimum;
    m_maxY = maximum;
}

// Maps the swing of -1..1 onto min..max. With min 1 and max 2, a swing of 0 gives 1.5. A period of
// 0 holds the scale at that midpoint.
void ScaleModifier::apply(UpdateContext* ctx, Component* component) {
    m_time += ctx->dt;
    const float sx = m_minX + (waveSwing(m_time, m_xPeriod) + 1.0f) * (m_maxX - m_minX) * 0.5f;
    const float sy = m_minY + (waveSwing(m_time, m_yPeriod) + 1.0f) * (m_maxY - m_minY) * 0.5f;
    component->setScale(sx, sy);
}

RotateModifier::RotateModifier(float rate, float angleDegrees, float phase)
    : m_rate(rate), m_time(phase), m_angle(angleDegrees * kDegreesToRadians) {}

// t counts turns. With rate 0.5 and time 3, t is 1.5 and the fraction is 0.5, giving half of
// kTwoPi plus the start angle. A negative t keeps a negative fraction.
void RotateModifier::apply(UpdateContext* ctx, Component* component) {
    m_time += ctx->dt;
    const float t = m_time * m_rate;
    const float fraction = t - std::trunc(t);
    component->rotation = fraction * kTwoPi + m_angle;
}

} // namespace engine
