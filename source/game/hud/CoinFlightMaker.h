// ICoinFlightMaker: how the HUD's instruments start a flight of their own component (a CoinBounce or a CoinFlip)
// without building on the flight classes; the coin flights register the one maker at start-up.
#pragma once

#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "game/hud/ICoinFlip.h"

#include <string>

namespace engine {
class Component;
class Container;
} // namespace engine

class ICoinFlightMaker {
public:
    // A bouncing flight of component: hops along the bottom of the screen to the final target (parent
    // coordinates; the scene layer "coins" when parent is null), ending at endScale. start is in screen coordinates.
    virtual engine::Ref<ICoinFlip> makeBounce(engine::Component* component, int hopCount, float speedFactor,
                                              const std::string& bounceSound, int kind, engine::Container* parent,
                                              float hopSpeed, const engine::Vector2<float>& start,
                                              const engine::Vector2<float>& target, float endScale) = 0;
    // One arc of component from start (screen coordinates) to target (parent coordinates) at a horizontal speed.
    virtual engine::Ref<ICoinFlip> makeFlip(engine::Component* component, int kind, engine::Container* parent,
                                            float speed, const engine::Vector2<float>& start,
                                            const engine::Vector2<float>& target, float endScale) = 0;

    // The registered maker, or null: without one, what would fly arrives at once.
    static ICoinFlightMaker* getInstance();
    static void setInstance(ICoinFlightMaker* maker);

protected:
    ICoinFlightMaker() = default;
    ICoinFlightMaker(const ICoinFlightMaker&) = default;
    ICoinFlightMaker& operator=(const ICoinFlightMaker&) = default;
    ~ICoinFlightMaker() = default;
};

// The game's maker: real CoinBounce and CoinFlip flights.
class CoinFlightMaker : public ICoinFlightMaker {
public:
    CoinFlightMaker() = default;
    CoinFlightMaker(const CoinFlightMaker&) = delete;
    CoinFlightMaker& operator=(const CoinFlightMaker&) = delete;
    // Lets go of the registration when it is this maker's, so nothing reads a maker that has gone.
    ~CoinFlightMaker();

    engine::Ref<ICoinFlip> makeBounce(engine::Component* component, int hopCount, float speedFactor,
                                      const std::string& bounceSound, int kind, engine::Container* parent,
                                      float hopSpeed, const engine::Vector2<float>& start,
                                      const engine::Vector2<float>& target, float endScale) override;
    engine::Ref<ICoinFlip> makeFlip(engine::Component* component, int kind, engine::Container* parent, float speed,
                                    const engine::Vector2<float>& start, const engine::Vector2<float>& target,
                                    float endScale) override;

    // Makes the game's maker the registered one, for the life of the program.
    static void registerMaker();
};
