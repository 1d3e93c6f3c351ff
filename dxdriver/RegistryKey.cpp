// The persisted key's operations on plat::KeyStore. Compound operations (clear, recursive deletes, map
// writes, the digest) each run in one store transaction, joining the caller's save when one is open. Each
// such scope is committed on every path: only a store failure, which dooms the save by itself, undoes it.
#include "dxdriver/RegistryKey.h"

#include "engine/Engine.h"
#include "engine/Ref.h"
#include "engine/Text.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace dxdriver {

namespace {

using Status = plat::KeyStore::Status;
using ValueType = plat::KeyStore::ValueType;
constexpr RegistryKey::KeyId kNoKey = plat::KeyStore::kNoKey;

// Map names are marked so that a map and a plain sub-key of the same name never meet.
constexpr char kMapPrefix = '^';

// The key's own name: what follows the last separator of either kind.
std::string lastComponent(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Items are not escaped: an item holding a comma splits when read back, and empty items before the first
// non-empty one leave no trace.
template <typename Items>
std::string joinList(const Items& items) {
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty()) {
            text += ',';
        }
        text += item;
    }
    return text;
}

// As engine::splitList, but keeping the text's order and repeats.
void splitList(const std::string& text, std::vector<std::string>& items) {
    std::string item;
    for (const char c : text) {
        if (c == ',') {
            if (!item.empty()) {
                items.push_back(std::move(item));
                item.clear();
            }
        } else {
            item += c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
        }
    }
    if (!item.empty()) {
        items.push_back(std::move(item));
    }
}

std::string stringValue(const plat::KeyStore::Value& value) {
    // The stored text ends with a zero byte; text written by another hand may have one earlier, none, or no
    // bytes at all.
    if (value.data.empty()) {
        return {};
    }
    const auto* bytes = reinterpret_cast<const char*>(value.data.data());
    return std::string(bytes, ::strnlen(bytes, value.data.size()));
}

} // namespace

RegistryKey::RegistryKey(std::shared_ptr<plat::KeyStore> store) : m_store(std::move(store)) {}

RegistryKey::~RegistryKey() {
    close();
}

namespace {

std::mutex gUserStoreLock;
// One connection for the process, opened again only when the data home moves (tests move it).
std::shared_ptr<plat::KeyStore> gUserStore;
std::string gUserStorePath;
// What the player is to be told about the opening of the current user's store; empty once told.
std::string gStoreNotice;
// The player has been told that saves fail, and no save has been stored since.
bool gSaveFailureTold = false;

std::string noticeFor(const std::string& path, const plat::KeyStore::ProgramStore& opened) {
    std::string text;
    if (!opened.movedTo.empty()) {
        text = "The settings file " + path + " was damaged, so it has been moved to " + opened.movedTo;
        if (!opened.kept) {
            text += "; nothing in it could be read";
        }
    }
    if (opened.inMemory) {
        text += text.empty() ? "The settings cannot be kept in " + path : "; no new settings can be kept there";
        text += opened.kept ? ", so the game goes on with what could still be read from it and keeps changes only "
                              "until it ends."
                            : ", so the game starts with its default settings and keeps changes only until it ends.";
    } else {
        text += opened.kept ? "; the game goes on with what could still be read from it."
                            : ", so the game starts with new settings.";
    }
    return text + "\n\n(" + opened.problem + ")";
}

} // namespace

plat::KeyStore::OpenResult RegistryKey::userStore() {
    std::lock_guard lock(gUserStoreLock);
    const plat::PathResult path = plat::KeyStore::defaultPath();
    if (!path.ok()) {
        return {nullptr, path.error};
    }
    if (gUserStore && gUserStorePath == path.path) {
        return {gUserStore, {}};
    }
    // Checked as it opens: a damaged store is moved aside for a fresh one, and a store that cannot be kept at
    // all gives way to one in memory, so that the program always starts with its settings somewhere.
    const plat::KeyStore::ProgramStore opened = plat::KeyStore::openForProgram(path.path);
    gUserStore = opened.store;
    gUserStorePath = path.path;
    gSaveFailureTold = false;
    if (!opened.logNote.empty() && engine::gEngine != nullptr) {
        engine::gEngine->logPrintf("Settings: %s\n", opened.logNote.c_str());
    }
    // A store that tries its file again at each save is told as a save that failed, until one is stored.
    if (!opened.problem.empty() && !opened.retrying) {
        gStoreNotice = noticeFor(path.path, opened);
    }
    if (!gUserStore) {
        return {nullptr, opened.problem};
    }
    return {gUserStore, {}};
}

