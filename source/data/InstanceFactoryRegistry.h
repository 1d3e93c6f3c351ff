// InstanceFactoryRegistry: how a data-class record makes its runtime object. The records live here,
// but what they make lives in the presentation layer and the game, which register a factory per
// data class at start-up; the data system never includes them.
#pragma once

#include <map>
#include <mutex>
#include <string>

class AbstractClassInstance;
class IBaseDataClass;

namespace engine {
class PersistKey;
}

class InstanceFactoryRegistry {
public:
    // Makes the runtime object of dataClass (reference count 0), or null when it cannot.
    using Factory = AbstractClassInstance* (*)(IBaseDataClass& dataClass, engine::PersistKey* key);

    static InstanceFactoryRegistry& instance();

    // dataClassName is the class's name as classNameOf gives it; a later registration replaces an
    // earlier one, and a null factory removes it.
    void registerFactory(const std::string& dataClassName, Factory factory);
    Factory findFactory(const std::string& dataClassName) const;

    // The factory's object. Without a factory it is a fatal error naming the data class and the item,
    // rather than the anonymous "cannot instantiate" of a factory that failed.
    AbstractClassInstance* createInstance(const std::string& dataClassName, const std::string& itemName,
                                          IBaseDataClass& dataClass, engine::PersistKey* key) const;

private:
    InstanceFactoryRegistry() = default;

    mutable std::mutex m_lock;
    std::map<std::string, Factory> m_factories;
};
