// The records of the cell-reward data classes: a reward with two timed phases of actions, a sequence of rewards
// run one after another, and a random pick among reward names.
#pragma once

#include "data/DataClassRecord.h"
#include "data/WeightedNameTable.h"
#include "data/classes/CellImageLayerDesc.h"
#include "engine/Object.h"
#include "engine/Params.h"
#include "engine/RandomRange.h"
#include "engine/Ref.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// One timed action of a reward phase; the action reads its own keys from the element's attributes.
class CellRewardActionClass : public engine::Object {
public:
    std::string action;
    engine::Params parameters;
};

// "cellreward"
class CellRewardClass : public DataClassRecord {
public:
    static const RecordTable<CellRewardClass>& fields();

    // Ordered by identity: the actions of one delay start together, in no order the game relies on.
    struct ByIdentity {
        bool operator()(const engine::Ref<CellRewardActionClass>& a,
                        const engine::Ref<CellRewardActionClass>& b) const {
            return std::less<CellRewardActionClass*>()(a.get(), b.get());
        }
    };
    using ActionSet = std::set<engine::Ref<CellRewardActionClass>, ByIdentity>;

    CellLayerOrder layerOrder;
    CellLayerDescs layerDescs;
    std::set<float> prepareDelays;
    std::map<float, ActionSet> prepareActions;
    std::set<float> giveDelays;
    std::map<float, ActionSet> giveActions;
    std::set<std::string> prepareSounds;
    std::set<std::string> giveSounds;
    std::set<std::string> gameStats;
    std::string scoreEvent;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// "cellrewardsequence"
class CellRewardSequenceClass : public DataClassRecord {
public:
    // A sequence starts one reward per step with its own layers: the bound keeps a cell from starting thousands.
    static constexpr int kMaxSequenceSize = 64;

    CellRewardSequenceClass() { fields().reset(*this); }
    static const RecordTable<CellRewardSequenceClass>& fields();
    std::vector<std::string> sequence;
    int size;
    float prepareStep;
    float actionStep;
    engine::RandomRange stepOffsetX;
    engine::RandomRange stepOffsetY;

    // The reward name of step index: the names are used in order and from the first again; empty without names.
    std::string rewardAt(int index) const;
    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// "cellrewardrandom"
class CellRewardRandomClass : public DataClassRecord {
public:
    static const RecordTable<CellRewardRandomClass>& fields();
    WeightedNameTable choices;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};
