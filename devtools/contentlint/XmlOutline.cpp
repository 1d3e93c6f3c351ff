// XmlOutline: records each element as the parser reports it, with the line it was found on.
#include "devtools/contentlint/XmlOutline.h"

#include "engine/AbstractDocHandler.h"
#include "engine/Exception.h"
#include "engine/Params.h"
#include "engine/ParseXmlFile.h"
#include "engine/Ref.h"
#include "engine/XmlParser.h"

#include <charconv>

namespace contentlint {

namespace {

// The line of "XML Location: near line L, column C"; 0 when the text holds none.
int lineOf(const std::string& location) {
    const std::string marker = "near line ";
    const size_t at = location.find(marker);
    if (at == std::string::npos) {
        return 0;
    }
    int line = 0;
    const char* first = location.data() + at + marker.size();
    std::from_chars(first, location.data() + location.size(), line);
    return line;
}

class OutlineHandler : public engine::AbstractDocHandler {
public:
    explicit OutlineHandler(XmlOutline& outline) : m_outline(outline) {}

    // The depth is the number of elements still open: the root gets 0 and its children 1.
    // endElement brings the count back down, so siblings share a depth.
    void startElement(const std::string& name, const engine::Params& attributes) override {
        XmlElement element;
        element.name = name;
        for (const auto& [key, value] : attributes.entries()) {
            element.attributes[key] = value;
        }
        // The parser's location is taken when the start tag is reported, so line points at that
        // tag.
        element.line = lineOf(engine::currentXmlLocation());
        element.depth = m_depth++;
        m_outline.elements.push_back(std::move(element));
    }
    void endElement(const std::string&) override { --m_depth; }

private:
    XmlOutline& m_outline;
    int m_depth = 0;
};

} // namespace

// A missing attribute and one written empty both give "", so callers that need the difference test
// attributes.count instead.
std::string XmlElement::get(const std::string& key) const {
    const auto found = attributes.find(key);
    return found == attributes.end() ? std::string() : found->second;
}

XmlOutline readOutline(const std::string& path) {
    XmlOutline outline;
    const engine::Ref<OutlineHandler> handler(new OutlineHandler(outline));
    try {
        // Elements reported before a failure stay in outline, so a caller can see a partial
        // outline together with error.
        if (!engine::parseXmlFile(path, handler.get())) {
            outline.error = "cannot be read";
        }
    } catch (const engine::Exception& e) {
        outline.error = e.what();
    }
    return outline;
}

} // namespace contentlint