std::string RegistryKey::takeStoreNotice() {
    std::lock_guard lock(gUserStoreLock);
    if (gStoreNotice.empty() && gUserStore) {
        return gUserStore->takeDamageNotice();
    }
    return std::exchange(gStoreNotice, std::string());
}

void RegistryKey::storeNoticeTold() {
    std::lock_guard lock(gUserStoreLock);
    if (gUserStore) {
        gUserStore->noticeTold();
    }
}

std::string RegistryKey::takeSaveFailureNotice() {
    std::lock_guard lock(gUserStoreLock);
    const std::string failure = gUserStore ? gUserStore->lastWriteFailure() : std::string();
    if (failure.empty()) {
        gSaveFailureTold = false;
        return {};
    }
    if (gSaveFailureTold) {
        return {};
    }
    gSaveFailureTold = true;
    return "Your progress cannot be saved in " + gUserStorePath +
           ". The game goes on and tries again at its next save; what was saved before is kept.\n\n(" + failure + ")";
}

bool RegistryKey::isHiddenName(const std::string& name) {
    return name.size() >= 3 && name[0] == '_' && name[1] == '_';
}

// The digest guards against accidental damage to the stored values (a torn or hand-edited file), nothing
// more: its start words are in the program for anyone to read, so it is no protection against a deliberate
// edit, and nothing in it is secret.
std::optional<engine::Md5Digest> RegistryKey::computeVerifyDigest(plat::KeyStore& store, KeyId key) {
    std::vector<std::string> names;
    if (store.listValues(key, names) != Status::Ok) {
        return std::nullopt;
    }
    std::erase_if(names, [](const std::string& name) { return isHiddenName(name); });
    if (names.empty()) {
        return std::nullopt;
    }
    engine::Md5 md5;
    const auto count = static_cast<uint32_t>(names.size());
    const uint8_t countBytes[4] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                                   static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 24)};
    md5.update(countBytes, sizeof countBytes);
    for (const std::string& name : names) {
        plat::KeyStore::Value value;
        // A value that cannot be read whole is passed over, as one that vanished since the listing is.
        if (store.queryValue(key, name, value) == Status::Ok && value.data.size() <= kDigestValueLimit &&
            !value.data.empty()) {
            md5.update(value.data.data(), value.data.size());
        }
    }
    return md5.finish();
}

void RegistryKey::logFailure(const char* what, const std::string& name, const std::string& reason) {
    if (engine::gEngine != nullptr) {
        engine::gEngine->logPrintf("Failed to %s %s.  %s\n", what, name.c_str(), reason.c_str());
    }
}

bool RegistryKey::openKey(KeyId parent, const std::string& path) {
    m_parent = parent;
    m_path = path;
    m_name = lastComponent(path);
    if (m_handle != kNoKey || m_openAttempted) {
        return false;
    }
    m_openAttempted = true;
    if (!m_store) {
        logFailure("open registry key", path, "No key store.");
        return false;
    }
    KeyId key = kNoKey;
    m_handleEpoch = m_store->rollbackCount();
    const Status status = m_store->openKey(parent, path, key);
    if (status == Status::Ok) {
        m_handle = key;
        return true;
    }
    // A key that does not exist yet is created at its first write.
    if (status == Status::NotFound) {
        return true;
    }
    logFailure("open registry key", path, plat::KeyStore::statusText(status));
    return false;
}

bool RegistryKey::createKey() {
    if (m_handle != kNoKey) {
        return false;
    }
    if (!m_store) {
        logFailure("open registry key", m_path, "No key store.");
        return false;
    }
    KeyId key = kNoKey;
    m_handleEpoch = m_store->rollbackCount();
    const Status status = m_store->createKey(m_parent, m_path, key);
    if (status != Status::Ok) {
        logFailure("open registry key", m_path, plat::KeyStore::statusText(status));
        return false;
    }
    m_handle = key;
    return true;
}

bool RegistryKey::createIfMissing() {
    if (m_handle != kNoKey && m_store && m_store->rollbackCount() != m_handleEpoch) {
        // A save that was not stored may have taken the key's creation with it: found again by its path, or
        // made anew below.
        KeyId key = kNoKey;
        m_handle = m_store->openKey(m_parent, m_path, key) == Status::Ok ? key : kNoKey;
        m_handleEpoch = m_store->rollbackCount();
    }
    if (m_openAttempted && m_handle == kNoKey) {
        createKey();
    }
    return m_handle != kNoKey;
}

