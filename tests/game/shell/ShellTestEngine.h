// Test engines for the shell: one whose keys live in memory and whose data folder is a temporary folder,
// and one whose keys are the real key store's, in a store file of the test's choosing.
#pragma once

#include "plat/store/KeyStore.h"
#include "tests/support/PixelTestEngine.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestEngine.h"

#include <functional>
#include <memory>
#include <string>

namespace shelltest {

class MemoryShellEngine : public testsupport::TestEngine {
public:
    engine::PersistKey* openAppSubPersistKey(const char* subPath) override;
    engine::PersistKey* openAppPersistKey() override;
    std::string getDataFolder() override { return dataFolder.path(); }

    testsupport::TempFolder dataFolder;
    // When set, the application key cannot be opened (a locked or damaged store).
    bool appKeyFails = false;
};

// Keys on a plat::KeyStore, and surfaces with real pixels. Each write through a key (a map written whole counts
// once) may be counted, and the process ended right after write number crashAfter (a crash in the middle of a
// save); countWrite lets other writers, such as a folder of files, join the count.
class StoreShellEngine : public testsupport::PixelTestEngine {
public:
    explicit StoreShellEngine(std::shared_ptr<plat::KeyStore> store) : store(std::move(store)) {}

    engine::PersistKey* openChildPersistKey(engine::PersistKey* parent, const std::string& path) override;
    engine::PersistKey* openAppSubPersistKey(const char* subPath) override;
    engine::PersistKey* openAppPersistKey() override;
    std::string getDataFolder() override { return dataFolder.path(); }
    // One more write; the process ends here when it is write number crashAfter.
    void countWrite();

    std::shared_ptr<plat::KeyStore> store;
    testsupport::TempFolder dataFolder;
    // 0: never; else the process ends with kCrashExit right after this write.
    int crashAfter = 0;
    int writes = 0;
    static constexpr int kCrashExit = 77;
};

// A fresh key store in folder, its file named store.sqlite3.
std::shared_ptr<plat::KeyStore> freshStore(const testsupport::TempFolder& folder);

// The application's registry path below "Software".
inline constexpr const char* kAppPath = "Quillamoor";

} // namespace shelltest
