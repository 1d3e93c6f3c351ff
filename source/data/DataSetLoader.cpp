// Queuing a data set's files as loading jobs and answering for the loading thread.
#include "data/DataSetLoader.h"

#include "data/ClassLoaderRegistry.h"
#include "data/DataSetFileHandler.h"
#include "data/PrintLog.h"
#include "engine/ErrorReport.h"

// Stopping and waiting before the members go means no job still running on the worker can reach
// the class loaders or the target set after they are released.
DataSetLoader::~DataSetLoader() {
    if (m_loader) {
        m_loader->requestStop();
        m_loader->waitForExit();
    }
}

// Each call replaces m_target, so the target of the last call is the set that gets filled; a
// second loader for the same tag replaces the first.
DataSet* DataSetLoader::setLoaderEntry(DataSet* target, const std::string& tag, AbstractDataItemLoader* loader) {
    m_target = target;
    m_classLoaders[tag] = loader;
    return target;
}

AbstractDataItemLoader* DataSetLoader::getLoader(const std::string& tag) {
    // operator[] inserts an empty reference for a new tag, so a tag without a factory keeps a null
    // entry and the registry is asked again on every later use.
    engine::Ref<AbstractDataItemLoader>& entry = m_classLoaders[tag];
    if (!entry) {
        const ClassLoaderRegistry::Factory factory = ClassLoaderRegistry::instance().findByTag(tag);
        if (factory) {
            // The new class loader is bound to whatever set m_target holds at that moment; start
            // makes that set before any job is queued.
            entry = factory(m_target.get());
        }
    }
    return entry.get();
}

// A theme entry hands the loader the target set's theme object; every other entry gets a fresh
// file handler that asks this loader for class loaders by tag.
void DataSetLoader::queueEntry(const DataSetLoaderClass::LoadEntry& entry) {
    // A theme entry of a set without a theme queues no resource, and its job fails with a message.
    const engine::Ref<IVelmarisXMLResource> resource =
        entry.theme ? engine::Ref<IVelmarisXMLResource>(m_target->getTheme())
                    : engine::Ref<IVelmarisXMLResource>(new DataSetFileHandler(this));
    m_loader->queueJob(entry.description, entry.file, resource.get(), entry.flags);
}

// A second start is refused because it would replace m_loader while the first worker still runs
// jobs that point back at this object.
void DataSetLoader::start(int priority) {
    if (m_loader) {
        printLog("The loader of data set \"%s\" was started twice; the second start is refused.\n",
                 getDataClass()->name.c_str());
        return;
    }
    m_loader = new VelmarisLoader();
    // A set given through setLoaderEntry is kept; only without one is a set made, named after the
    // class, with the report flag turned into 1 or 0.
    if (!m_target) {
        m_target = new DataSet(getDataClass()->name, getDataClass()->reportUnusedOnShutdown ? 1 : 0);
    }
    for (const DataSetLoaderClass::LoadEntry& entry : getDataClass()->loads) {
        queueEntry(entry);
    }
    // Priority 0 becomes 1, priority 2 becomes -1, and any other value becomes 0.
    m_thread = m_loader->start(priority == 0 ? 1 : priority == 2 ? -1 : 0);
}

void DataSetLoader::resume() {
    if (m_loader) {
        m_loader->resume();
    }
}

// Before start there is no worker, so nothing counts as finished and takeDataSet returns null.
bool DataSetLoader::isFinished() {
    return m_loader && m_loader->isFinished();
}

bool DataSetLoader::waitUntilFinished(int timeoutMs) {
    return m_loader && m_loader->waitUntilFinished(timeoutMs);
}

bool DataSetLoader::isWaiting() {
    return m_loader && m_loader->isWaiting();
}

float DataSetLoader::getProgress() {
    return m_loader ? m_loader->getProgress() : 0.0f;
}

std::string DataSetLoader::getError() {
    return m_loader ? m_loader->getError() : std::string();
}

std::string DataSetLoader::getCurrentJobName() {
    return m_loader ? m_loader->getCurrentJobName() : std::string();
}

// Before start nothing holds updates back, so updates are allowed.
bool DataSetLoader::allowsUpdate() {
    return !m_loader || !m_loader->holdsUpdates();
}

IVelmarisDataSet* DataSetLoader::takeDataSet() {
    // A set whose load failed is half filled; it is never handed out as if it were complete.
    if (!isFinished() || !getError().empty()) {
        return nullptr;
    }
    // The class loaders are needed only while files are read, so they are released once the set is
    // complete; m_target keeps its reference to the set.
    m_classLoaders.clear();
    return m_target.get();
}

void DataSetLoader::requestStop() {
    if (m_loader) {
        m_loader->requestStop();
    }
}

// True on each return; an error the worker recorded is raised with fatalErrorf only after the
// thread has exited.
bool DataSetLoader::stopAndWait() {
    if (!m_loader) {
        return true;
    }
    m_loader->requestStop();
    m_loader->waitForExit();
    const std::string error = m_loader->getError();
    if (!error.empty()) {
        fatalErrorf("%s", error.c_str());
    }
    return true;
}
