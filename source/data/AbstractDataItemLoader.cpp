// The default class reader, the namespace and the storing of a finished item.
#include "data/AbstractDataItemLoader.h"

#include "data/DataSet.h"
#include "engine/ErrorReport.h"
#include "engine/Params.h"
#include "engine/Text.h"

AbstractDataItemLoader::~AbstractDataItemLoader() = default;

void AbstractDataItemLoader::readItemAttributes(const engine::Params& attributes) {
    m_writtenName = attributes.getString("name", "");
    m_name = engine::toLowerCopy(m_writtenName);
    m_item = createItem(attributes);
}

bool AbstractDataItemLoader::endItem() {
    if (!m_targetDataSet) {
        raiseDataError("NO DATA SET TO STORE \"%s\" IN", getFullName().c_str());
    }
    // The set keys the name as getFullName spells it, and keeps it as written to tell names that
    // differ only in letter case.
    m_storedName.assign(getClassName()).append(" / ").append(m_namespacePrefix).append(m_writtenName);
    m_targetDataSet->addItem(m_storedName, m_item.get());
    m_item = nullptr;
    m_name.clear();
    m_writtenName.clear();
    return true;
}

void AbstractDataItemLoader::setNamespace(const std::string& prefix) {
    m_namespacePrefix = prefix;
    if (!m_namespacePrefix.empty() && m_namespacePrefix.back() != '.') {
        m_namespacePrefix += '.';
    }
}

std::string AbstractDataItemLoader::getFullName() const {
    return getClassName() + " / " + m_namespacePrefix + m_name;
}
