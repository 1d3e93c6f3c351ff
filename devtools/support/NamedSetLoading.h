// Loading a named data set as the game's start does, for the developer programs that read a content root.
#pragma once

#include "engine/Ref.h"

#include <string>

class DataSet;

namespace devtools {

// The set made by "datasetloaderclass / name", pushed in front of the sets loaded before it: its loader polled every
// 100 ms, a load error fatal. Null (after the data system's report) when that item is no data-set loader.
engine::Ref<DataSet> loadNamedSet(const std::string& name);

} // namespace devtools
