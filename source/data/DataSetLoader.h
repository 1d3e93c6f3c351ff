// DataSetLoader: the runtime object of a data-set loader class. It fills one data set from the
// class's files on a loading thread and keeps one class loader per top-level tag for all of them.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/AbstractDataItemLoader.h"
#include "data/DataSet.h"
#include "data/DataSetLoaderClass.h"
#include "data/ILoadingThread.h"
#include "data/VelmarisLoader.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Thread.h"

#include <map>
#include <string>

// Its destructor stops the worker and waits for it to leave, so no job outlives its loader.
class DataSetLoader : public engine::Object, public VelmarisClassInstance<DataSetLoaderClass>, public ILoadingThread {
public:
    explicit DataSetLoader(DataSetLoaderClass* dataClass) : VelmarisClassInstance(dataClass) {}
    ~DataSetLoader() override;

    // Before start: target becomes the set to fill, and loader the class loader of tag. Returns target.
    DataSet* setLoaderEntry(DataSet* target, const std::string& tag, AbstractDataItemLoader* loader);
    // The class loader of a top-level tag, made by the registry for the target set at the tag's first
    // use; null for a tag without a factory. Called on the loading thread.
    AbstractDataItemLoader* getLoader(const std::string& tag);
    DataSet* getTargetDataSet() const { return m_target.get(); }

    bool allowsUpdate() override;
    void start(int priority) override;
    void resume() override;
    bool isFinished() override;
    bool waitUntilFinished(int timeoutMs) override;
    bool isWaiting() override;
    float getProgress() override;
    std::string getError() override;
    std::string getCurrentJobName() override;
    IVelmarisDataSet* takeDataSet() override;
    void requestStop() override;
    bool stopAndWait() override;

private:
    void queueEntry(const DataSetLoaderClass::LoadEntry& entry);

    engine::Ref<VelmarisLoader> m_loader;
    engine::Ref<engine::Thread> m_thread;
    std::map<std::string, engine::Ref<AbstractDataItemLoader>> m_classLoaders;
    engine::Ref<DataSet> m_target;
};
