// The element grammar of the game-level data class.
#include "data/classes/LevelClassLoaders.h"

#include "data/ClassLoaderRegistry.h"
#include "data/classes/BoardClasses.h"
#include "engine/Params.h"

// Each handler is registered under a parent element together with the attributes it accepts. The
// four cost and zone containers are declared under the root, and the "rank" and "zonestart"
// handlers hang under them, so those children are only accepted inside a container.
void GameLevelClassLoader::registerTagHandlers(TagTable& table) {
    using Loader = GameLevelClassLoader;
    // These attribute tables are built on the first call and reused afterwards; each known() lists
    // the attribute names it accepts, separated by spaces.
    static const FieldTable cooldownAttributes{known("class cooldownturns convertto")};
    static const FieldTable poolAttributes{known("name class")};
    static const FieldTable limiterAttributes{known("pathid max")};
    static const FieldTable rankAttributes{known("buildrank cost")};
    static const FieldTable zoneAttributes{known("name pct")};
    // The board's own loader checks its element.
    table.addOpenHandler("__root", "board", &Loader::openBoard, TagTable::kAnyAttributes);
    table.addOpenHandler("__root", "autospawner", &Loader::openAutoSpawner, AutoCellSpawnerClass::fields());
    table.addOpenHandler("__root", "celllimiter", &Loader::openCellLimiter, AutoCellLimiterClass::fields());
    table.addOpenHandler("__root", "cellcooldown", &Loader::openCellCooldown, cooldownAttributes);
    table.addOpenHandler("__root", "pathidpool", &Loader::openPathIdPool, poolAttributes);
    table.addOpenHandler("__root", "pathidlimiter", &Loader::openPathIdLimiter, limiterAttributes);
    table.addOpenHandler("__root", "cellspawningpool", &Loader::openSpawningPool, poolAttributes);
    table.addOpenHandler("timedbuildingcosts", "rank", &Loader::openTimedRank, rankAttributes);
    table.addOpenHandler("untimedbuildingcosts", "rank", &Loader::openUntimedRank, rankAttributes);
    table.addOpenHandler("timedmeterzones", "zonestart", &Loader::openTimedZone, zoneAttributes);
    table.addOpenHandler("untimedmeterzones", "zonestart", &Loader::openUntimedZone, zoneAttributes);
    table.addContainers("__root",
                        {"timedbuildingcosts", "untimedbuildingcosts", "timedmeterzones", "untimedmeterzones"});
}

// A board without a name is the level's default board; boards of one level share its private set,
// whose parent is the set being loaded while the level is read.
bool GameLevelClassLoader::openBoard(const engine::Params& attributes) {
    // A copy, because the incoming attributes are const and the name may have to be filled in.
    engine::Params board(attributes);
    // A missing "name" and an empty one both end up as "leveldefault", so both <board/> and <board
    // name=""/> are handed off under that name.
    if (board.getString("name", "").empty()) {
        board.set("name", "leveldefault");
    }
    DataSet* const target = getTargetDataSet();
    // Only the first board of a level builds the set; later boards reuse it. If no set is being
    // loaded, the report-on-destroy value is 0.
    if (!m_typedItem->privateDataSet) {
        m_typedItem->privateDataSet =
            new DataSet("__gamelevelprivate/" + getItemName(), target ? target->getReportOnDestroy() : 0);
        m_typedItem->privateDataSet->setParent(target);
    }
    // Each board gets a fresh board loader that writes into the level's private set, not into the
    // set being loaded.
    return handOff("board",
                   ClassLoaderRegistry::instance().createLoaderFor<GameboardClass>(m_typedItem->privateDataSet.get()),
                   board);
}

bool GameLevelClassLoader::endItem() {
    // A level with no board never made a private set, so both the item and the set are checked.
    if (m_typedItem && m_typedItem->privateDataSet) {
        m_typedItem->privateDataSet->setParent(nullptr);
    }
    return DataItemLoader::endItem();
}
