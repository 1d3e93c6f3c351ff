// Reading a data-set file: namespaces and the hand-over of each item to its class loader.
#include "data/DataSetFileHandler.h"

#include "data/DataSetLoader.h"
#include "data/VelmarisMasterDocHandler.h"
#include "engine/ErrorReport.h"
#include "engine/Exception.h"
#include "engine/Params.h"
#include "engine/ParseXmlFile.h"
#include "engine/Ref.h"

namespace {

// The handler is pushed for this tag, so it starts only when the file's root element has this
// name.
const std::string kDataSetRootTag = "velmarisdata";

// Examples: "world" and "units" give "world.units"; "" and "units" give "units"; "world" and ""
// give "world".
std::string joinNamespace(const std::string& outer, const std::string& name) {
    return outer.empty() || name.empty() ? outer + name : outer + "." + name;
}

} // namespace

void DataSetFileHandler::load(const std::string& file) {
    // The state is reset so that one handler can read several files in turn.
    m_namespace.clear();
    m_outerNamespaces.clear();
    m_begun = false;
    const engine::Ref<VelmarisMasterDocHandler> master(new VelmarisMasterDocHandler());
    master->pushHandler(kDataSetRootTag, this);
    // A file that cannot be parsed throws, so the caller gets no partial result silently.
    if (!engine::parseXmlFile(file, master.get())) {
        throw engine::Exception("COULD NOT OPEN DATA FILE \"" + file + "\"");
    }
}

void DataSetFileHandler::begin(const engine::Params& attributes) {
    m_begun = true;
    // The root's namespace attribute is joined onto the namespace that load cleared, so it becomes
    // the outermost namespace.
    m_namespace = joinNamespace(m_namespace, attributes.getString("namespace", ""));
}

void DataSetFileHandler::startElement(const std::string& name, const engine::Params& attributes) {
    // m_begun is still false only when the first element was not the root tag.
    if (!m_begun) {
        raiseDataError("A DATA FILE'S ROOT ELEMENT MUST BE %s, NOT %s", kDataSetRootTag.c_str(), name.c_str());
    }
    if (name == "namespace") {
        // The outer namespace is saved before the join, so that endElement can restore it.
        m_outerNamespaces.push_back(m_namespace);
        m_namespace = joinNamespace(m_namespace, attributes.getString("name", ""));
        return;
    }
    AbstractDataItemLoader* const loader = m_owner ? m_owner->getLoader(name) : nullptr;
    if (!loader) {
        raiseDataError("\"%s\" is not a recognized top level tag!", name.c_str());
    }
    loader->setNamespace(m_namespace);
    getMaster()->pushHandlerAndStart(name, loader, attributes);
}

void DataSetFileHandler::endElement(const std::string& name) {
    // Only a namespace element restores the outer namespace, and an empty stack is left alone.
    if (name == "namespace" && !m_outerNamespaces.empty()) {
        m_namespace = m_outerNamespaces.back();
        m_outerNamespaces.pop_back();
    }
}
