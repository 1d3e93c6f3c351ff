// A test engine whose persisted keys live in a key store, below the application's key "Quillamoor", as the game's do.
#pragma once

#include "dxdriver/RegistryKey.h"
#include "engine/Ref.h"
#include "plat/store/KeyStore.h"
#include "tests/support/TestEngine.h"

#include <memory>
#include <string>
#include <utility>

class FuzzStoreEngine : public testsupport::TestEngine {
public:
    explicit FuzzStoreEngine(std::shared_ptr<plat::KeyStore> keys) : store(std::move(keys)) {}

    engine::PersistKey* openChildPersistKey(engine::PersistKey* parent, const std::string& path) override {
        auto* key = new dxdriver::RegistryKey(store);
        return opened(key, key->openChild(parent, path));
    }
    engine::PersistKey* openAppSubPersistKey(const char* subPath) override {
        auto* key = new dxdriver::RegistryKey(store);
        return opened(key, key->open(1, std::string(kAppPath) + "\\" + subPath));
    }
    engine::PersistKey* openAppPersistKey() override {
        auto* key = new dxdriver::RegistryKey(store);
        return opened(key, key->open(1, kAppPath));
    }

    static constexpr const char* kAppPath = "Quillamoor";
    std::shared_ptr<plat::KeyStore> store;

private:
    // A key that did not open is dropped.
    static engine::PersistKey* opened(dxdriver::RegistryKey* key, bool ok) {
        if (!ok) {
            const engine::Ref<dxdriver::RegistryKey> discarded(key);
            return nullptr;
        }
        return key;
    }
};
