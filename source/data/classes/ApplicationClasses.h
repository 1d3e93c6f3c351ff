// The records of the application-level data classes: the application, the in-game manager, play
// modes, the debug manager, the mouse-cursor manager, sounds and game strings. The content
// definitions complete their fields.
#pragma once

#include "data/DataClassRecord.h"
#include "data/IBaseDataItem.h"
#include "engine/Object.h"

#include <string>

class VelmarisAppClass : public DataClassRecord {};
class VelmarisGameMgrClass : public DataClassRecord {};
class GameModeClass : public DataClassRecord {};
class VelmarisDebugManagerClass : public DataClassRecord {};
class MouseCursorMgrClass : public DataClassRecord {};
class VelmarisSoundClass : public DataClassRecord {};

// A text of the game; an item, not a data class: it makes nothing.
class GameStringClass : public engine::Object, public IBaseDataItem {
public:
    std::string text;
};
