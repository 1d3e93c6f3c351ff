// The game manager's way with scoring events, on the stand-in: each name of a list once, an event by that name paying
// its amount with the active multipliers and firing its sub-events, any other name's value paid into the score.
#include "devtools/levelcheck/LevelScoring.h"

#include "data/DataAccess.h"
#include "data/ElementReaders.h"
#include "data/ErrorSuppressionStack.h"
#include "data/classes/HudInstrumentClasses.h"
#include "game/level/VelmarisScoringEvent.h"
#include "tests/support/game/FakeGameMgr.h"

#include <set>
#include <string>

namespace levelcheck {

namespace {

float totalMultiplier(const testsupport::FakeGameMgr& manager) {
    float total = 1.0f;
    if (manager.multipliersActive) {
        for (const auto& [name, factor] : manager.multipliers) {
            total *= factor;
        }
    }
    return total;
}

void payNames(testsupport::FakeGameMgr& manager, const std::string& names, const engine::Vector2<float>& position,
              int value, int depth);

void payOne(testsupport::FakeGameMgr& manager, const std::string& name, const engine::Vector2<float>& position,
            int value, int depth) {
    const VelmarisScoringEventClass* event = nullptr;
    {
        // A name that is no event is a splat or a sound in the game, not an error.
        const ErrorSuppressionScope silent;
        event = getDataClass<VelmarisScoringEventClass>(name);
    }
    if (!event) {
        manager.addScore(value);
        return;
    }
    manager.addScore(event->getAmount(value, totalMultiplier(manager)));
    for (const ScoringEventCoinDef& coin : event->coins) {
        manager.throwCoin(coin.animation, coin.value, position + coin.offset, coin.startScale, coin.coinEffect);
    }
    // Sub-events fire with no value of their own, as the running event fires them; chains as deep as the event
    // allows.
    if (depth + 1 < VelmarisScoringEvent::kMaxNesting) {
        for (const ScoringEventEntry& sub : event->subEvents) {
            payNames(manager, sub.name, sub.offset, 0, depth + 1);
        }
    }
}

void payNames(testsupport::FakeGameMgr& manager, const std::string& names, const engine::Vector2<float>& position,
              int value, int depth) {
    if (names.find(',') == std::string::npos) {
        payOne(manager, names, position, value, depth);
        return;
    }
    std::set<std::string> list;
    splitList(true, list, names);
    for (const std::string& name : list) {
        payOne(manager, name, position, value, depth);
    }
}

} // namespace

void payScoringEvents(testsupport::FakeGameMgr& manager) {
    manager.onFire = [&manager](const testsupport::FakeGameMgr::Fired& fired) -> VelmarisScoringEvent* {
        // A copy: the list the call is recorded in may move while the events are paid.
        const testsupport::FakeGameMgr::Fired call = fired;
        payNames(manager, call.names, call.position, call.value, 0);
        return nullptr;
    };
}

} // namespace levelcheck
