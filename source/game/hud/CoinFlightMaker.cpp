// The one registered coin-flight maker, and the game's own, which makes real flights.
#include "game/hud/CoinFlightMaker.h"

#include "game/hud/CoinFlip.h"

namespace {

// Set at start-up and read on the main thread, where every flight runs.
ICoinFlightMaker* s_maker = nullptr;

} // namespace

// Null until setInstance or registerMaker has run.
ICoinFlightMaker* ICoinFlightMaker::getInstance() {
    return s_maker;
}

void ICoinFlightMaker::setInstance(ICoinFlightMaker* maker) {
    s_maker = maker;
}

CoinFlightMaker::~CoinFlightMaker() {
    // The registration is cleared only if it still points here, so a maker registered later stays
    // registered.
    if (s_maker == this) {
        s_maker = nullptr;
    }
}

// Each call builds a new flight and hands it back in a Ref; the maker keeps no reference to it.
engine::Ref<ICoinFlip> CoinFlightMaker::makeBounce(engine::Component* component, int hopCount, float speedFactor,
                                                   const std::string& bounceSound, int kind, engine::Container* parent,
                                                   float hopSpeed, const engine::Vector2<float>& start,
                                                   const engine::Vector2<float>& target, float endScale) {
    return engine::Ref<ICoinFlip>(
        new CoinBounce(component, hopCount, speedFactor, bounceSound, kind, parent, hopSpeed, start, target, endScale));
}

engine::Ref<ICoinFlip> CoinFlightMaker::makeFlip(engine::Component* component, int kind, engine::Container* parent,
                                                 float speed, const engine::Vector2<float>& start,
                                                 const engine::Vector2<float>& target, float endScale) {
    return engine::Ref<ICoinFlip>(new CoinFlip(component, kind, parent, speed, start, target, endScale));
}

void CoinFlightMaker::registerMaker() {
    // A function-local static is built on the first call, so repeated calls register the same
    // object. It is destroyed at program exit, and its destructor then clears the registration.
    static CoinFlightMaker maker;
    ICoinFlightMaker::setInstance(&maker);
}
