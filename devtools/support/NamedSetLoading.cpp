// Loading a named data set through its loader on the loading thread, waiting for it as the game's start does.
#include "devtools/support/NamedSetLoading.h"

#include "data/AbstractClassInstance.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/DataSetLoader.h"
#include "engine/ErrorReport.h"

#include <chrono>
#include <thread>

namespace devtools {

engine::Ref<DataSet> loadNamedSet(const std::string& name) {
    const engine::Ref<AbstractClassInstance> made(
        DataAccess::instance()->createInstance(nullptr, "datasetloaderclass / " + name, nullptr));
    auto* const loader = dynamic_cast<DataSetLoader*>(made.get());
    if (!loader) {
        DataAccess::reportNotDerivedInstance("datasetloaderclass / " + name);
        return nullptr;
    }
    loader->start(1);
    for (;;) {
        const bool finished = loader->isFinished();
        const std::string error = loader->getError();
        if (!error.empty()) {
            fatalErrorf("%s", error.c_str());
        }
        if (finished) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    IVelmarisDataSet* const taken = loader->takeDataSet();
    engine::Ref<DataSet> set(taken ? taken->getDataSet() : nullptr);
    if (set) {
        set->push();
    }
    return set;
}

} // namespace devtools
