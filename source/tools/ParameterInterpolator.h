// ParameterInterpolator: a key interpolator whose value at a time is applied to a component;
// PositionInterpolator places the component there. Transitions drive them with their progress.
#pragma once

#include "engine/Component.h"
#include "engine/KeyInterpolator.h"
#include "engine/Vector2.h"

namespace engine {
class Component;
}

// Something that sets a parameter of a component from a time.
class ParameterModifier {
public:
    virtual void apply(float time, engine::Component* target) = 0;

protected:
    ~ParameterModifier() = default;
};

template <typename T>
class ParameterInterpolator : public engine::KeyInterpolator<T>, public ParameterModifier {
public:
    virtual void applyTo(engine::Component* target, const T& value) = 0;
    // Nothing without a target.
    void apply(float time, engine::Component* target) override {
        const T value = this->getValue(time);
        if (target) {
            applyTo(target, value);
        }
    }
};

class PositionInterpolator : public ParameterInterpolator<engine::Vector2<float>> {
public:
    void applyTo(engine::Component* target, const engine::Vector2<float>& value) override {
        target->setPosition(value);
    }
};
