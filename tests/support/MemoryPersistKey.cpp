// The in-memory persisted keys of the tests.
#include "tests/support/MemoryPersistKey.h"

#include "engine/Md5.h"
#include "engine/Text.h"

#include <cstdio>
#include <cstring>

namespace testsupport {

namespace {

// Paths are split at backslashes, empty parts are skipped and the rest lowercased, so lookups
// ignore case: "Software\\Game\\" gives {"software", "game"}.
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (end > start) {
            parts.push_back(engine::toLowerCopy(path.substr(start, end - start)));
        }
        start = end + 1;
    }
    return parts;
}

// Keeps the original case: "a\\B" gives "B", and a trailing backslash gives "".
std::string lastComponent(const std::string& path) {
    const size_t at = path.rfind('\\');
    return at == std::string::npos ? path : path.substr(at + 1);
}

// Items are joined with commas: {"a", "b"} gives "a,b".
std::string joinList(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        text += (text.empty() ? "" : ",") + item;
    }
    return text;
}

// Lowercases and drops empty items: "A,,b" gives {"a", "b"}, so set and vector values come back
// lowercased.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            items.push_back(engine::toLowerCopy(text.substr(start, end - start)));
        }
        start = end + 1;
    }
    return items;
}

} // namespace

MemoryPersistKey::MemoryPersistKey(std::shared_ptr<MemoryKeyNode> store, const std::string& path)
    : m_store(std::move(store)), m_path(splitPath(path)), m_name(lastComponent(path)), m_openAttempted(true) {}

// Names of at least three characters that start with "__", such as "__verify", are hidden from
// listing, clearing and the digest; "__" alone is not.
bool MemoryPersistKey::isHiddenName(const std::string& name) {
    return name.size() >= 3 && name[0] == '_' && name[1] == '_';
}

// Walks m_path down from the shared root, adding missing nodes only when create is set; an empty
// path is the root itself.
MemoryKeyNode* MemoryPersistKey::node(bool create) {
    if (!m_store) {
        return nullptr;
    }
    MemoryKeyNode* at = m_store.get();
    for (const std::string& part : m_path) {
        auto found = at->children.find(part);
        if (found == at->children.end()) {
            if (!create) {
                return nullptr;
            }
            found = at->children.emplace(part, std::make_unique<MemoryKeyNode>()).first;
        }
        at = found->second.get();
    }
    return at;
}

// Works only from another MemoryPersistKey that has a store; it shares that tree and appends
// name's parts, but creates no node.
bool MemoryPersistKey::openChild(engine::PersistKey* parent, const std::string& name) {
    auto* parentKey = dynamic_cast<MemoryPersistKey*>(parent);
    if (!parentKey || !parentKey->m_store) {
        return false;
    }
    m_store = parentKey->m_store;
    m_path = parentKey->m_path;
    for (std::string& part : splitPath(name)) {
        m_path.push_back(std::move(part));
    }
    m_name = lastComponent(name);
    m_openAttempted = true;
    return true;
}

// Roots 0 and 1 are both accepted and lead to the same tree under "software": open(1,
// "Game\\Save") gives {"software", "game", "save"}.
bool MemoryPersistKey::open(int root, const std::string& name) {
    if (!m_store || (root != 0 && root != 1)) {
        return false;
    }
    m_path = splitPath("Software\\" + name);
    m_name = lastComponent(name);
    m_openAttempted = true;
    return true;
}

// Marks the key as not attempted, after which isOpen reports true without consulting the tree.
bool MemoryPersistKey::close() {
    m_openAttempted = false;
    return true;
}

// While attempted, open means the node already exists.
bool MemoryPersistKey::isOpen() {
    return !m_openAttempted || node(false) != nullptr;
}

bool MemoryPersistKey::createIfMissing() {
    return node(true) != nullptr;
}

// Hidden values such as __verify survive; every other value and every child key, including "^" map
// children, is removed.
void MemoryPersistKey::clear() {
    if (MemoryKeyNode* const at = node(false)) {
        std::erase_if(at->values, [](const auto& entry) { return !isHiddenName(entry.first); });
        at->children.clear();
    }
}

// Names come out lowercased and include the "^"-prefixed children that hold maps.
bool MemoryPersistKey::listSubKeys(std::vector<std::string>& names) {
    MemoryKeyNode* const at = node(false);
    if (!at) {
        return false;
    }
    for (const auto& [name, child] : at->children) {
        names.push_back(name);
    }
    return true;
}

