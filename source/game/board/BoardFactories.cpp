// registerBoardFactories: each data class of the board with the factory of its runtime object.
#include "game/board/BoardFactories.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/ParamSequenceClass.h"
#include "data/classes/BoardClasses.h"
#include "game/board/CellFactory.h"
#include "game/board/CellSpawningPool.h"
#include "game/board/Gameboard.h"
#include "game/board/PathIDPool.h"
#include "game/board/PathKinds.h"

namespace {

// Makes the runtime pool from a spawning-pool data class; the dynamic_cast yields null for any
// other data class, so a mismatched record gives no object instead of a miscast one. The persist
// key is not used.
AbstractClassInstance* createSpawningPool(IBaseDataClass& dataClass, engine::PersistKey*) {
    auto* const poolClass = dynamic_cast<CellSpawningPoolClass*>(&dataClass);
    return poolClass ? new CellSpawningPool(poolClass) : nullptr;
}

// Same pattern for path id pools: a PathIDPool only when the data class really is a
// PathIDPoolClass, else null.
AbstractClassInstance* createPathIdPool(IBaseDataClass& dataClass, engine::PersistKey*) {
    auto* const poolClass = dynamic_cast<PathIDPoolClass*>(&dataClass);
    return poolClass ? new PathIDPool(poolClass) : nullptr;
}

} // namespace

// Each factory is keyed by the class name classNameOf gives for its data type, so the data system
// can find the maker of a record's runtime object by that name.
void registerBoardFactories() {
    InstanceFactoryRegistry& registry = InstanceFactoryRegistry::instance();
    registry.registerFactory(classNameOf<GameboardClass>(), &createBoard);
    registry.registerFactory(classNameOf<CellClass>(), &createCell);
    registry.registerFactory(classNameOf<PathClass>(), &createPath);
    registry.registerFactory(classNameOf<CellSpawningPoolClass>(), &createSpawningPool);
    registry.registerFactory(classNameOf<PathIDPoolClass>(), &createPathIdPool);
}
