// dxdriver::PropertiesDocHandler: reads a small typed property file into a dictionary: "String" and "Boolean"
// entries directly inside the root, each with its key in "id" and its value as its text.
#pragma once

#include "engine/AbstractDocHandler.h"

#include <string>

namespace engine {
class Params;
}

namespace dxdriver {

class PropertiesDocHandler : public engine::AbstractDocHandler {
public:
    // target is filled, not owned.
    explicit PropertiesDocHandler(engine::Params* target);

    void startElement(const std::string& name, const engine::Params& attributes) override;
    // A "String" stores its trimmed text; a "Boolean" stores "true" for "1", "yes", "on" or "true" in any
    // case and with blanks around, "false" for anything else.
    void endElement(const std::string& name) override;
    // Only text directly inside an entry counts.
    void characters(const std::string& text) override;

private:
    engine::Params* m_target;
    int m_depth = 0;
    std::string m_key;
};

} // namespace dxdriver
