// Coin flights: a picture thrown along a ballistic arc onto a target (CoinFlip), and a picture hopping along the
// bottom of the screen in several such arcs (CoinBounce). Their owners update and retarget both alike.
#pragma once

#include "engine/Interface.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"
#include "game/hud/ICoinFlip.h"

#include <string>

namespace engine {
class Component;
class Container;
} // namespace engine

class CoinFlip : public engine::Object, public ICoinFlip {
public:
    // Pixels per second squared, downwards: the arc is y = start + vy t + 750 t^2.
    static constexpr float kGravity = 1500.0f;
    // A flight that covers less than this across lands at once: it has no arc to show and no flight time.
    static constexpr float kMinDistance = 0.5f;

    // A container named "CoinFlip: " + animation + "/" + effect holding the trail effect and a looping image of the
    // theme's animation flies from the screen point start to target in parent's coordinates (the scene layer
    // "coins" when parent is null), its scale growing from startScale to 1.
    CoinFlip(const std::string& animation, const std::string& trailEffect, int kind, engine::Container* parent,
             float speed, const engine::Vector2<float>& start, const engine::Vector2<float>& target, float startScale);
    // The component flies, its scale going from 1 to endScale.
    CoinFlip(engine::Component* component, int kind, engine::Container* parent, float speed,
             const engine::Vector2<float>& start, const engine::Vector2<float>& target, float endScale);
    // The component leaves its parent.
    ~CoinFlip() override;
    CoinFlip(const CoinFlip&) = delete;
    CoinFlip& operator=(const CoinFlip&) = delete;

    bool update(float dt) override;
    void retarget(const engine::Vector2<float>& target) override;

    engine::Component* getComponent() const { return m_component.get(); }
    int getKind() const { return m_kind; }
    float getElapsed() const { return m_time; }
    float getFlightTime() const { return m_flightTime; }
    const engine::Vector2<float>& getVelocity() const { return m_velocity; }
    // In the parent's coordinates; retargeting moves it along with the coin.
    const engine::Vector2<float>& getTarget() const { return m_target; }
    bool hasLanded() const { return m_landed; }

    // Emitted with the kind in the update in which the flight lands.
    sigslot::signal1<int> landed;

private:
    void setUp(engine::Container* parent, float speed, const engine::Vector2<float>& start,
               const engine::Vector2<float>& target);
    void land();

    int m_kind;
    engine::Vector2<float> m_start{0.0f, 0.0f};
    engine::Vector2<float> m_target{0.0f, 0.0f};
    engine::Vector2<float> m_velocity{0.0f, 0.0f};
    float m_time = 0.0f;
    float m_flightTime = 0.0f;
    float m_startScale = 1.0f;
    float m_endScale = 1.0f;
    engine::Ref<engine::Component> m_component;
    engine::Ref<engine::Component> m_trail;
    engine::Ref<engine::Container> m_parent;
    engine::Vector2<float> m_drift{0.0f, 0.0f};
    bool m_landed = false;
};

class CoinBounce : public engine::Object, public ICoinFlip {
public:
    // Hops are stepped at this fixed rate, whatever the frame rate.
    static constexpr float kStep = 0.011111111f;
    // The bottom edge of the screen the hops land on.
    static constexpr float kFloorY = 600.0f;

    // hops arcs (at least one) from the screen point start to finalTarget in parent's coordinates; every hop but
    // the last lands on the screen's bottom edge and plays bounceSound; the hops after the first fly at speedFactor
    // times the first hop's speed.
    CoinBounce(engine::Component* component, int hops, float speedFactor, const std::string& bounceSound, int kind,
               engine::Container* parent, float hopSpeed, const engine::Vector2<float>& start,
               const engine::Vector2<float>& finalTarget, float endScale);
    ~CoinBounce() override;
    CoinBounce(const CoinBounce&) = delete;
    CoinBounce& operator=(const CoinBounce&) = delete;

    bool update(float dt) override;
    void retarget(const engine::Vector2<float>& target) override;

    // Hops still to fly after the current one; -1 once the bounce has finished.
    int getRemainingHops() const { return m_remaining; }
    const engine::Vector2<float>& getFinalTarget() const { return m_finalTarget; }
    CoinFlip* getCurrentHop() const { return m_hop.get(); }

    // Emitted with the kind once, after the last hop.
    sigslot::signal1<int> landed;

private:
    engine::Vector2<float> parentScreenPosition() const;

    engine::Ref<engine::Component> m_component;
    engine::Ref<engine::Container> m_parent;
    int m_kind;
    int m_hops;
    int m_remaining;
    float m_stepX = 0.0f;
    float m_hopSpeed;
    float m_speedFactor;
    std::string m_bounceSound;
    engine::Ref<CoinFlip> m_hop;
    float m_endScale;
    float m_accumulator = 0.0f;
    engine::Vector2<float> m_finalTarget;
};
