// engine::Modifier and its three kinds: small counted objects attached to components that move,
// scale or turn them every frame. A modifier keeps only its own clock, so it may be shared.
#pragma once

#include "engine/Interface.h"
#include "engine/Object.h"

namespace engine {

class Component;
struct UpdateContext;

class Modifier : public virtual Interface {
public:
    virtual void apply(UpdateContext* ctx, Component* component) = 0;

protected:
    ~Modifier() = default;
};

// sin(time / period · 2π), the wave modifier's swing. A period of 0 would divide by zero and turn
// a place into NaN, so it swings nowhere instead.
float waveSwing(float time, float period);

// Swings the position on two sines. Only the change of its offset is applied each frame, so
// other code may move the component at the same time.
class WaveModifier : public Modifier, public Object {
public:
    // A period of 0 becomes 1.
    WaveModifier(float xPeriod, float yPeriod, float xAmplitude, float yAmplitude, float phase);

    virtual void setX(float period, float amplitude);
    virtual void setY(float period, float amplitude);
    void apply(UpdateContext* ctx, Component* component) override;

private:
    float m_xPeriod;
    float m_yPeriod;
    float m_xAmplitude;
    float m_yAmplitude;
    float m_time;
    float m_lastX = 0.0f;
    float m_lastY = 0.0f;
};

// Sets the scale between a minimum and a maximum on two sines, absolutely every frame.
class ScaleModifier : public Modifier, public Object {
public:
    ScaleModifier(float xPeriod, float minX, float maxX, float yPeriod, float minY, float maxY, float phase);

    virtual void setX(float period, float minimum, float maximum);
    virtual void setY(float period, float minimum, float maximum);
    void apply(UpdateContext* ctx, Component* component) override;

private:
    float m_xPeriod;
    float m_yPeriod;
    float m_minX;
    float m_maxX;
    float m_minY;
    float m_maxY;
    float m_time;
};

// Turns at a constant rate; the rotation wraps every whole turn.
class RotateModifier : public Modifier, public Object {
public:
    RotateModifier(float rate, float angleDegrees, float phase);

    void apply(UpdateContext* ctx, Component* component) override;

private:
    float m_rate;
    float m_time;
    float m_angle;
};

} // namespace engine
