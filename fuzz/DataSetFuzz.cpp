// Fuzz target for data-set files: the input is read as one file of a data set, through the file
// handler and the class loaders of all 38 tags, the way a loading job reads it, and what was read is
// listed field by field. Reading errors are expected; a crash, a hang, a leak, a parse depth left
// raised or a loader left holding its tag stack is what the fuzzer looks for. The input is also
// read a second time into a set whose parent holds the first result, so "baseclass" look-ups find
// items. Run the clang build with -dict=fuzz/dataset.dict.
#include "data/ClassLoaderRegistry.h"
#include "data/DataSet.h"
#include "data/DataSetFileHandler.h"
#include "data/DataSetLoader.h"
#include "data/DataSetLoaderClass.h"
#include "data/RecordDump.h"
#include "engine/ErrorReport.h"
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "tests/support/TestEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_dataset: %s\n", what);
        std::abort();
    }
}

// Reads file into target as a loading job's file handler does; true when it loaded.
bool readInto(const std::string& file, DataSet* target) {
    const engine::Ref<DataSetLoaderClass> loaderClass(new DataSetLoaderClass());
    const engine::Ref<DataSetLoader> loader(new DataSetLoader(loaderClass.get()));
    loader->setLoaderEntry(target, "datasetloader", ClassLoaderRegistry::instance().createLoader(target));
    const engine::Ref<DataSetFileHandler> handler(new DataSetFileHandler(loader.get()));
    bool loaded = true;
    try {
        handler->load(file);
    } catch (const engine::Exception&) {
        loaded = false;
    }
    check(engine::xmlParseDepth() == 0, "parse depth left raised");
    return loaded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testsupport::TestEngine engine;
    engine.setLooseFiles(true);
    engine.log.clear();
    engine.boxes.clear();
    engine.addFile("fuzz.xml", std::string(reinterpret_cast<const char*>(data), size));
    engine.addFile("part.xml", "<xmlincluded><gamestring name='included' text='t'/></xmlincluded>");

    const engine::Ref<DataSet> first(new DataSet("first", 0));
    readInto("fuzz.xml", first.get());
    const engine::Ref<DataSet> second(new DataSet("second", 0));
    second->setParent(first.get());
    readInto("fuzz.xml", second.get());
    // Listing walks every field and every private set of what was stored.
    check(dumpRecords(*first).rfind("[first] ", 0) == 0, "the first set lists under another name");
    check(dumpRecords(*second).rfind("[second] ", 0) == 0, "the second set lists under another name");
    second->setParent(nullptr);
    return 0;
}
