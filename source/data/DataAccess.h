// DataAccess: the data-access root, the chain of data sets that every look-up climbs, the reports of
// missing items, and the persisted instances; with the typed access operations built on it.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/ClassNameOf.h"
#include "data/DataSet.h"
#include "engine/PersistKey.h"
#include "engine/Ref.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

class GameStringClass;

// One per process. Its first use loads the data-set list "config/datasets.xml" into the root set
// "__root" on a loading thread and pushes it. The chain is read by loading threads too (a set that
// loads falls back on the current set), so it is locked.
class DataAccess {
public:
    // The persist roots the game uses: the application, the current user, the running game and the
    // current play mode.
    static constexpr int kApplicationRoot = 501;
    static constexpr int kUserRoot = 502;
    static constexpr int kGameRoot = 503;
    static constexpr int kModeRoot = 504;

    // The single instance; the first call loads the data-set list (a failure there is fatal, and
    // the next call tries again). Asked for on a loading thread while the list loads, it is a
    // fatal error rather than a wait that would never end; any other thread waits.
    static DataAccess* instance();
    // The instance, or null before it exists: for code that must not start the bootstrap.
    static DataAccess* peekInstance();
    // For tests and tools that start over: drops the instance, its chain and its persist roots.
    static void resetInstance();

    DataAccess() = default;
    DataAccess(const DataAccess&) = delete;
    DataAccess& operator=(const DataAccess&) = delete;

    // Makes set the current set (its parent the old current), under name when not empty. Nothing for
    // null; a set already on the chain is refused (false), as it would make the chain a loop.
    bool pushDataSet(DataSet* set, const std::string& name);
    // Takes set out of the chain (its child then links to its parent) and forgets its name.
    void removeDataSet(DataSet* set);
    void removeDataSetByName(const std::string& name);

    // Look-up from set, or from the current set; a miss is reported (see the reporters).
    IBaseDataItem* getItem(DataSet* set, const std::string& name);
    int findItems(std::vector<engine::Ref<IBaseDataItem>>& out, const std::string& part1, const std::string& part2);
    // The current set's theme; none is reported as the missing item "THEME".
    IDataSetTheme* getTheme();
    // The runtime object of the data class stored under name (reference count 0). An object whose ok
    // flag is clear is reported, and returned only when the report was silenced.
    AbstractClassInstance* createInstance(DataSet* set, const std::string& name, engine::PersistKey* key);
    // getDataClass<GameStringClass>(id).
    GameStringClass* getGameString(const std::string& id);

    // Finds or makes the persisted key of an instance under root rootId, and the class path of the
    // data class that makes it. See DataAccess.cpp for the key name rules.
    void restorePersistedInstance(const std::string& instanceId, int rootId, const std::string& defaultClassName,
                                  const std::string& keyPrefix, const std::string& classPathPrefix,
                                  std::string& classPath, engine::Ref<engine::PersistKey>& key);
    // A reference is held; null clears the root.
    void setPersistRoot(int id, engine::PersistKey* key);
    // The root's slot, made empty when the id has none. Main thread only.
    engine::Ref<engine::PersistKey>& getPersistRootSlot(int id);

    engine::Ref<DataSet> getCurrentDataSet() const;
    DataSet* getRootDataSet() const;

    // Fatal reports of the data access, unless the calling thread's error suppression is on.
    static void reportItemNotFound(const std::string& name);
    static void reportNotADataClass(const std::string& name);
    static void reportNotDerivedInstance(const std::string& name);
    static void reportCannotInstantiate(const std::string& name);

private:
    static DataAccess* bootstrap();
    bool isOnChain(DataSet* set) const;

    mutable std::mutex m_lock;
    engine::Ref<DataSet> m_current;
    engine::Ref<DataSet> m_root;
    std::map<DataSet*, std::string> m_setNames;
    std::map<std::string, DataSet*> m_setsByName;
    std::map<int, engine::Ref<engine::PersistKey>> m_persistRoots;
};

// The data class T stored under name, looked up through the chain; another kind of item there is
// reported as not a data class.
template <typename T>
T* getDataClass(const std::string& name) {
    const std::string key = classNameOf<T>() + " / " + name;
    IBaseDataItem* const item = DataAccess::instance()->getItem(nullptr, key);
    T* const typed = dynamic_cast<T*>(item);
    if (item && !typed) {
        DataAccess::reportNotADataClass(key);
    }
    return typed;
}

// made as a T; an object of another type is destroyed (not leaked) and reported.
template <typename T>
T* checkInstanceType(AbstractClassInstance* made, const std::string& classPath) {
    T* const typed = dynamic_cast<T*>(made);
    if (made && !typed) {
        const engine::Ref<AbstractClassInstance> discarded(made);
        DataAccess::reportNotDerivedInstance(classPath);
    }
    return typed;
}

// The instance T made by the data class TClass stored under name (reference count 0).
template <typename T, typename TClass>
T* instantiate(const std::string& name, engine::PersistKey* key) {
    const std::string classPath = classNameOf<TClass>() + " / " + name;
    return checkInstanceType<T>(DataAccess::instance()->createInstance(nullptr, classPath, key), classPath);
}

// The persisted instance T restored from the key of instanceId under root rootId, made by the class
// named in the key or else by defaultClassName of the data class TClass (reference count 0).
template <typename T, typename TClass>
T* restoreInstance(const std::string& instanceId, const std::string& defaultClassName, int rootId) {
    std::string classPath;
    engine::Ref<engine::PersistKey> key;
    DataAccess* const access = DataAccess::instance();
    access->restorePersistedInstance(instanceId, rootId, defaultClassName, classNameOf<T>(), classNameOf<TClass>(),
                                     classPath, key);
    return checkInstanceType<T>(access->createInstance(nullptr, classPath, key.get()), classPath);
}
