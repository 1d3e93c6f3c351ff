// The game's entry from the engine: where the data comes from, the base data set, the registry path, the
// application key and the application restored from its data class.
#include "app/GameApplication.h"
#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/DataSetLoaderClass.h"
#include "data/PrintLog.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/PersistKey.h"
#include "game/GameFactories.h"
#include "game/shell/VelmarisApp.h"
#include "simplesound/SimpleSoundDX.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kArchiveName = "Quillamoor.saf";

// The registry path's parts become folder names: each must be exactly one.
void requirePathComponent(const char* key, const std::string& value) {
    if (value.empty() || value == "." || value == ".." || value.find_first_of("/\\") != std::string::npos) {
        fatalErrorf("The application class's \"%s\" must be one non-empty folder name, not \"%s\".", key,
                    value.c_str());
    }
}

void mountArchive(engine::Engine& engine) {
    engine.setLooseFiles(true);
    if (!engine.resourceExists(kArchiveName)) {
        return;
    }
    printLog("FOUND %s, USING ARCHIVE\n", kArchiveName);
    engine.setLooseFiles(false);
    if (!engine.addArchive(kArchiveName)) {
        fatalErrorf("The archive \"%s\" cannot be opened.", kArchiveName);
    }
    gArchiveInUse = true;
}

// The list of data sets is the first file read. Without it the content root holds no game at all, which
// is said once, naming the root (the current folder) where it was looked for.
void requireDataSetList(engine::Engine& engine) {
    static constexpr const char* kDataSetList = "config/datasets.xml";
    if (engine.resourceExists(kDataSetList)) {
        return;
    }
    std::error_code unknown;
    const std::string root = std::filesystem::current_path(unknown).string();
    fatalErrorf("COULD NOT OPEN DATA FILE \"%s\" IN THE CONTENT ROOT %s", kDataSetList,
                unknown ? "(unknown)" : root.c_str());
}

engine::Ref<DataSet> loadBaseSet() {
    const engine::Ref<ILoadingThread> loader(instantiate<ILoadingThread, DataSetLoaderClass>("baseset", nullptr));
    if (!loader) {
        fatalErrorf("The data set \"baseset\" has no loader.");
    }
    loader->start(1);
    // The start waits for the set: woken the moment it is loaded, and every tenth of a second meanwhile to
    // look for an error.
    while (!loader->waitUntilFinished(100)) {
        if (const std::string error = loader->getError(); !error.empty()) {
            fatalErrorf("%s", error.c_str());
        }
    }
    if (const std::string error = loader->getError(); !error.empty()) {
        fatalErrorf("%s", error.c_str());
    }
    IVelmarisDataSet* const taken = loader->takeDataSet();
    engine::Ref<DataSet> set(taken ? taken->getDataSet() : nullptr);
    if (set) {
        set->push();
    }
    return set;
}

} // namespace

engine::Application* createGameApplication(engine::AppDescriptor* descriptor) {
    engine::Engine& engine = *engine::gEngine;
    registerGameFactories();
    mountArchive(engine);
    requireDataSetList(engine);
    const engine::Ref<DataSet> baseSet = loadBaseSet();

    const VelmarisAppClass* const appClass = getDataClass<VelmarisAppClass>("std");
    if (!appClass) {
        fatalErrorf("The application class \"std\" is missing.");
    }
    requirePathComponent("vendorname", appClass->vendorName);
    requirePathComponent("gamekey", appClass->gameKey);
    descriptor->registryPath = appClass->vendorName + "\\" + appClass->gameKey;

    const engine::Ref<engine::PersistKey> key(engine.openAppPersistKey());
    DataAccess::instance()->setPersistRoot(DataAccess::kApplicationRoot, key.get());
    VelmarisApp* const app =
        restoreInstance<VelmarisApp, VelmarisAppClass>("__rootapprestore", "std", DataAccess::kApplicationRoot);
    if (!app) {
        fatalErrorf("The application cannot be made from its class \"std\".");
    }
    return app;
}

void releaseGameData() {
    DataAccess::resetInstance();
    if (engine::gEngine != nullptr) {
        engine::gEngine->setSound(nullptr);
    }
    simplesounddx::SimpleSoundDX::destroy();
}
