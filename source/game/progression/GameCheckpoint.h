// GameCheckpoint: a copy of the running game's progress taken when a chapter starts fresh, restored when the game
// is lost; CheckpointFactory is its data class "__default", which the game manager adds to the root data set.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/IBaseDataItem.h"
#include "engine/Object.h"

#include <string>

class CheckpointFactory;
class DataSet;

class GameCheckpoint : public engine::Object, public VelmarisPersistedClassInstance<CheckpointFactory> {
public:
    // Reads the stored values; absent texts take the running game's first chapter and bonus level.
    GameCheckpoint(CheckpointFactory* factory, engine::PersistKey* key);
    // Writes the five values and the digest as one save.
    void persist();

    int score = 0;
    std::string currentChapter;
    std::string currentBonusLevel;
    int continues = 1;
    int stars = 0;
};

class CheckpointFactory : public engine::Object, public IBaseDataClass {
public:
    static constexpr const char* kDefaultItemName = "__default";

    AbstractClassInstance* createInstance(engine::PersistKey* key) override;
    // Stores a new factory in set as the item "__default" of this class.
    static void addDefaultTo(DataSet& set);
};
