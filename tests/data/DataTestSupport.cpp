// Helpers of the data-system tests.
#include "tests/data/DataTestSupport.h"

#include "data/ClassLoaderRegistry.h"
#include "data/DataSetFileHandler.h"
#include "data/DataSetLoader.h"
#include "data/DataSetLoaderClass.h"
#include "data/RecordFields.h"
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "engine/TypeName.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <typeinfo>

namespace datatest {

// Builds a fresh loader class and loader for this one read, registers on the loader an entry that
// ties target to an item loader made by the ClassLoaderRegistry for it, and lets a
// DataSetFileHandler over that loader read the file on the calling thread.
std::string readDataFile(const std::string& file, DataSet* target) {
    const engine::Ref<DataSetLoaderClass> loaderClass(new DataSetLoaderClass());
    const engine::Ref<DataSetLoader> loader(new DataSetLoader(loaderClass.get()));
    loader->setLoaderEntry(target, "datasetloader", ClassLoaderRegistry::instance().createLoader(target));
    const engine::Ref<DataSetFileHandler> handler(new DataSetFileHandler(loader.get()));
    try {
        handler->load(file);
    } catch (const engine::Exception& e) {
        return e.getMessage();
    }
    return "";
}

bool waitUntilEnded(ILoadingThread& loader) {
    // The deadline is measured on steady_clock, so a change of the wall clock neither shortens nor
    // stretches the 300 seconds.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    // The loop also ends on a non-empty error, since a failed load never reports finished.
    while (!loader.isFinished() && loader.getError().empty()) {
        if (std::chrono::steady_clock::now() > limit) {
            ADD_FAILURE() << "the loader did not finish";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void addFolder(testsupport::TestEngine& engine, const std::string& folder) {
    // Directories and other entries that are not regular files are skipped.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        // Binary mode stores each file's bytes unchanged, with no newline translation.
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // generic_string writes the relative path with forward slashes, so names such as
        // "config/play.xml" match on every platform.
        engine.addFile(std::filesystem::relative(entry.path(), folder).generic_string(), bytes.str());
    }
}

std::string classOf(IBaseDataItem* item) {
    // typeid of the dereferenced item yields its dynamic type, so the name is that of the derived
    // record class; a null item is checked first and gives an empty string.
    return item ? engine::typeNameOf(engine::demangledName(typeid(*item))) : "";
}

std::string firstLine(const std::string& text) {
    // Without a newline find returns npos, and substr(0, npos) returns the whole text.
    return text.substr(0, text.find('\n'));
}

std::string fieldsOf(IBaseDataItem* item) {
    FieldWriter out;
    // A null item, or one that is not an IRecordFields, writes nothing to out.
    if (const auto* const fields = dynamic_cast<const IRecordFields*>(item)) {
        fields->writeFields(out);
    }
    return out.text();
}

} // namespace datatest
