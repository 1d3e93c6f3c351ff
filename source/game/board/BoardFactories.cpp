// registerBoardFactories: each data class of the board with the factory of its runtime object.
#include "game/board/BoardFactories.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/classes/BoardClasses.h"
#include "game/board/PathKinds.h"

void registerBoardFactories() {
    InstanceFactoryRegistry& registry = InstanceFactoryRegistry::instance();
    registry.registerFactory(classNameOf<PathClass>(), &createPath);
}
