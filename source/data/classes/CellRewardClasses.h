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

    // The actions of one delay in the order the file gives them: they start in that order, so a seeded game draws
    // its random values alike every time.
    using ActionSet = std::vector<engine::Ref<CellRewardActionClass>>;

    CellLayers layers;
    std::set<float> prepareDelays;
    std::map<float, ActionSet> prepareActions;
    std::set<float> giveDelays;
    std::map<float, ActionSet> giveActions;
    std::set<std::string> prepareSounds;
    std::set<std::string> giveSounds;
    std::set<std::string> gameStats;
    std::string scoreEvent;
    std::string betaNotifyTag;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// "cellrewardsequence"
class CellRewardSequenceClass : public DataClassRecord {
public:
    // A sequence starts one reward per step with its own layers: the bound keeps a cell from starting thousands.
    static constexpr int kMaxSequenceSize = 64;
    // Delays and steps of a reward: the unlock of a network waits until every reward has been given.
    static constexpr float kMaxRewardSeconds = 600.0f;

    CellRewardSequenceClass() { fields().initialise(*this); }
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
