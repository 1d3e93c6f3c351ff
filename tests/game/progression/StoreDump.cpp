// The key-store and folder dumps of the crash sweeps.
#include "tests/game/progression/StoreDump.h"

#include "dxdriver/RegistryKey.h"
#include "plat/store/KeyStore.h"
#include "tests/game/shell/ShellTestEngine.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace progressiontest {

namespace {

// Values are appended as path/name=bytes in sorted order, then subkeys are visited in sorted
// order, so two stores with equal contents dump to equal text. ok is only ever cleared, never set
// back to true.
void dumpKey(plat::KeyStore& store, plat::KeyStore::KeyId key, const std::string& path, std::string& out, bool& ok) {
    std::vector<std::string> values;
    store.listValues(key, values);
    std::sort(values.begin(), values.end());
    bool hasDigest = false;
    for (const std::string& name : values) {
        plat::KeyStore::Value value;
        store.queryValue(key, name, value);
        out += path + "/" + name + "=" + std::string(value.data.begin(), value.data.end()) + "\n";
        hasDigest = hasDigest || name == "__verify";
    }
    // Keys without a __verify value are listed but not checked.
    if (hasDigest) {
        plat::KeyStore::Value digest;
        store.queryValue(key, "__verify", digest);
        const auto expected = dxdriver::RegistryKey::computeVerifyDigest(store, key);
        ok = ok && expected && digest.data == std::vector<uint8_t>(expected->begin(), expected->end());
    }
    std::vector<std::string> children;
    store.listSubKeys(key, children);
    std::sort(children.begin(), children.end());
    for (const std::string& child : children) {
        plat::KeyStore::KeyId childKey = plat::KeyStore::kNoKey;
        // A subkey that fails to open is left out of the dump.
        if (store.openKey(key, child, childKey) == plat::KeyStore::Status::Ok) {
            dumpKey(store, childKey, path + "/" + child, out, ok);
        }
    }
}

} // namespace

std::string dumpStore(const std::string& storePath, bool& digestsMatch) {
    plat::KeyStore::OpenResult opened = plat::KeyStore::open(storePath);
    // Stays true when there is no application key, in which case the dump is empty.
    digestsMatch = true;
    if (!opened.store) {
        ADD_FAILURE() << opened.error;
        return std::string();
    }
    plat::KeyStore& store = *opened.store;
    std::string out;
    plat::KeyStore::KeyId app = plat::KeyStore::kNoKey;
    if (store.openKey(store.hive(plat::KeyStore::Hive::CurrentUser), std::string("Software\\") + shelltest::kAppPath,
                      app) == plat::KeyStore::Status::Ok) {
        dumpKey(store, app, "", out, digestsMatch);
    }
    return out;
}

// Uses a map so files come out sorted by relative path. The generic_string form uses forward
// slashes on every platform.
std::string dumpFolder(const std::string& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        return std::string();
    }
    std::map<std::string, std::string> files;
    // Passing error keeps a failing walk from throwing.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            files[std::filesystem::relative(entry.path(), folder).generic_string()] = bytes.str();
        }
    }
    std::string out;
    for (const auto& [name, bytes] : files) {
        // Each file is written as its path, its size and a hash of its bytes, so changed contents
        // show up even at the same size.
        out += name + " " + std::to_string(bytes.size()) + " " + std::to_string(std::hash<std::string>{}(bytes)) + "\n";
    }
    return out;
}

} // namespace progressiontest
