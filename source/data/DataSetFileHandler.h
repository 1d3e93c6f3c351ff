// DataSetFileHandler: reads one data-set file ("velmarisdata") into the set its loader fills,
// handing each top-level item element to the class loader of its tag.
#pragma once

#include "data/IVelmarisXMLResource.h"
#include "engine/SubDocHandler.h"

#include <string>
#include <vector>

class DataSetLoader;

class DataSetFileHandler : public engine::SubDocHandler, public IVelmarisXMLResource {
public:
    // owner is not counted: it owns the job that owns this handler.
    explicit DataSetFileHandler(DataSetLoader* owner) : m_owner(owner) {}

    // Parses file (archive first, then loose files); a file that cannot be opened is an error.
    void load(const std::string& file) override;

    // The root element: its "namespace" starts the namespace of its items.
    void begin(const engine::Params& attributes) override;
    // "namespace" enters a namespace; any other tag is an item of the class loader of that tag.
    void startElement(const std::string& name, const engine::Params& attributes) override;
    // The end of a "namespace" returns to the namespace in force at its start.
    void endElement(const std::string& name) override;

    const std::string& getNamespace() const { return m_namespace; }

private:
    DataSetLoader* m_owner;
    std::string m_namespace;
    // The namespace in force at the start of each open "namespace" element.
    std::vector<std::string> m_outerNamespaces;
    bool m_begun = false;
};