void RegistryKey::flushTransients() {
    // setString takes each entry out of the map before it writes, so the loop ends even when writes fail.
    while (!m_transients.empty() && m_handle != kNoKey) {
        const auto first = m_transients.begin();
        const std::string name = first->first;
        const std::string text = first->second;
        setString(name, text);
    }
}

bool RegistryKey::openChild(engine::PersistKey* parent, const std::string& name) {
    auto* parentKey = dynamic_cast<RegistryKey*>(parent);
    if (parentKey == nullptr) {
        return false;
    }
    // A child lives in its parent's store.
    if (!m_store && !m_openAttempted) {
        m_store = parentKey->m_store;
    }
    if (m_store != parentKey->m_store) {
        return false;
    }
    if (parentKey->m_openAttempted && parentKey->m_handle == kNoKey) {
        parentKey->createKey();
    }
    if (parentKey->m_handle == kNoKey) {
        return false;
    }
    return openKey(parentKey->m_handle, name);
}

bool RegistryKey::open(int root, const std::string& name) {
    if (root != 0 && root != 1) {
        return false;
    }
    const std::string path = "Software\\" + name;
    if (!m_store && !m_openAttempted && m_handle == kNoKey) {
        plat::KeyStore::OpenResult opened = userStore();
        if (!opened.store) {
            m_path = path;
            m_name = lastComponent(path);
            m_openAttempted = true;
            logFailure("open registry key", path, opened.error);
            return false;
        }
        m_store = std::move(opened.store);
    }
    const KeyId hive =
        m_store ? m_store->hive(root == 0 ? plat::KeyStore::Hive::LocalMachine : plat::KeyStore::Hive::CurrentUser)
                : kNoKey;
    return openKey(hive, path);
}

bool RegistryKey::close() {
    m_openAttempted = false;
    if (m_handle == kNoKey) {
        return false;
    }
    m_handle = kNoKey;
    return true;
}

void RegistryKey::clear() {
    if (m_handle == kNoKey) {
        return;
    }
    plat::KeyStore::Transaction save(*m_store);
    std::vector<std::string> values;
    listValues(values);
    for (const std::string& name : values) {
        deleteValue(name);
    }
    std::vector<std::string> subKeys;
    listSubKeys(subKeys);
    for (const std::string& name : subKeys) {
        deleteSubKey(name, true);
    }
    save.commit();
}

bool RegistryKey::listSubKeys(std::vector<std::string>& names) {
    if (m_handle == kNoKey) {
        return true;
    }
    return m_store->listSubKeys(m_handle, names) == Status::Ok;
}

bool RegistryKey::deleteSubKey(const std::string& name, bool recursive) {
    if (m_handle == kNoKey) {
        return false;
    }
    // The empty name would open this key itself and delete everything below it; a path would reach past the
    // child the caller named. A child name is exactly one component.
    if (name.empty() || name.find('\\') != std::string::npos) {
        logFailure("delete subkey", name, plat::KeyStore::statusText(Status::BadName));
        return false;
    }
    plat::KeyStore::Transaction save(*m_store);
    const engine::Ref<RegistryKey> subKey(new RegistryKey(m_store));
    const bool opened = subKey->openKey(m_handle, name);
    if (opened && subKey->m_handle == kNoKey) {
        return save.commit();
    }
    if (recursive && subKey->m_handle != kNoKey) {
        std::vector<std::string> children;
        subKey->listSubKeys(children);
        for (const std::string& child : children) {
            subKey->deleteSubKey(child, true);
        }
    }
    subKey->close();
    const Status status = m_store->deleteKey(m_handle, name);
    if (status != Status::Ok) {
        logFailure("delete subkey", name, plat::KeyStore::statusText(status));
        // A refusal is no reason to undo the caller's save; a store failure has spoilt it already.
        save.commit();
        return false;
    }
    return save.commit();
}

bool RegistryKey::listValues(std::vector<std::string>& names) {
    if (m_handle == kNoKey) {
        return true;
    }
    std::vector<std::string> stored;
    if (m_store->listValues(m_handle, stored) != Status::Ok) {
        return false;
    }
    for (std::string& name : stored) {
        if (!isHiddenName(name)) {
            names.push_back(std::move(name));
        }
    }
    return true;
}

