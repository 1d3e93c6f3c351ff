// The game manager's way with scoring events, on the stand-in: each name of a list once, an event by that name fired
// with the active multipliers, any other name's value paid into the score.
#include "devtools/levelcheck/LevelScoring.h"

#include "data/DataAccess.h"
#include "data/ElementReaders.h"
#include "data/ErrorSuppressionStack.h"
#include "engine/Ref.h"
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

VelmarisScoringEvent* fireOne(testsupport::FakeGameMgr& manager, const std::string& name,
                              const testsupport::FakeGameMgr::Fired& fired) {
    engine::Ref<VelmarisScoringEvent> event;
    {
        // A name that is no event is a splat or a sound in the game, not an error.
        const ErrorSuppressionScope silent;
        event = instantiate<VelmarisScoringEvent, VelmarisScoringEventClass>(name, nullptr);
    }
    if (!event) {
        manager.addScore(fired.value);
        return nullptr;
    }
    event->fire(fired.position, fired.value, fired.text, totalMultiplier(manager));
    return event->getRefCount() > 1 ? event.get() : nullptr;
}

} // namespace

void payScoringEvents(testsupport::FakeGameMgr& manager) {
    manager.onFire = [&manager](const testsupport::FakeGameMgr::Fired& call) -> VelmarisScoringEvent* {
        // A copy: the events fired from here are recorded in the same list, which may move it.
        const testsupport::FakeGameMgr::Fired fired = call;
        if (fired.names.find(',') == std::string::npos) {
            return fireOne(manager, fired.names, fired);
        }
        std::set<std::string> names;
        splitList(true, names, fired.names);
        VelmarisScoringEvent* last = nullptr;
        for (const std::string& name : names) {
            last = fireOne(manager, name, fired);
        }
        return last;
    };
}

} // namespace levelcheck
