// Helpers of the data-system tests: reading one data-set file the way a loading job does, waiting
// for a loader, and filling the test engine from a fixture folder.
#pragma once

#include "data/DataSet.h"
#include "data/ILoadingThread.h"
#include "tests/support/TestEngine.h"

#include <string>

namespace datatest {

// Reads file into target on the calling thread, through a DataSetFileHandler of a loader whose
// target is target; the error text, or empty.
std::string readDataFile(const std::string& file, DataSet* target);

// Waits until loader has finished; false (and a test failure) when it takes implausibly long.
bool waitUntilFinished(ILoadingThread& loader);

// Adds every file below folder to engine under its path relative to folder.
void addFolder(testsupport::TestEngine& engine, const std::string& folder);

// The data-class name of an item's record type.
std::string classOf(IBaseDataItem* item);

} // namespace datatest