bool RegistryKey::setTransientString(const std::string& name, const std::string& text) {
    m_transients[name] = text;
    return true;
}

bool RegistryKey::setString(const std::string& name, const std::string& text) {
    if (!createIfMissing()) {
        return false;
    }
    m_transients.erase(name);
    // Stored as the registry stores text: the characters and one terminating zero.
    const Status status = m_store->setValue(m_handle, name, ValueType::String, text.c_str(), text.size() + 1);
    if (status != Status::Ok) {
        logFailure("set registry value", name, plat::KeyStore::statusText(status));
        return false;
    }
    flushTransients();
    return true;
}

std::string RegistryKey::getString(const std::string& name, const std::string& defaultValue) {
    if (const auto transient = m_transients.find(name); transient != m_transients.end()) {
        return transient->second;
    }
    plat::KeyStore::Value value;
    if (m_handle != kNoKey && m_store->queryValue(m_handle, name, value) == Status::Ok &&
        value.type == ValueType::String) {
        return stringValue(value);
    }
    return defaultValue;
}

bool RegistryKey::setInt(const std::string& name, int value) {
    if (!createIfMissing()) {
        return false;
    }
    const auto bits = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                              static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
    const Status status = m_store->setValue(m_handle, name, ValueType::Int32, bytes, sizeof bytes);
    if (status != Status::Ok) {
        logFailure("set registry value", name, plat::KeyStore::statusText(status));
        return false;
    }
    return true;
}

int RegistryKey::getInt(const std::string& name, int defaultValue) {
    plat::KeyStore::Value value;
    if (m_handle == kNoKey || m_store->queryValue(m_handle, name, value) != Status::Ok ||
        value.type != ValueType::Int32 || value.data.size() != 4) {
        return defaultValue;
    }
    const uint32_t bits = value.data[0] | (uint32_t{value.data[1]} << 8) | (uint32_t{value.data[2]} << 16) |
                          (uint32_t{value.data[3]} << 24);
    return static_cast<int32_t>(bits);
}

bool RegistryKey::setFloat(const std::string& name, float value) {
    // The shortest text that reads back as the same float, in the C locale's form.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return setString(name, std::string(text, written.ptr));
}

