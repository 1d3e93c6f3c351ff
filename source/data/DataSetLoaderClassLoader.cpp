// The grammar of "datasetloader": "load" children under the item element, nothing else.
#include "data/DataSetLoaderClassLoader.h"

#include "data/DataSet.h"
#include "engine/DataWarning.h"
#include "engine/ErrorReport.h"
#include "engine/Params.h"

TagTable DataSetLoaderClassLoader::s_tagTable(&DataSetLoaderClassLoader::registerTagHandlers);

DataSetLoaderClassLoader::DataSetLoaderClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* DataSetLoaderClassLoader::create(DataSet* target) {
    return new DataSetLoaderClassLoader(target);
}

void DataSetLoaderClassLoader::registerTagHandlers(TagTable& table) {
    // A "load" is accepted only directly under the item element, and its attributes are checked
    // against the class's load table.
    table.addOpenHandler("__root", "load", &DataSetLoaderClassLoader::openLoad, DataSetLoaderClass::loadAttributes());
}

// The order matters: the base is copied before the name is set and before the element's fields are
// read, so that what the element itself says overrides what it inherited.
void DataSetLoaderClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    // The later loader replaces the earlier when it ends: only one of the two sets can ever load.
    if (DataSet* const target = getTargetDataSet(); target && target->holds(getFullName())) {
        dataWarningf("TWO DATA-SET LOADERS NAMED \"%s\": THE SECOND REPLACES THE FIRST", getItemName().c_str());
    }
    std::string baseName;
    // Only a named base that cannot be found is an error; an element without "baseclass" copies
    // nothing.
    if (readBaseClass(attributes, baseName) == BaseClass::Missing) {
        raiseDataError("DATASETLOADER CLASS %s CANNOT FIND BASE CLASS %s", getItemName().c_str(), baseName.c_str());
    }
    // The set is named after the derived item, not its base.
    m_typedItem->name = getItemName();
    // Read after the base copy, so an attribute the element leaves out keeps the value the base
    // gave it.
    DataSetLoaderClass::fields().read(*m_typedItem, attributes, {"DATASETLOADER CLASS", &getItemName()});
}

// With both "noupdate" and "wait" set, flags is 1 | 2 = 3; "description" falls back to "Data".
bool DataSetLoaderClassLoader::openLoad(const engine::Params& attributes) {
    DataSetLoaderClass::LoadEntry entry;
    entry.theme = attributes.getBool("theme", false);
    entry.description = attributes.getString("description", "Data");
    entry.file = attributes.getString("file", "");
    entry.flags = (attributes.getBool("noupdate", false) ? DataSetLoaderClass::kNoUpdate : 0) |
                  (attributes.getBool("wait", false) ? DataSetLoaderClass::kWait : 0);
    // An entry without a file is warned about and dropped, so no job is queued for it; the element
    // is still accepted because true is returned either way.
    if (entry.file.empty()) {
        dataWarningf("\"load\" WITHOUT \"file\" IN DATA-SET LOADER \"%s\" LOADS NOTHING", getItemName().c_str());
    } else {
        m_typedItem->loads.push_back(std::move(entry));
    }
    return true;
}
