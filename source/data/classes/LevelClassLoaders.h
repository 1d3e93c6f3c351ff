// The class loader of the game-level data class. It registers its class's element grammar;
// the elements whose content the class reads get their readers with the records' fields.
#pragma once

#include "data/DataItemLoader.h"
#include "data/classes/LevelClasses.h"

// "gamelevel". Its "board" children are read by a board loader into the level's private set.
class GameLevelClassLoader : public RecordLoader<GameLevelClass, GameLevelClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    // Cuts the private set from the set being loaded, then stores the level.
    bool endItem() override;

private:
    bool openBoard(const engine::Params& attributes);

public:
    void readItemAttributes(const engine::Params& attributes) override;

private:
    bool openSpawningPool(const engine::Params& attributes);
    bool openPathIdPool(const engine::Params& attributes);
    bool openAutoSpawner(const engine::Params& attributes);
    bool openCellLimiter(const engine::Params& attributes);
    bool openCellCooldown(const engine::Params& attributes);
    bool openPathIdLimiter(const engine::Params& attributes);
    bool openTimedRank(const engine::Params& attributes);
    bool openUntimedRank(const engine::Params& attributes);
    bool openTimedZone(const engine::Params& attributes);
    bool openUntimedZone(const engine::Params& attributes);
    bool readRank(const engine::Params& attributes, bool untimed);
    bool readZone(const engine::Params& attributes, bool untimed);
};
