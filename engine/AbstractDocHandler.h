// engine::AbstractDocHandler: the counted document handler whose five events do nothing, the base
// that handlers override only the events they need on.
#pragma once

#include "engine/DocHandler.h"
#include "engine/Object.h"

#include <string>

namespace engine {

class AbstractDocHandler : public Object, public DocHandler {
public:
    void startElement(const std::string& name, const Params& attributes) override;
    void endElement(const std::string& name) override;
    void startDocument() override;
    void endDocument() override;
    void characters(const std::string& text) override;

protected:
    // Empty after construction; the base's own events never touch it. Derived handlers may use
    // it as they like.
    std::string m_text;
};

} // namespace engine
