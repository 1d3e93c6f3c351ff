// Test engines for the shell's keys.
#include "tests/game/shell/ShellTestEngine.h"

#include "dxdriver/RegistryKey.h"
#include "engine/Ref.h"
#include "tests/support/MemoryPersistKey.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace shelltest {

// Memory keys share the engine's keyStore under "Software\\Quillamoor\\<subPath>". Keys opened at
// the same path therefore see the same values.
engine::PersistKey* MemoryShellEngine::openAppSubPersistKey(const char* subPath) {
    return new testsupport::MemoryPersistKey(keyStore, std::string("Software\\") + kAppPath + "\\" + subPath);
}

// When appKeyFails is set, the app key returns null, as a store that cannot be opened would.
// Sub-keys are unaffected.
engine::PersistKey* MemoryShellEngine::openAppPersistKey() {
    return appKeyFails ? nullptr : TestEngine::openAppPersistKey();
}

namespace {

// Every write of a key on the store, counted by the engine; the inner key does the work.
class CountingKey : public dxdriver::RegistryKey {
public:
    CountingKey(std::shared_ptr<plat::KeyStore> store, StoreShellEngine& engine)
        : RegistryKey(std::move(store)), m_engine(engine) {}

    bool setString(const std::string& name, const std::string& text) override {
        return counted(RegistryKey::setString(name, text));
    }
    // Every write is counted only after the inner key has finished it, so a crash at that count
    // leaves the write already in the store. A whole map or set is one write.
    bool setInt(const std::string& name, int value) override { return counted(RegistryKey::setInt(name, value)); }
    bool setBinary(const std::string& name, const void* data, int size) override {
        return counted(RegistryKey::setBinary(name, data, size));
    }
    bool deleteValue(const std::string& name) override { return counted(RegistryKey::deleteValue(name)); }
    bool deleteSubKey(const std::string& name, bool recursive) override {
        return counted(RegistryKey::deleteSubKey(name, recursive));
    }
    bool setStringSet(const std::string& name, const std::set<std::string>& items) override {
        return counted(RegistryKey::setStringSet(name, items));
    }
    bool writeIntMap(const std::string& name, const std::map<std::string, int>& map) override {
        return counted(RegistryKey::writeIntMap(name, map));
    }
    bool writeStringMap(const std::string& name, const std::map<std::string, std::string>& map) override {
        return counted(RegistryKey::writeStringMap(name, map));
    }
    // This returns nothing, yet it still counts as a write, so a crash can fall right after the
    // digest is written.
    void updateVerifyDigest() override {
        RegistryKey::updateVerifyDigest();
        counted(true);
    }

private:
    bool counted(bool result) {
        m_engine.countWrite();
        return result;
    }

    StoreShellEngine& m_engine;
};

// On failure the Ref takes the key and releases it when the scope ends, and the caller gets null.
// On success the caller owns the raw key.
engine::PersistKey* opened(dxdriver::RegistryKey* key, bool ok) {
    if (!ok) {
        const engine::Ref<dxdriver::RegistryKey> discarded(key);
        return nullptr;
    }
    return key;
}

} // namespace

void StoreShellEngine::countWrite() {
    ++writes;
    // A crashAfter of 0 never ends the process. Otherwise only the write whose number equals
    // crashAfter does.
    if (crashAfter != 0 && writes == crashAfter) {
        // No destructor, no commit: as if the power went. Only the child's own scratch folders go.
        testsupport::removeOwnTempFolders();
        ::_exit(kCrashExit);
    }
}

engine::PersistKey* StoreShellEngine::openChildPersistKey(engine::PersistKey* parent, const std::string& path) {
    auto* key = new CountingKey(store, *this);
    // A child key is counted in the same way as the app's own keys.
    return opened(key, key->openChild(parent, path));
}

engine::PersistKey* StoreShellEngine::openAppSubPersistKey(const char* subPath) {
    auto* key = new CountingKey(store, *this);
    return opened(key, key->open(1, std::string(kAppPath) + "\\" + subPath));
}

engine::PersistKey* StoreShellEngine::openAppPersistKey() {
    auto* key = new CountingKey(store, *this);
    return opened(key, key->open(1, kAppPath));
}

std::shared_ptr<plat::KeyStore> freshStore(const testsupport::TempFolder& folder) {
    // A failed open only records a test failure, so the store returned may be null.
    plat::KeyStore::OpenResult opened = plat::KeyStore::open(folder / "store.sqlite3");
    EXPECT_TRUE(opened.store) << opened.error;
    return opened.store;
}

} // namespace shelltest
