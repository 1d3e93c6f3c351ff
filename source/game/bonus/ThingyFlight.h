// ThingyFlight: a component thrown along a ballistic arc from a screen point onto a target, its scale going from 1 to
// an end scale: how the bonus level's parabolic thingies fly into the pot and its gold thingies out of it. It is the
// component form of the HUD's coin flight, kept here until the bonus level can fly through that one.
#pragma once

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"

namespace engine {
class Component;
class Container;
} // namespace engine

class ThingyFlight : public engine::Object {
public:
    // Pixels per second squared, downwards: the arc is y = start + vy t + 750 t^2.
    static constexpr float kGravity = 1500.0f;

    // The component joins parent (the scene layer "coins" when null, none without a scene) at the screen point start,
    // converted to the parent's coordinates, and flies to target, given in the parent's coordinates, at the
    // horizontal speed. A flight without a positive speed or a horizontal distance has no flight time: it lands at
    // its first update, on the target.
    ThingyFlight(engine::Component* component, int kind, engine::Container* parent, float speed,
                 const engine::Vector2<float>& start, const engine::Vector2<float>& target, float endScale);
    // The component leaves its parent.
    ~ThingyFlight() override;
    ThingyFlight(const ThingyFlight&) = delete;
    ThingyFlight& operator=(const ThingyFlight&) = delete;

    // Advances the flight; true once it has landed. The owner stops updating it then.
    bool update(float dt);

    engine::Component* getComponent() const { return m_component.get(); }
    int getKind() const { return m_kind; }
    float getElapsed() const { return m_time; }
    float getFlightTime() const { return m_flightTime; }
    bool hasLanded() const { return m_landed; }

    // Emitted with the kind in the update in which the flight lands.
    sigslot::signal1<int> landed;

private:
    int m_kind;
    engine::Vector2<float> m_target{0.0f, 0.0f};
    engine::Vector2<float> m_velocity{0.0f, 0.0f};
    float m_time = 0.0f;
    float m_flightTime = 0.0f;
    float m_endScale = 1.0f;
    engine::Ref<engine::Component> m_component;
    bool m_landed = false;
};
