// The one registered coin-flight maker.
#include "game/hud/CoinFlightMaker.h"

namespace {

// Set at start-up and read on the main thread, where every flight runs.
ICoinFlightMaker* s_maker = nullptr;

} // namespace

ICoinFlightMaker* ICoinFlightMaker::getInstance() {
    return s_maker;
}

void ICoinFlightMaker::setInstance(ICoinFlightMaker* maker) {
    s_maker = maker;
}
