// The data-access root: its bootstrap from the data-set list, the chain of sets, the reporters and
// the persisted instances.
#include "data/DataAccess.h"

#include "data/ClassLoaderRegistry.h"
#include "data/DataSetLoader.h"
#include "data/DataSetLoaderClass.h"
#include "data/ErrorSuppressionStack.h"
#include "data/PrintLog.h"
#include "data/VelmarisLoader.h"
#include "data/classes/ApplicationClasses.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/PersistSave.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// How the reporters name their place in the error report.
constexpr const char* kSourceFile = "source/data/DataAccess.cpp";

std::mutex gInstanceLock;
std::condition_variable gInstanceReady;
std::atomic<DataAccess*> gInstance{nullptr};
std::unique_ptr<DataAccess> gOwnedInstance;
// The loader class made in code for the data-set list; it stays with the instance.
engine::Ref<DataSetLoaderClass> gBaseLoaderClass;
bool gBootstrapping = false;
std::thread::id gBootstrapThread;

// Blocks the bootstrap's caller while the list loads; a loader error is fatal with its text. The
// error is read after the finished state, so one recorded just before the end is never missed.
void waitForBaseSets(DataSetLoader& loader) {
    for (;;) {
        // Woken as soon as the list is read; the time-out only spaces the looks for an error meanwhile.
        const bool finished = loader.waitUntilFinished(50);
        const std::string error = loader.getError();
        if (!error.empty()) {
            fatalErrorf("%s", error.c_str());
        }
        if (finished) {
            return;
        }
    }
}

