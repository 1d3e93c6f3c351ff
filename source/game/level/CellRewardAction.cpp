// Making a reward action from its element by the name of its kind.
#include "game/level/CellRewardAction.h"

#include "data/classes/CellRewardClasses.h"
#include "game/level/RewardActions.h"

// The kind is compared exactly, so case or blanks matter. Each action keeps its own copy of the
// element's parameters.
engine::Ref<CellRewardAction> createRewardAction(const CellRewardActionClass& element) {
    const std::string& kind = element.action;
    const engine::Params& parameters = element.parameters;
    if (kind == "popcoin") {
        return new CoinPopRewardAction(parameters);
    }
    if (kind == "lightning") {
        return new LightningRewardAction(parameters);
    }
    if (kind == "frenzylightning") {
        return new FrenzyLightningRewardAction(parameters);
    }
    if (kind == "star") {
        return new StarRewardAction(parameters);
    }
    if (kind == "time") {
        return new TimeRewardAction(parameters);
    }
    return nullptr;
}
