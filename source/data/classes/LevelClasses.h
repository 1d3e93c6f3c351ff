// The record of the game-level data class. The content definitions complete
// their fields.
#pragma once

#include "data/DataClassRecord.h"
#include "data/DataSet.h"
#include "engine/Ref.h"

class GameLevelClass : public DataClassRecord {
public:
    // The set of the classes written inside the level (its boards), made by the first of them.
    engine::Ref<DataSet> privateDataSet;
};
