// The grammar of "datasetloader": "load" children under the item element, nothing else.
#include "data/DataSetLoaderClassLoader.h"

#include "engine/ErrorReport.h"
#include "engine/Params.h"

TagTable DataSetLoaderClassLoader::s_tagTable(&DataSetLoaderClassLoader::registerTagHandlers);

DataSetLoaderClassLoader::DataSetLoaderClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* DataSetLoaderClassLoader::create(DataSet* target) {
    return new DataSetLoaderClassLoader(target);
}

void DataSetLoaderClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "load", &DataSetLoaderClassLoader::openLoad);
}

void DataSetLoaderClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    m_typedItem->reportUnusedOnShutdown = false;
    std::string baseName;
    if (readBaseClass(attributes, baseName) == BaseClass::Missing) {
        raiseDataError("DATASETLOADER CLASS %s CANNOT FIND BASE CLASS %s", getItemName().c_str(), baseName.c_str());
    }
    // The set is named after the derived item, not its base.
    m_typedItem->name = getItemName();
    m_typedItem->reportUnusedOnShutdown =
        attributes.getBool("reportunusedonshutdown", m_typedItem->reportUnusedOnShutdown);
}

bool DataSetLoaderClassLoader::openLoad(const engine::Params& attributes) {
    DataSetLoaderClass::LoadEntry entry;
    entry.theme = attributes.getBool("theme", false);
    entry.description = attributes.getString("description", "Data");
    entry.file = attributes.getString("file", "");
    entry.flags = (attributes.getBool("noupdate", false) ? DataSetLoaderClass::kNoUpdate : 0) |
                  (attributes.getBool("wait", false) ? DataSetLoaderClass::kWait : 0);
    if (!entry.file.empty()) {
        m_typedItem->loads.push_back(std::move(entry));
    }
    return true;
}
