// The instance-factory registry.
#include "data/InstanceFactoryRegistry.h"

#include "engine/ErrorReport.h"

// Built on the first call and shared by every caller after it; C++ makes that first construction
// safe when several threads arrive at once.
InstanceFactoryRegistry& InstanceFactoryRegistry::instance() {
    static InstanceFactoryRegistry registry;
    return registry;
}

void InstanceFactoryRegistry::registerFactory(const std::string& dataClassName, Factory factory) {
    // One mutex guards the map, so registrations and look-ups may come from different threads.
    const std::lock_guard guard(m_lock);
    if (factory) {
        // Assignment through operator[] overwrites, so a second factory for the same name replaces
        // the first.
        m_factories[dataClassName] = factory;
    } else {
        m_factories.erase(dataClassName);
    }
}

InstanceFactoryRegistry::Factory InstanceFactoryRegistry::findFactory(const std::string& dataClassName) const {
    const std::lock_guard guard(m_lock);
    const auto found = m_factories.find(dataClassName);
    // The pointer is copied out while the lock is held, so the caller can use it after the lock is
    // released.
    return found == m_factories.end() ? nullptr : found->second;
}

AbstractClassInstance* InstanceFactoryRegistry::createInstance(const std::string& dataClassName,
                                                               const std::string& itemName, IBaseDataClass& dataClass,
                                                               engine::PersistKey* key) const {
    const Factory factory = findFactory(dataClassName);
    if (!factory) {
        fatalErrorf("NO INSTANCE FACTORY IS REGISTERED FOR THE DATA CLASS \"%s\" (item \"%s\")\n",
                    dataClassName.c_str(), itemName.c_str());
    }
    // Whatever the factory returns passes straight through, including a null for an object it
    // could not build.
    return factory(dataClass, key);
}
