// createReward: the one way a cell reward is made from its name: a plain reward, a sequence or a random pick among
// other reward names, in that order of precedence; and the registration of the reward classes' factories.
#pragma once

#include "engine/Ref.h"

#include <string>

class CellRewardRandomClass;
class ICellReward;

// The reward of that name, ready to be built. A name that is none of the three kinds, or a random reward that picks
// nothing, is fatal ("Could not find reward, rewardsequence or rewardrandom named ..."), and so is a name met again
// while it is being made ("CIRCULAR REFERENCE IN REWARD! ..."). Whatever happens, the data access's error
// suppression and the names being made are as they were before the call.
engine::Ref<ICellReward> createReward(const std::string& name);

class CellRewardRandom {
public:
    // A name drawn by weight from the engine's random stream: empty without entries, the only one of a single entry.
    static std::string pickName(const CellRewardRandomClass& randomClass);
};

// Registers the instance factories of CellRewardClass and CellRewardSequenceClass.
void registerRewardFactories();
