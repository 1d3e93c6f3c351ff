// engine::MasterDocHandler: hands each element's sub-tree to a stack of sub-handlers and resolves
// XML includes ("xmlinclude" elements with an "xmlpath"), parsing the named file in place.
#pragma once

#include "engine/BaseDocHandler.h"
#include "engine/Ref.h"
#include "engine/SubDocHandler.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace engine {

class Params;

// One master serves one document. A sub-handler must be on the stack before the first element
// arrives; an element, end tag or text that arrives with the stack empty is a data error, and so is
// an include whose file cannot be opened. An include with an empty "xmlpath" parses nothing.
class MasterDocHandler : public BaseDocHandler {
public:
    // How many includes may be open inside one another before the parse stops with an error.
    static constexpr int32_t kMaxIncludeDepth = 16;

    MasterDocHandler() = default;
    ~MasterDocHandler() override;

    // Makes handler the receiver of every following event until the end tag of an element named
    // tag, which pops it. The master takes a reference.
    void pushHandler(const std::string& tag, SubDocHandler* handler);
    // pushHandler, then the handler's begin: for a handler that takes over at the element that
    // made it.
    void pushHandlerAndStart(const std::string& tag, SubDocHandler* handler, const Params& attributes);

    void startElement(const std::string& name, const Params& attributes) override;
    void endElement(const std::string& name) override;
    // Passed on to the top handler only outside includes: an included document's start is not.
    void startDocument() override;
    // Nothing: the last handler is told when its element ends.
    void endDocument() override;
    void characters(const std::string& text) override;

    size_t getHandlerCount() const { return m_stack.size(); }
    // The handler of the innermost open sub-tree; null when the stack is empty.
    SubDocHandler* getTopHandler() const { return m_stack.empty() ? nullptr : m_stack.back().get(); }
    int32_t getIncludeDepth() const { return m_includeDepth; }
    bool isInsideInclude() const { return m_insideInclude; }

protected:
    // The include handling of an element start; true when it took the element.
    bool handleInclude(const std::string& name, const Params& attributes);

private:
    // The top handler, or a data error naming what arrived without one (kind: "ELEMENT",
    // "END TAG" or "TEXT").
    SubDocHandler& topHandler(const char* kind, const std::string& name);
    void includeFile(const std::string& path);

    int32_t m_includeDepth = 0;
    bool m_insideInclude = false;
    std::deque<Ref<SubDocHandler>> m_stack;
};

} // namespace engine
