// DataSetLoaderClassLoader: reads "datasetloader" items, the entries of the data-set list.
#pragma once

#include "data/DataItemLoader.h"
#include "data/DataSetLoaderClass.h"

class DataSetLoaderClassLoader : public DataItemLoader<DataSetLoaderClass> {
public:
    explicit DataSetLoaderClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

    // "name"; "baseclass" (an earlier item whose entries, name and report flag are copied first);
    // "reportunusedonshutdown".
    void readItemAttributes(const engine::Params& attributes) override;

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;

    // "load": one entry, dropped when it names no file.
    bool openLoad(const engine::Params& attributes);
};
