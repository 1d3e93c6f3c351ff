// engine::DocHandler: what the XML parser reports a document to, event by event in document order.
#pragma once

#include "engine/Interface.h"

#include <string>

namespace engine {

class Params;

class DocHandler : public virtual Interface {
public:
    // attributes is valid only during the call; its keys are lower-cased, its values as written.
    virtual void startElement(const std::string& name, const Params& attributes) = 0;
    virtual void endElement(const std::string& name) = 0;
    virtual void startDocument() = 0;
    virtual void endDocument() = 0;
    virtual void characters(const std::string& text) = 0;

protected:
    DocHandler() = default;
    DocHandler(const DocHandler&) = default;
    DocHandler& operator=(const DocHandler&) = default;
    // Handlers are destroyed through engine::Object's virtual destructor, never through this.
    ~DocHandler() = default;
};

} // namespace engine
