// dxdriver::RegistryKey: the persisted key on the platform's key store, laid out as the registry holds it:
// typed values, comma lists, maps as "^" sub-keys, transient strings and the "__verify" digest.
#pragma once

#include "engine/Md5.h"
#include "engine/Object.h"
#include "engine/PersistKey.h"
#include "plat/store/KeyStore.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace dxdriver {

// Not tried (no handle, no attempt) -> openKey -> open (handle) or missing (attempted, no handle: the key does
// not exist yet) -> first write creates it -> open -> close -> not tried. One thread at a time per key object;
// the store itself may be shared between threads.
class RegistryKey : public engine::Object, public engine::PersistKey {
public:
    using KeyId = plat::KeyStore::KeyId;

    // The value that holds a key's digest, and the six bytes at its start that exempt the key (and its maps)
    // from digest updates.
    static constexpr const char* kVerifyName = "__verify";
    static constexpr char kExemptMarker[6] = {'E', 'X', 'E', 'M', 'P', 'T'};
    // Values larger than this are left out of the digest.
    static constexpr size_t kDigestValueLimit = 200000;

    // A key of the current user's store (userStore), reached through open, or of its parent's store through
    // openChild.
    RegistryKey() = default;
    explicit RegistryKey(std::shared_ptr<plat::KeyStore> store);
    ~RegistryKey() override;

    bool openChild(engine::PersistKey* parent, const std::string& name) override;
    bool open(int root, const std::string& name) override;
    bool close() override;
    void clear() override;
    bool listSubKeys(std::vector<std::string>& names) override;
    bool deleteSubKey(const std::string& name, bool recursive) override;
    bool listValues(std::vector<std::string>& names) override;
    bool setTransientString(const std::string& name, const std::string& text) override;
    bool setString(const std::string& name, const std::string& text) override;
    std::string getString(const std::string& name, const std::string& defaultValue) override;
    bool setInt(const std::string& name, int value) override;
    int getInt(const std::string& name, int defaultValue) override;
    bool setFloat(const std::string& name, float value) override;
    float getFloat(const std::string& name, float defaultValue) override;
    bool setBinary(const std::string& name, const void* data, int size) override;
    int getBinary(const std::string& name, void* buffer, int size) override;
    bool deleteValue(const std::string& name) override;
    const std::string& getName() override { return m_name; }
    bool isOpen() override { return !m_openAttempted || m_handle != plat::KeyStore::kNoKey; }
    // Creates the key when an open found it missing; true when there is a handle.
    bool createIfMissing() override;
    bool readStringMap(const std::string& name, std::map<std::string, std::string>& map) override;
    bool writeStringMap(const std::string& name, const std::map<std::string, std::string>& map) override;
    bool readIntMap(const std::string& name, std::map<std::string, int>& map) override;
    bool writeIntMap(const std::string& name, const std::map<std::string, int>& map) override;
    bool getStringSet(const std::string& name, std::set<std::string>& items) override;
    bool getStringVector(const std::string& name, std::vector<std::string>& items) override;
    bool setStringSet(const std::string& name, const std::set<std::string>& items) override;
    bool setStringVector(const std::string& name, const std::vector<std::string>& items) override;
    bool checkVerifyDigest() override;
    void updateVerifyDigest() override;
    void beginSave() override;
    bool endSave(bool commit) override;

    // Opens path below parent. False, changing nothing but the remembered parent and path, when an open was
    // already tried; true without a handle when the key does not exist yet.
    bool openKey(KeyId parent, const std::string& path);
    bool createKey();
    // Stores the transient strings, first name first.
    void flushTransients();

    // The current user's store at plat::KeyStore::defaultPath(), opened at its first use through
    // plat::KeyStore::openForProgram and kept for the process; a failure is tried again at the next call.
    static plat::KeyStore::OpenResult userStore();
    // What the player should be told about the opening of that store (a damaged file moved aside, settings
    // kept in memory only), or about damage found in it since, once: empty when all went well or it was taken
    // before.
    static std::string takeStoreNotice();
    // The notices taken so far have been shown: a repair they tell of is no longer told again at a later start.
    static void storeNoticeTold();
    // What the player should be told when the store's last save failed (a full disk, say), once until a save
    // is stored again; empty otherwise.
    static std::string takeSaveFailureNotice();
    // Names of three or more characters that begin with "__".
    static bool isHiddenName(const std::string& name);
    // The digest "__verify" holds for a key's listed values; nothing when none is listed.
    static std::optional<engine::Md5Digest> computeVerifyDigest(plat::KeyStore& store, KeyId key);

private:
    template <typename Map, typename Read>
    bool readMap(const std::string& name, Map& map, Read read);
    template <typename Map, typename Write>
    bool writeMap(const std::string& name, const Map& map, Write write);
    void logFailure(const char* what, const std::string& name, const std::string& reason);

    std::map<std::string, std::string> m_transients;
    std::string m_name;
    bool m_openAttempted = false;
    KeyId m_parent = plat::KeyStore::kNoKey;
    std::string m_path;
    KeyId m_handle = plat::KeyStore::kNoKey;
    // The store's rollback count when the handle was got.
    std::uint64_t m_handleEpoch = 0;
    std::shared_ptr<plat::KeyStore> m_store;
    // The open saves, innermost last; null where the key had no store to save in.
    std::vector<std::unique_ptr<plat::KeyStore::Transaction>> m_saves;
};

} // namespace dxdriver
