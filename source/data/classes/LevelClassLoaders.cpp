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
    table.addOpenHandlers(
        "__root", {"autospawner", "celllimiter", "cellcooldown", "pathidpool", "pathidlimiter", "cellspawningpool"},
        &GameLevelClassLoader::acceptElement);
    table.addOpenHandlers("timedbuildingcosts", {"rank"}, &GameLevelClassLoader::acceptElement);
    table.addOpenHandlers("untimedbuildingcosts", {"rank"}, &GameLevelClassLoader::acceptElement);
    table.addOpenHandlers("timedmeterzones", {"zonestart"}, &GameLevelClassLoader::acceptElement);
    table.addOpenHandlers("untimedmeterzones", {"zonestart"}, &GameLevelClassLoader::acceptElement);
    table.addContainers("__root",
                        {"timedbuildingcosts", "untimedbuildingcosts", "timedmeterzones", "untimedmeterzones"});
}

// A board without a name is the level's default board; boards of one level share its private set,
// whose parent is the set being loaded while the level is read.
bool GameLevelClassLoader::openBoard(const engine::Params& attributes) {
    engine::Params board(attributes);
    if (!board.has("name")) {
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
