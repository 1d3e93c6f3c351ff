// A recording stand-in for the coin flights: every flight a HUD instrument starts is recorded with what it was given,
// and lands when a test says so. It is the global flight maker for its lifetime.
#pragma once

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "game/hud/CoinFlightMaker.h"

#include <string>
#include <vector>

namespace testsupport {

// A flight that stays in the air until a test sets landNow: update records each dt it is given and
// then returns landNow, so the flight lands on the first update after the flag is set.
class FakeCoinFlight : public engine::Object, public ICoinFlip {
public:
    bool update(float dt) override {
        updates.push_back(dt);
        return landNow;
    }
    // Each new target is recorded in order; start and target keep their first values.
    void retarget(const engine::Vector2<float>& to) override { retargets.push_back(to); }

    // What the flight was given; bounce is false for a single arc (a CoinFlip).
    bool bounce = false;
    // makeFlip fills only component, speed, start, target and endScale, so hops, speedFactor and
    // sound keep their defaults for a single arc.
    engine::Ref<engine::Component> component;
    int hops = 0;
    float speedFactor = 0.0f;
    std::string sound;
    float speed = 0.0f;
    engine::Vector2<float> start;
    engine::Vector2<float> target;
    float endScale = 0.0f;

    bool landNow = false;
    std::vector<float> updates;
    std::vector<engine::Vector2<float>> retargets;
};

// The constructor saves the maker that was global and installs this one; the destructor puts the
// saved one back. Nested makers therefore have to be destroyed in reverse order of making, and
// copying is disabled so no second object can restore the same saved maker.
class FakeCoinFlightMaker : public ICoinFlightMaker {
public:
    FakeCoinFlightMaker() : m_previous(ICoinFlightMaker::getInstance()) { ICoinFlightMaker::setInstance(this); }
    ~FakeCoinFlightMaker() { ICoinFlightMaker::setInstance(m_previous); }
    FakeCoinFlightMaker(const FakeCoinFlightMaker&) = delete;
    FakeCoinFlightMaker& operator=(const FakeCoinFlightMaker&) = delete;

    engine::Ref<ICoinFlip> makeBounce(engine::Component* component, int hopCount, float speedFactor,
                                      const std::string& bounceSound, int, engine::Container*, float hopSpeed,
                                      const engine::Vector2<float>& start, const engine::Vector2<float>& target,
                                      float endScale) override {
        // The flight is kept in flights as well as returned, so a test can still reach it and land
        // it after the instrument drops its reference. The unnamed int and container arguments are
        // ignored.
        engine::Ref<FakeCoinFlight> flight(new FakeCoinFlight());
        flight->bounce = true;
        flight->component = component;
        flight->hops = hopCount;
        flight->speedFactor = speedFactor;
        flight->sound = bounceSound;
        flight->speed = hopSpeed;
        flight->start = start;
        flight->target = target;
        flight->endScale = endScale;
        flights.push_back(flight);
        return flight.get();
    }
    engine::Ref<ICoinFlip> makeFlip(engine::Component* component, int, engine::Container*, float speed,
                                    const engine::Vector2<float>& start, const engine::Vector2<float>& target,
                                    float endScale) override {
        // The same recording as makeBounce with bounce left false, which marks a single arc.
        engine::Ref<FakeCoinFlight> flight(new FakeCoinFlight());
        flight->component = component;
        flight->speed = speed;
        flight->start = start;
        flight->target = target;
        flight->endScale = endScale;
        flights.push_back(flight);
        return flight.get();
    }

    std::vector<engine::Ref<FakeCoinFlight>> flights;

private:
    ICoinFlightMaker* m_previous;
};

} // namespace testsupport