// The flag is ignored; erasing the child drops its whole subtree.
bool MemoryPersistKey::deleteSubKey(const std::string& name, bool) {
    MemoryKeyNode* const at = node(false);
    return at && at->children.erase(engine::toLowerCopy(name)) > 0;
}

bool MemoryPersistKey::listValues(std::vector<std::string>& names) {
    MemoryKeyNode* const at = node(false);
    if (!at) {
        return false;
    }
    for (const auto& [name, value] : at->values) {
        if (!isHiddenName(name)) {
            names.push_back(name);
        }
    }
    return true;
}

// Creates the path as needed and overwrites any existing value, whatever its type.
bool MemoryPersistKey::store(const std::string& name, MemoryKeyNode::Type type, std::string bytes) {
    MemoryKeyNode* const at = node(true);
    if (!at) {
        return false;
    }
    at->values[engine::toLowerCopy(name)] = MemoryKeyNode::Value{type, std::move(bytes)};
    return true;
}

// The type must match as well: a value stored by setInt is not found by getString.
const MemoryKeyNode::Value* MemoryPersistKey::find(const std::string& name, MemoryKeyNode::Type type) {
    MemoryKeyNode* const at = node(false);
    if (!at) {
        return nullptr;
    }
    const auto found = at->values.find(engine::toLowerCopy(name));
    return found != at->values.end() && found->second.type == type ? &found->second : nullptr;
}

// Transient strings live only in this object, not in the tree; getString sees them at once, and
// the next setString writes them.
bool MemoryPersistKey::setTransientString(const std::string& name, const std::string& text) {
    m_transients[engine::toLowerCopy(name)] = text;
    return true;
}

// After setTransientString("a", "x") and setString("b", "y"), both a and b are stored.
bool MemoryPersistKey::setString(const std::string& name, const std::string& text) {
    // A string write stores the transient strings with it.
    for (const auto& [transientName, transientText] : m_transients) {
        store(transientName, MemoryKeyNode::Type::String, transientText);
    }
    m_transients.clear();
    return store(name, MemoryKeyNode::Type::String, text);
}

// A pending transient hides the stored value of the same name.
std::string MemoryPersistKey::getString(const std::string& name, const std::string& defaultValue) {
    const auto transient = m_transients.find(engine::toLowerCopy(name));
    if (transient != m_transients.end()) {
        return transient->second;
    }
    const MemoryKeyNode::Value* const value = find(name, MemoryKeyNode::Type::String);
    return value ? value->bytes : defaultValue;
}

// Stored as decimal text and read back with stoi.
bool MemoryPersistKey::setInt(const std::string& name, int value) {
    return store(name, MemoryKeyNode::Type::Int, std::to_string(value));
}

int MemoryPersistKey::getInt(const std::string& name, int defaultValue) {
    const MemoryKeyNode::Value* const value = find(name, MemoryKeyNode::Type::Int);
    return value ? std::stoi(value->bytes) : defaultValue;
}

// Nine significant digits are enough for any float to come back unchanged through stof.
bool MemoryPersistKey::setFloat(const std::string& name, float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return store(name, MemoryKeyNode::Type::Float, text);
}

float MemoryPersistKey::getFloat(const std::string& name, float defaultValue) {
    const MemoryKeyNode::Value* const value = find(name, MemoryKeyNode::Type::Float);
    return value ? std::stof(value->bytes) : defaultValue;
}

// Rejects negative sizes and null data with a positive size.
bool MemoryPersistKey::setBinary(const std::string& name, const void* data, int size) {
    if (size < 0 || (size > 0 && !data)) {
        return false;
    }
    return store(name, MemoryKeyNode::Type::Binary, std::string(static_cast<const char*>(data), size));
}

// A missing value gives 0; a null buffer or zero size returns the stored size as a query; a buffer
// too small gives 0 and copies nothing: stored 10 with size 8 gives 0, size 16 copies 10 and
// returns 10.
int MemoryPersistKey::getBinary(const std::string& name, void* buffer, int size) {
    const MemoryKeyNode::Value* const value = find(name, MemoryKeyNode::Type::Binary);
    if (!value) {
        return 0;
    }
    const int stored = static_cast<int>(value->bytes.size());
    if (!buffer || size == 0) {
        return stored;
    }
    if (stored > size) {
        return 0;
    }
    std::memcpy(buffer, value->bytes.data(), value->bytes.size());
    return stored;
}

