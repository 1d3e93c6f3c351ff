// Helpers of the data-system tests: reading one data-set file the way a loading job does, waiting
// for a loader, filling the test engine from a fixture folder, and a fixture that reads records
// from inline elements.
#pragma once

#include "data/DataSet.h"
#include "data/ILoadingThread.h"
#include "data/IBaseDataItem.h"
#include "tests/support/TestEngine.h"

#include "engine/Ref.h"

#include <gtest/gtest.h>
#include <string>

namespace datatest {

// Reads file into target on the calling thread, through a DataSetFileHandler of a loader whose
// target is target; the error text, or empty.
std::string readDataFile(const std::string& file, DataSet* target);

// Waits until loader has finished or failed (a failed load never finishes); false (and a test failure) when it
// takes implausibly long.
bool waitUntilEnded(ILoadingThread& loader);

// Adds every file below folder to engine under its path relative to folder.
void addFolder(testsupport::TestEngine& engine, const std::string& folder);

// The data-class name of an item's record type.
std::string classOf(IBaseDataItem* item);

// The first line of a text: an error's headline without the place and context lines after it.
std::string firstLine(const std::string& text);

// The fields an item's record writes, one a line; empty for an item that writes none.
std::string fieldsOf(IBaseDataItem* item);

// Records read from elements written inline: an engine that takes loose files and a set to read
// them into.
class RecordFileTest : public testing::Test {
protected:
    RecordFileTest() { engine.setLooseFiles(true); }

    // Reads the items into set as the data-set file named file; the error text or empty.
    std::string readItems(const std::string& items, const std::string& file) {
        engine.addFile(file, "<velmarisdata>\n" + items + "\n</velmarisdata>");
        return readDataFile(file, set.get());
    }

    // The item of key in `in` (set when null) as a T; null when absent or of another type.
    template <typename T>
    T* item(const std::string& key, DataSet* in = nullptr) {
        return dynamic_cast<T*>((in ? in : set.get())->findItem(key));
    }

    testsupport::TestEngine engine;
    engine::Ref<DataSet> set{new DataSet("test", 0)};
};

} // namespace datatest
