// A persisted-key store in memory for tests: a tree of keys with typed values, the transient strings
// and a "__verify" digest, behind the engine's persisted-key interface.
#pragma once

#include "engine/Object.h"
#include "engine/PersistKey.h"
#include "engine/Ref.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

// Names of keys and values are compared without regard to letter case ("\" separates key names).
struct MemoryKeyNode {
    enum class Type { String, Int, Float, Binary };
    struct Value {
        Type type = Type::String;
        std::string bytes;
    };
    std::map<std::string, Value> values;
    std::map<std::string, std::unique_ptr<MemoryKeyNode>> children;
};

class MemoryPersistKey : public engine::Object, public engine::PersistKey {
public:
    // A key object that is not open yet; openChild or open gives it its place.
    MemoryPersistKey() = default;
    // The key at path (from the store's top) of store, open when it exists.
    MemoryPersistKey(std::shared_ptr<MemoryKeyNode> store, const std::string& path);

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
    bool isOpen() override;
    bool createIfMissing() override;
    bool readStringMap(const std::string& name, std::map<std::string, std::string>& map) override;
    bool writeStringMap(const std::string& name, const std::map<std::string, std::string>& map) override;
    bool readIntMap(const std::string& name, std::map<std::string, int>& map) override;
    bool writeIntMap(const std::string& name, const std::map<std::string, int>& map) override;
    bool getStringSet(const std::string& name, std::set<std::string>& items) override;
    bool getStringVector(const std::string& name, std::vector<std::string>& items) override;
    bool setStringSet(const std::string& name, const std::set<std::string>& items) override;
    bool setStringVector(const std::string& name, const std::vector<std::string>& items) override;
    // The digest is an MD5 over the listed values in name order; a key without "__verify" matches
    // only while it has no listed values.
    bool checkVerifyDigest() override;
    void updateVerifyDigest() override;
    // Writes land at once in memory; a save only counts its nesting.
    void beginSave() override { ++saveDepth; }
    bool endSave(bool commit) override {
        --saveDepth;
        return commit;
    }
    int saveDepth = 0;

    // Names of three or more characters that begin with "__".
    static bool isHiddenName(const std::string& name);

private:
    // The key's node; null when it does not exist. create makes it and the keys above it.
    MemoryKeyNode* node(bool create);
    bool store(const std::string& name, MemoryKeyNode::Type type, std::string bytes);
    const MemoryKeyNode::Value* find(const std::string& name, MemoryKeyNode::Type type);
    std::string digest();

    std::shared_ptr<MemoryKeyNode> m_store;
    std::vector<std::string> m_path;
    std::string m_name;
    bool m_openAttempted = false;
    std::map<std::string, std::string> m_transients;
};

} // namespace testsupport
