// CellSpawningPool: the board's runtime spawning pool as the pots that draw from it see it.
#pragma once

#include "engine/Object.h"

#include <set>
#include <string>

class IGameCell;

class CellSpawningPool : public engine::Object {
public:
    // The pool's next entry that suits the tags, made by the pool's level; null when no cell is made.
    virtual IGameCell* spawnCell(const std::set<std::string>& tags) = 0;
};
