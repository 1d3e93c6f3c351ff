// Fuzz target for the key store's contents as the game reads them. The input fills a store in memory the way
// any program of the user could fill the file: keys below the application's key, values of any type and bytes,
// "^" map keys, and digests made valid where it says so. The store is then read as the game reads it: every
// value as text, number and list, every map, every digest; the settings, the user list and a game mode's world
// points restore from it. Whatever it holds, the reads end, and the settings keep to their ranges.
#include "dxdriver/RegistryKey.h"
#include "engine/Ref.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzStoreEngine.h"
#include "game/progression/WorldPointRegistry.h"
#include "game/shell/UserList.h"
#include "game/shell/VelmarisOptions.h"
#include "plat/store/KeyStore.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kTarget = "fuzz_keystore";
constexpr const char* kAppPath = FuzzStoreEngine::kAppPath;

// Fills the store: "key" records choose the key later values go to (a path below the application's key),
// "value" records store a value of any type number and bytes, "seal" records make the key's digest valid.
void fill(FuzzInput& input, const std::shared_ptr<plat::KeyStore>& shared) {
    plat::KeyStore& store = *shared;
    const plat::KeyStore::KeyId app = [&store] {
        plat::KeyStore::KeyId key = plat::KeyStore::kNoKey;
        store.createKey(store.hive(plat::KeyStore::Hive::CurrentUser), std::string("Software\\") + kAppPath, key);
        return key;
    }();
    plat::KeyStore::KeyId current = app;
    std::string currentPath;
    for (int count = 0; count < 64 && !input.empty(); ++count) {
        switch (input.takeByte() % 4) {
        case 0: {
            currentPath = input.takeText();
            plat::KeyStore::KeyId key = plat::KeyStore::kNoKey;
            current = store.createKey(app, currentPath, key) == plat::KeyStore::Status::Ok ? key : app;
            break;
        }
        case 1: {
            const std::string name = input.takeText();
            const auto type = static_cast<plat::KeyStore::ValueType>(input.takeByte() % 6);
            const std::string bytes = input.takeBlock();
            store.setValue(current, name, type, bytes.data(), bytes.size());
            break;
        }
        case 2: {
            const std::string name = input.takeText();
            const std::string text = input.takeText();
            store.setValue(current, name, plat::KeyStore::ValueType::String, text.c_str(), text.size() + 1);
            break;
        }
        default: {
            const engine::Ref<dxdriver::RegistryKey> key(new dxdriver::RegistryKey(shared));
            if (key->open(1, std::string(kAppPath) + (currentPath.empty() ? "" : "\\" + currentPath))) {
                key->updateVerifyDigest();
            }
            break;
        }
        }
    }
}

// Every value of the key and its sub-keys, read each way the game reads values.
void readAll(engine::PersistKey& key, int depth) {
    (void)key.checkVerifyDigest();
    std::vector<std::string> names;
    key.listValues(names);
    for (const std::string& name : names) {
        (void)key.getString(name, "");
        (void)key.getInt(name, 0);
        (void)key.getFloat(name, 0.0f);
        uint8_t buffer[64];
        (void)key.getBinary(name, buffer, sizeof buffer);
        std::set<std::string> set;
        key.getStringSet(name, set);
        std::vector<std::string> list;
        key.getStringVector(name, list);
    }
    std::vector<std::string> subKeys;
    key.listSubKeys(subKeys);
    for (const std::string& name : subKeys) {
        if (!name.empty() && name[0] == '^') {
            std::map<std::string, std::string> texts;
            key.readStringMap(name.substr(1), texts);
            std::map<std::string, int> numbers;
            key.readIntMap(name.substr(1), numbers);
        }
        if (depth < 4 && engine::gEngine) {
            const engine::Ref<engine::PersistKey> child(engine::gEngine->openChildPersistKey(&key, name));
            if (child) {
                readAll(*child, depth + 1);
            }
        }
    }
}

void restoreSettings() {
    const engine::Ref<VelmarisOptions> options(new VelmarisOptions());
    options->load();
    fuzzCheck(options->getMouseSpeed() >= 0 && options->getMouseSpeed() <= 3, kTarget, "mouse speed out of range");
    fuzzCheck(options->getGameDetail() >= 0 && options->getGameDetail() <= 2, kTarget, "game detail out of range");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::KeyStore::OpenResult opened = plat::KeyStore::openInMemory();
    fuzzCheck(opened.store != nullptr, kTarget, "no store in memory");
    FuzzStoreEngine engine(opened.store);
    FuzzInput input(data, size);
    fill(input, engine.store);

    if (const engine::Ref<engine::PersistKey> app(engine.openAppPersistKey()); app) {
        readAll(*app, 0);
    }
    restoreSettings();
    UserList& users = getUserList();
    users.reset();
    users.load();
    users.reset();
    const engine::Ref<engine::PersistKey> mode(engine.openAppSubPersistKey("mode"));
    if (mode) {
        const engine::Ref<WorldPointRegistryFactory> factory(new WorldPointRegistryFactory());
        const engine::Ref<WorldPointRegistry> points(new WorldPointRegistry(factory.get(), mode.get()));
        // Stored points are added as 32-bit sums wrap, so a total of the user's making may be anything.
        (void)points->getTotalPoints();
    }
    return 0;
}