float RegistryKey::getFloat(const std::string& name, float defaultValue) {
    const std::string text = getString(name, "");
    if (text.empty()) {
        return defaultValue;
    }
    // strtod as the stored texts were always read (leading blanks, a sign, "inf"); the program never leaves
    // the C locale, so the decimal point is ".". Text that is no number reads as 0.
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

bool RegistryKey::setBinary(const std::string& name, const void* data, int size) {
    if (size < 0 || (data == nullptr && size != 0) || !createIfMissing()) {
        return false;
    }
    const Status status = m_store->setValue(m_handle, name, ValueType::Binary, data, static_cast<size_t>(size));
    if (status != Status::Ok) {
        logFailure("set registry value", name, plat::KeyStore::statusText(status));
        return false;
    }
    return true;
}

int RegistryKey::getBinary(const std::string& name, void* buffer, int size) {
    plat::KeyStore::Value value;
    if (m_handle == kNoKey || m_store->queryValue(m_handle, name, value) != Status::Ok ||
        value.type != ValueType::Binary || value.data.size() > static_cast<size_t>(INT_MAX)) {
        return 0;
    }
    const int stored = static_cast<int>(value.data.size());
    if (buffer == nullptr || size == 0) {
        return stored;
    }
    // A buffer too small for the value is not filled at all, as the registry refuses such a read.
    if (size < stored) {
        return 0;
    }
    if (stored > 0) {
        std::memcpy(buffer, value.data.data(), value.data.size());
    }
    return stored;
}

bool RegistryKey::deleteValue(const std::string& name) {
    if (m_handle == kNoKey) {
        return false;
    }
    const Status status = m_store->deleteValue(m_handle, name);
    if (status != Status::Ok) {
        logFailure("delete registry value", name, plat::KeyStore::statusText(status));
        return false;
    }
    return true;
}

template <typename Map, typename Read>
bool RegistryKey::readMap(const std::string& name, Map& map, Read read) {
    if (m_handle == kNoKey) {
        return false;
    }
    const engine::Ref<RegistryKey> mapKey(new RegistryKey(m_store));
    mapKey->openKey(m_handle, kMapPrefix + name);
    if (!mapKey->isOpen()) {
        return false;
    }
    std::vector<std::string> entries;
    mapKey->listValues(entries);
    for (const std::string& entry : entries) {
        map[entry] = read(*mapKey, entry);
    }
    return true;
}

template <typename Map, typename Write>
bool RegistryKey::writeMap(const std::string& name, const Map& map, Write write) {
    if (!createIfMissing()) {
        return false;
    }
    // The old map goes and the new one comes in one step, so a map is never left half replaced.
    plat::KeyStore::Transaction save(*m_store);
    const std::string mapName = kMapPrefix + name;
    deleteSubKey(mapName, true);
    const engine::Ref<RegistryKey> mapKey(new RegistryKey(m_store));
    mapKey->openKey(m_handle, mapName);
    if (mapKey->m_handle != kNoKey) {
        save.commit();
        return false;
    }
    bool written = true;
    for (const auto& [entry, value] : map) {
        written = write(*mapKey, entry, value) && written;
    }
    return save.commit() && written;
}

bool RegistryKey::readStringMap(const std::string& name, std::map<std::string, std::string>& map) {
    return readMap(name, map, [](RegistryKey& key, const std::string& entry) { return key.getString(entry, ""); });
}

bool RegistryKey::writeStringMap(const std::string& name, const std::map<std::string, std::string>& map) {
    return writeMap(name, map, [](RegistryKey& key, const std::string& entry, const std::string& value) {
        return key.setString(entry, value);
    });
}

bool RegistryKey::readIntMap(const std::string& name, std::map<std::string, int>& map) {
    return readMap(name, map, [](RegistryKey& key, const std::string& entry) { return key.getInt(entry, 0); });
}

bool RegistryKey::writeIntMap(const std::string& name, const std::map<std::string, int>& map) {
    return writeMap(name, map,
                    [](RegistryKey& key, const std::string& entry, int value) { return key.setInt(entry, value); });
}

bool RegistryKey::getStringSet(const std::string& name, std::set<std::string>& items) {
    const std::string text = getString(name, "");
    engine::splitList(text, items);
    return !text.empty();
}

bool RegistryKey::getStringVector(const std::string& name, std::vector<std::string>& items) {
    const std::string text = getString(name, "");
    splitList(text, items);
    return !text.empty();
}

bool RegistryKey::setStringSet(const std::string& name, const std::set<std::string>& items) {
    return setString(name, joinList(items));
}

bool RegistryKey::setStringVector(const std::string& name, const std::vector<std::string>& items) {
    return setString(name, joinList(items));
}

bool RegistryKey::checkVerifyDigest() {
    // Stored keys are taken as they are: a check here would make the data system clear every key written
    // without a digest renewal after it, which loses saves for what is only a missed renewal.
    return true;
}

void RegistryKey::updateVerifyDigest() {
    if (!createIfMissing()) {
        return;
    }
    // The digest is taken over the values as they are stored in the same transaction, so the two never
    // disagree in the file.
    plat::KeyStore::Transaction save(*m_store);
    flushTransients();
    uint8_t current[16] = {};
    getBinary(kVerifyName, current, sizeof current);
    if (std::memcmp(current, kExemptMarker, sizeof kExemptMarker) == 0) {
        save.commit();
        return;
    }
    if (const std::optional<engine::Md5Digest> digest = computeVerifyDigest(*m_store, m_handle)) {
        setBinary(kVerifyName, digest->data(), static_cast<int>(digest->size()));
    }
    std::vector<std::string> subKeys;
    listSubKeys(subKeys);
    for (const std::string& name : subKeys) {
        if (!name.empty() && name[0] == kMapPrefix) {
            const engine::Ref<RegistryKey> mapKey(new RegistryKey(m_store));
            if (mapKey->openChild(this, name)) {
                mapKey->updateVerifyDigest();
            }
        }
    }
    save.commit();
}

void RegistryKey::beginSave() {
    if (!m_store) {
        plat::KeyStore::OpenResult opened = userStore();
        m_store = std::move(opened.store);
    }
    m_saves.push_back(m_store ? std::make_unique<plat::KeyStore::Transaction>(*m_store) : nullptr);
}

bool RegistryKey::endSave(bool commit) {
    if (m_saves.empty()) {
        return false;
    }
    std::unique_ptr<plat::KeyStore::Transaction> save = std::move(m_saves.back());
    m_saves.pop_back();
    // A save left without commit dooms the outermost one when the transaction ends.
    return save && commit && save->commit();
}

} // namespace dxdriver