// Ids become one key name, never a path: the store reads "\" as a separator, so it is escaped (with
// "%", which is escaped too to keep distinct ids distinct).
std::string asKeyName(const std::string& name) {
    std::string escaped;
    escaped.reserve(name.size());
    for (const char c : name) {
        if (c == '\\') {
            escaped += "%5C";
        } else if (c == '%') {
            escaped += "%25";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string hexId(uint64_t id) {
    char text[17];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(id));
    return text;
}

// A key that can no longer be trusted starts over as a new one, keeping count of how often that happened. The reset
// is one save: a key is never left half cleared.
void startOver(engine::PersistKey& key) {
    const int failures = key.getInt("__hax0rz", 0);
    engine::PersistSave save(&key);
    key.clear();
    key.deleteValue("__verify");
    key.setInt("__hax0rz", failures + 1);
    save.commit();
}

// Whether the chain holds a data class under the class path; a miss is not reported.
bool holdsDataClass(const DataAccess& access, const std::string& classPath) {
    const engine::Ref<DataSet> current = access.getCurrentDataSet();
    return current && dynamic_cast<IBaseDataClass*>(current->findItem(classPath)) != nullptr;
}

// A stored class name comes from the player's file, not from the content: one that names no class of its kind (a
// damaged byte) is no reason to refuse the game, so the key starts over as one whose digest failed, and the default
// makes the object (the name returned is then empty). When the default names no class either, nothing could be made
// in its place: the key is left as it is and the stored name returned, so that making its object reports it.
std::string trustedClassName(const DataAccess& access, engine::PersistKey& key, const std::string& stored,
                             const std::string& defaultClassName, const std::string& classPathPrefix,
                             const std::string& instanceId) {
    if (stored.empty() || holdsDataClass(access, classPathPrefix + " / " + stored)) {
        return stored;
    }
    if (defaultClassName.empty() || !holdsDataClass(access, classPathPrefix + " / " + defaultClassName)) {
        return stored;
    }
    printLog("--------------\nSTORED CLASS \"%s / %s\" NOT FOUND WHILE RESTORING \"%s\"\n--------------\n",
             classPathPrefix.c_str(), stored.c_str(), instanceId.c_str());
    startOver(key);
    return {};
}

} // namespace

DataAccess* DataAccess::peekInstance() {
    return gInstance.load(std::memory_order_acquire);
}

DataAccess* DataAccess::instance() {
    if (DataAccess* const access = peekInstance()) {
        return access;
    }
    {
        std::unique_lock lock(gInstanceLock);
        while (gBootstrapping && !peekInstance()) {
            if (gBootstrapThread == std::this_thread::get_id() || VelmarisLoader::isLoadingThread()) {
                lock.unlock();
                fatalErrorf("THE DATA ACCESS WAS ASKED FOR WHILE ITS BASE DATA SETS WERE STILL LOADING");
            }
            gInstanceReady.wait(lock);
        }
        if (DataAccess* const access = peekInstance()) {
            return access;
        }
        gBootstrapping = true;
        gBootstrapThread = std::this_thread::get_id();
    }
    // Whatever the outcome, waiting threads try again.
    struct BootstrapEnd {
        ~BootstrapEnd() {
            const std::lock_guard guard(gInstanceLock);
            gBootstrapping = false;
            gInstanceReady.notify_all();
        }
    } end;
    return bootstrap();
}

DataAccess* DataAccess::bootstrap() {
    const engine::Ref<DataSetLoaderClass> loaderClass(new DataSetLoaderClass());
    loaderClass->loads.push_back({"config/datasets.xml", "Base Datasets", DataSetLoaderClass::kNoUpdate, false});
    const engine::Ref<DataSet> root(new DataSet("__root", 1));
    const engine::Ref<AbstractClassInstance> made(loaderClass->createInstance(nullptr));
    auto* const loader = dynamic_cast<DataSetLoader*>(made.get());
    if (!loader) {
        fatalErrorf("COULD NOT MAKE THE LOADER OF THE BASE DATA SETS");
    }
    const engine::Ref<AbstractDataItemLoader> itemLoader(ClassLoaderRegistry::instance().createLoader(root.get()));
    loader->setLoaderEntry(root.get(), "datasetloader", itemLoader.get());
    loader->start(1);
    waitForBaseSets(*loader);

    auto access = std::make_unique<DataAccess>();
    access->pushDataSet(root.get(), "");
    const std::lock_guard guard(gInstanceLock);
    gOwnedInstance = std::move(access);
    gBaseLoaderClass = loaderClass;
    gInstance.store(gOwnedInstance.get(), std::memory_order_release);
    return gOwnedInstance.get();
}

void DataAccess::resetInstance() {
    std::unique_ptr<DataAccess> dropped;
    engine::Ref<DataSetLoaderClass> droppedClass;
    {
        const std::lock_guard guard(gInstanceLock);
        gInstance.store(nullptr, std::memory_order_release);
        dropped = std::move(gOwnedInstance);
        droppedClass = std::move(gBaseLoaderClass);
    }
    // The sets go after the lock: their destruction may log and release further sets.
}

bool DataAccess::isOnChain(DataSet* set) const {
    for (DataSet* s = m_current.get(); s; s = s->getExplicitParent()) {
        if (s == set) {
            return true;
        }
    }
    return false;
}

bool DataAccess::pushDataSet(DataSet* set, const std::string& name) {
    if (!set) {
        return false;
    }
    const std::lock_guard guard(m_lock);
    if (isOnChain(set)) {
        printLog("DATA SET \"%s\" IS ALREADY ON THE DATA-SET CHAIN; IT IS NOT PUSHED AGAIN\n", set->getName().c_str());
        return false;
    }
    set->setParent(m_current.get());
    m_current = set;
    if (!m_root) {
        m_root = m_current;
    }
    if (!name.empty()) {
        m_setsByName[name] = set;
        m_setNames[set] = name;
    }
    return true;
}

void DataAccess::removeDataSet(DataSet* set) {
    if (!set) {
        return;
    }
    // Held to the end: the chain may hold the last reference.
    const engine::Ref<DataSet> held(set);
    const std::lock_guard guard(m_lock);
    const auto named = m_setNames.find(set);
    if (named != m_setNames.end()) {
        m_setsByName.erase(named->second);
        m_setNames.erase(named);
    }
    DataSet* child = nullptr;
    for (DataSet* s = m_current.get(); s; child = s, s = s->getExplicitParent()) {
        if (s != set) {
            continue;
        }
        // A root left in place would make the set above it fall back on the chain, which leads to itself.
        if (set == m_root.get()) {
            m_root = child;
        }
        if (child) {
            child->setParent(set->getExplicitParent());
        } else {
            const engine::Ref<DataSet> next(set->getExplicitParent());
            set->setParent(nullptr);
            m_current = next;
        }
        return;
    }
}

void DataAccess::removeDataSetByName(const std::string& name) {
    DataSet* set = nullptr;
    {
        const std::lock_guard guard(m_lock);
        const auto found = m_setsByName.find(name);
        if (found == m_setsByName.end()) {
            return;
        }
        set = found->second;
        m_setsByName.erase(found);
        m_setNames.erase(set);
    }
    removeDataSet(set);
}

engine::Ref<DataSet> DataAccess::getCurrentDataSet() const {
    const std::lock_guard guard(m_lock);
    return m_current;
}

DataSet* DataAccess::getRootDataSet() const {
    const std::lock_guard guard(m_lock);
    return m_root.get();
}

IBaseDataItem* DataAccess::getItem(DataSet* set, const std::string& name) {
    // The caller's set is the caller's to keep alive; the current one is held while it is searched.
    const engine::Ref<DataSet> current = set ? nullptr : getCurrentDataSet();
    DataSet* const start = set ? set : current.get();
    IBaseDataItem* const item = start ? start->findItem(name) : nullptr;
    if (!item) {
        reportItemNotFound(name);
    }
    return item;
}

int DataAccess::findItems(std::vector<engine::Ref<IBaseDataItem>>& out, const std::string& part1,
                          const std::string& part2) {
    const engine::Ref<DataSet> current = getCurrentDataSet();
    return current ? current->findItemsMatching(out, part1, part2) : 0;
}

IDataSetTheme* DataAccess::getTheme() {
    const engine::Ref<DataSet> current = getCurrentDataSet();
    IDataSetTheme* const theme = current ? current->getTheme() : nullptr;
    if (!theme) {
        reportItemNotFound("THEME");
    }
    return theme;
}

AbstractClassInstance* DataAccess::createInstance(DataSet* set, const std::string& name, engine::PersistKey* key) {
    // getItem has reported a miss.
    IBaseDataItem* const item = getItem(set, name);
    if (!item) {
        return nullptr;
    }
    auto* const dataClass = dynamic_cast<IBaseDataClass*>(item);
    if (!dataClass) {
        reportNotADataClass(name);
        return nullptr;
    }
    AbstractClassInstance* const made = dataClass->createInstance(key);
    if ((!made || !made->isOk()) && !ErrorSuppressionStack::isSuppressing()) {
        // The report ends the call; the object that failed goes with it.
        const engine::Ref<AbstractClassInstance> discarded(made);
        reportCannotInstantiate(name);
        return nullptr;
    }
    return made;
}

GameStringClass* DataAccess::getGameString(const std::string& id) {
    return getDataClass<GameStringClass>(id);
}

void DataAccess::setPersistRoot(int id, engine::PersistKey* key) {
    const std::lock_guard guard(m_lock);
    m_persistRoots[id] = key;
}

engine::Ref<engine::PersistKey>& DataAccess::getPersistRootSlot(int id) {
    const std::lock_guard guard(m_lock);
    return m_persistRoots[id];
}

// The key name is the caller's id when it already starts with keyPrefix (compared with case), else
// keyPrefix + ":" + id; an empty id becomes a fresh unique id. A key whose values fail their digest, or whose stored
// class name names no class of its kind, starts over, and the object is then made as if the key were new.
void DataAccess::restorePersistedInstance(const std::string& instanceId, int rootId,
                                          const std::string& defaultClassName, const std::string& keyPrefix,
                                          const std::string& classPathPrefix, std::string& classPath,
                                          engine::Ref<engine::PersistKey>& key) {
    engine::Ref<engine::PersistKey> root;
    {
        const std::lock_guard guard(m_lock);
        const auto found = m_persistRoots.find(rootId);
        if (found != m_persistRoots.end()) {
            root = found->second;
        }
    }
    if (!root) {
        fatalErrorf("NO PERSIST ROOT OF ID %d", rootId);
    }
    const std::string id = instanceId.empty() && engine::gEngine ? hexId(engine::gEngine->newUniqueId()) : instanceId;
    const std::string keyName = asKeyName(
        keyPrefix.size() <= id.size() && id.compare(0, keyPrefix.size(), keyPrefix) == 0 ? id : keyPrefix + ":" + id);
    const engine::Ref<engine::PersistKey> opened(
        engine::gEngine ? engine::gEngine->openChildPersistKey(root.get(), keyName) : nullptr);
    if (!opened) {
        fatalErrorf("COULD NOT OPEN THE PERSISTED KEY \"%s\"", keyName.c_str());
    }
    std::string className;
    if (opened->isOpen()) {
        if (!opened->checkVerifyDigest()) {
            printLog("--------------\nHASH CHECK FAILED WHILE RESTORING \"%s\"\n--------------\n", instanceId.c_str());
            startOver(*opened);
        }
        className = trustedClassName(*this, *opened, opened->getString("classname", ""), defaultClassName,
                                     classPathPrefix, instanceId);
    }
    if (className.empty()) {
        className = defaultClassName;
    }
    if (className.empty()) {
        // The key names the stored place to look at; the report itself keeps its fixed text.
        printLog("NO CLASS NAME STORED IN PERSISTED KEY \"%s\"\n", keyName.c_str());
        fatalErrorf("CANNOT CREATE CLASS WITH instid \"%s\"! DON'T KNOW WHAT CLASS TO MAKE!", id.c_str());
    }
    // Recorded on the key object only; it is stored with the key's next string write.
    opened->setTransientString("classname", className);
    key = opened;
    classPath = classPathPrefix + " / " + className;
}

void DataAccess::reportItemNotFound(const std::string& name) {
    if (!ErrorSuppressionStack::isSuppressing()) {
        fatalErrorAt(kSourceFile, __LINE__, "COULD NOT LOAD REQUESTED ITEM \"%s\"\n", name.c_str());
    }
}

void DataAccess::reportNotADataClass(const std::string& name) {
    if (!ErrorSuppressionStack::isSuppressing()) {
        fatalErrorAt(kSourceFile, __LINE__, "COULD NOT CONVERT DATA ITEM TO DATA CLASS \"%s\"\n", name.c_str());
    }
}

void DataAccess::reportNotDerivedInstance(const std::string& name) {
    if (!ErrorSuppressionStack::isSuppressing()) {
        fatalErrorAt(kSourceFile, __LINE__, "COULD NOT CONVERT BASE INSTANCE TO DERIVED INSTANCE (class:\"%s\")\n",
                     name.c_str());
    }
}

void DataAccess::reportCannotInstantiate(const std::string& name) {
    if (!ErrorSuppressionStack::isSuppressing()) {
        fatalErrorAt(kSourceFile, __LINE__, "COULD NOT INSTANTIATE CLASS \"%s\"\n", name.c_str());
    }
}
