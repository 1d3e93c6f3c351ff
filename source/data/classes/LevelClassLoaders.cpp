// The element grammar of the game-level data class.
#include "data/classes/LevelClassLoaders.h"

#include "data/ClassLoaderRegistry.h"
#include "data/classes/BoardClasses.h"
#include "engine/Params.h"

TagTable GameLevelClassLoader::s_tagTable(&GameLevelClassLoader::registerTagHandlers);

GameLevelClassLoader::GameLevelClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* GameLevelClassLoader::create(DataSet* target) {
    return new GameLevelClassLoader(target);
}

void GameLevelClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "board", &GameLevelClassLoader::openBoard);
    table.addOpenHandler("__root", "autospawner", &GameLevelClassLoader::openAutoSpawner);
    table.addOpenHandler("__root", "celllimiter", &GameLevelClassLoader::openCellLimiter);
    table.addOpenHandler("__root", "cellcooldown", &GameLevelClassLoader::openCellCooldown);
    table.addOpenHandler("__root", "pathidpool", &GameLevelClassLoader::openPathIdPool);
    table.addOpenHandler("__root", "pathidlimiter", &GameLevelClassLoader::openPathIdLimiter);
    table.addOpenHandler("__root", "cellspawningpool", &GameLevelClassLoader::openSpawningPool);
    table.addOpenHandler("timedbuildingcosts", "rank", &GameLevelClassLoader::openTimedRank);
    table.addOpenHandler("untimedbuildingcosts", "rank", &GameLevelClassLoader::openUntimedRank);
    table.addOpenHandler("timedmeterzones", "zonestart", &GameLevelClassLoader::openTimedZone);
    table.addOpenHandler("untimedmeterzones", "zonestart", &GameLevelClassLoader::openUntimedZone);
    table.addContainers("__root",
                        {"timedbuildingcosts", "untimedbuildingcosts", "timedmeterzones", "untimedmeterzones"});
}

// A board without a name is the level's default board; boards of one level share its private set,
// whose parent is the set being loaded while the level is read.
bool GameLevelClassLoader::openBoard(const engine::Params& attributes) {
    engine::Params board(attributes);
    if (board.getString("name", "").empty()) {
        board.set("name", "leveldefault");
    }
    DataSet* const target = getTargetDataSet();
    if (!m_typedItem->privateDataSet) {
        m_typedItem->privateDataSet =
            new DataSet("__gamelevelprivate/" + getItemName(), target ? target->getReportOnDestroy() : 0);
        m_typedItem->privateDataSet->setParent(target);
    }
    return handOff("board",
                   ClassLoaderRegistry::instance().createLoaderFor<GameboardClass>(m_typedItem->privateDataSet.get()),
                   board);
}

bool GameLevelClassLoader::endItem() {
    if (m_typedItem && m_typedItem->privateDataSet) {
        m_typedItem->privateDataSet->setParent(nullptr);
    }
    return DataItemLoader::endItem();
}