bool MemoryPersistKey::deleteValue(const std::string& name) {
    MemoryKeyNode* const at = node(false);
    return at && at->values.erase(engine::toLowerCopy(name)) > 0;
}

// A map lives in a child key named "^" plus the lowercased name, one string value per entry;
// reading merges into map, replacing equal keys and keeping the others.
bool MemoryPersistKey::readStringMap(const std::string& name, std::map<std::string, std::string>& map) {
    MemoryKeyNode* const at = node(false);
    if (!at) {
        return false;
    }
    const auto found = at->children.find("^" + engine::toLowerCopy(name));
    if (found == at->children.end()) {
        return false;
    }
    for (const auto& [key, value] : found->second->values) {
        map[key] = value.bytes;
    }
    return true;
}

// The child is replaced whole, so entries missing from map are gone afterwards; keys are
// lowercased.
bool MemoryPersistKey::writeStringMap(const std::string& name, const std::map<std::string, std::string>& map) {
    MemoryKeyNode* const at = node(true);
    if (!at) {
        return false;
    }
    auto& child = at->children["^" + engine::toLowerCopy(name)];
    child = std::make_unique<MemoryKeyNode>();
    for (const auto& [key, value] : map) {
        child->values[engine::toLowerCopy(key)] = MemoryKeyNode::Value{MemoryKeyNode::Type::String, value};
    }
    return true;
}

// Entries are stored as decimal text and converted with stoi.
bool MemoryPersistKey::readIntMap(const std::string& name, std::map<std::string, int>& map) {
    std::map<std::string, std::string> texts;
    if (!readStringMap(name, texts)) {
        return false;
    }
    for (const auto& [key, value] : texts) {
        map[key] = std::stoi(value);
    }
    return true;
}

bool MemoryPersistKey::writeIntMap(const std::string& name, const std::map<std::string, int>& map) {
    std::map<std::string, std::string> texts;
    for (const auto& [key, value] : map) {
        texts[key] = std::to_string(value);
    }
    return writeStringMap(name, texts);
}

// Items are merged into items, lowercased by splitList.
bool MemoryPersistKey::getStringSet(const std::string& name, std::set<std::string>& items) {
    const MemoryKeyNode::Value* const value = find(name, MemoryKeyNode::Type::String);
    if (!value) {
        return false;
    }
    for (std::string& item : splitList(value->bytes)) {
        items.insert(std::move(item));
    }
    return true;
}

bool MemoryPersistKey::getStringVector(const std::string& name, std::vector<std::string>& items) {
    const MemoryKeyNode::Value* const value = find(name, MemoryKeyNode::Type::String);
    if (!value) {
        return false;
    }
    for (std::string& item : splitList(value->bytes)) {
        items.push_back(std::move(item));
    }
    return true;
}

// Goes through setString, so it also writes any pending transient strings.
bool MemoryPersistKey::setStringSet(const std::string& name, const std::set<std::string>& items) {
    return setString(name, joinList({items.begin(), items.end()}));
}

bool MemoryPersistKey::setStringVector(const std::string& name, const std::vector<std::string>& items) {
    return setString(name, joinList(items));
}

// MD5 over "name=<type number>:<bytes>;" for each non-hidden value in the values container's
// iteration order, as lowercase hex; a missing node or only hidden values give "".
std::string MemoryPersistKey::digest() {
    MemoryKeyNode* const at = node(false);
    if (!at) {
        return {};
    }
    engine::Md5 md5;
    bool any = false;
    for (const auto& [name, value] : at->values) {
        if (isHiddenName(name)) {
            continue;
        }
        any = true;
        const std::string entry = name + "=" + std::to_string(static_cast<int>(value.type)) + ":" + value.bytes + ";";
        md5.update(entry.data(), entry.size());
    }
    if (!any) {
        return {};
    }
    std::string hex;
    for (const uint8_t byte : md5.finish()) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

// With no stored digest and nothing to digest, "" equals "" and the check passes.
bool MemoryPersistKey::checkVerifyDigest() {
    const MemoryKeyNode::Value* const stored = find("__verify", MemoryKeyNode::Type::String);
    return (stored ? stored->bytes : std::string()) == digest();
}

// With nothing to digest the stored digest is removed, so the next check compares "" with "" and
// passes; __verify is hidden and never feeds its own digest.
void MemoryPersistKey::updateVerifyDigest() {
    const std::string current = digest();
    if (current.empty()) {
        deleteValue("__verify");
    } else {
        store("__verify", MemoryKeyNode::Type::String, current);
    }
}

} // namespace testsupport
