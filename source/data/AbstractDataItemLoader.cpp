// The default class reader, the namespace and the storing of a finished item.
#include "data/AbstractDataItemLoader.h"

#include "data/DataSet.h"
#include "engine/ErrorReport.h"
#include "engine/Params.h"
#include "engine/Text.h"

AbstractDataItemLoader::~AbstractDataItemLoader() = default;

void AbstractDataItemLoader::readItemAttributes(const engine::Params& attributes) {
    m_name = engine::toLowerCopy(attributes.getString("name", ""));
    m_item = createItem(attributes);
}

bool AbstractDataItemLoader::endItem() {
    if (!m_targetDataSet) {
        raiseDataError("NO DATA SET TO STORE \"%s\" IN", getFullName().c_str());
    }
    m_targetDataSet->addItem(getFullName(), m_item.get());
    m_item = nullptr;
    m_name.clear();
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
