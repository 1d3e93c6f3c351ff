// Switching the current user's record: the old record is saved, the new user's key becomes the user persist
// root and its record is restored (made with every default when the user is new), all in one save.
#pragma once

#include "engine/Ref.h"
#include "game/shell/VelmarisUserData.h"

#include <string>

class DataSet;

// The instance name of the record below the user's key.
inline constexpr const char* kUserDataInstance = "data";

// Registers the record's data class in set as its "__default" item.
void registerUserDataFactory(DataSet& set);

// The new user's record, or null (logged) when name is no valid user name. current, when given, is
// persisted first; a current record whose profile was deleted fails its writes, which are logged.
engine::Ref<VelmarisUserData> switchUserData(VelmarisUserData* current, const std::string& name);
