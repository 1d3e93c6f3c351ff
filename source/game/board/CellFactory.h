// The cell factory and two small pieces every cell kind shares: the groups of view modes that exclude each other on
// a cell's image layers, and the playing of a cell class's sound events.
#pragma once

#include <map>
#include <set>
#include <string>

class AbstractClassInstance;
class CellSoundEvent;
class IBaseDataClass;

namespace engine {
class PersistKey;
}

// The instance factory of CellClass: the kind its "type" names exactly (letter case counts). A type that names no
// kind (an empty one too) is a data error naming the class.
AbstractClassInstance* createCell(IBaseDataClass& dataClass, engine::PersistKey* key);

// Each view-mode key of the four groups mapped to every key of its group (itself included); built on first use.
const std::map<std::string, std::set<std::string>>& exclusiveViewModeGroups();

// Plays one sound event of a cell class at its volume and a pitch drawn between the ends of its range.
void playCellSoundEvent(const CellSoundEvent& event);
