// The master document handler: the sub-handler stack and XML includes with their depth limit and
// cycle check.
#include "engine/MasterDocHandler.h"

#include "engine/ErrorReport.h"
#include "engine/Exception.h"
#include "engine/Params.h"
#include "engine/ParseXmlFile.h"
#include "engine/Text.h"

#include <string_view>
#include <vector>

namespace engine {

// Every element's tag is set beside the include tags: as views they are told apart by length first.
using namespace std::string_view_literals;

namespace {

// Include paths are compared the way the resource layer finds files: "\" as "/", any ASCII letter
// case (other letters are distinct files there), and "." or empty components left out (a leading separator is kept:
// such a name is refused).
std::string comparablePath(const std::string& path) {
    std::string comparable = !path.empty() && (path[0] == '/' || path[0] == '\\') ? "/" : "";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string component = path.substr(start, end - start);
        if (!component.empty() && component != ".") {
            if (!comparable.empty() && comparable.back() != '/') {
                comparable += '/';
            }
            comparable += asciiToLower(component);
        }
        start = end + 1;
    }
    return comparable;
}

std::string chainText(const std::vector<std::string>& files, const std::string& last) {
    std::string text;
    for (const std::string& file : files) {
        text += "\"" + file + "\" -> ";
    }
    return text + "\"" + last + "\"";
}

} // namespace

MasterDocHandler::~MasterDocHandler() = default;

void MasterDocHandler::pushHandler(const std::string& tag, SubDocHandler* handler) {
    if (!handler) {
        return;
    }
    handler->m_master = this;
    handler->m_tag = tag;
    m_stack.emplace_back(handler);
}

void MasterDocHandler::pushHandlerAndStart(const std::string& tag, SubDocHandler* handler, const Params& attributes) {
    pushHandler(tag, handler);
    if (handler) {
        handler->begin(attributes);
    }
}

SubDocHandler& MasterDocHandler::topHandler(const char* kind, const std::string& name) {
    if (m_stack.empty()) {
        if (name.empty()) {
            raiseDataError("XML %s ARRIVED WITH NO DOCUMENT HANDLER ON THE STACK", kind);
        }
        raiseDataError("XML %s \"%s\" ARRIVED WITH NO DOCUMENT HANDLER ON THE STACK", kind, name.c_str());
    }
    return *m_stack.back();
}

void MasterDocHandler::startElement(const std::string& name, const Params& attributes) {
    if (name.empty()) {
        throw Exception("TRIED TO OPEN EMPTY TAG!");
    }
    if (handleInclude(name, attributes)) {
        return;
    }
    // The stack keeps the handler alive through the call, whatever it pushes meanwhile.
    SubDocHandler& top = topHandler("ELEMENT", name);
    if (name == top.getTag()) {
        top.begin(attributes);
    } else {
        top.startElement(name, attributes);
    }
}

void MasterDocHandler::endElement(const std::string& name) {
    if (name.empty()) {
        throw Exception("TRIED TO OPEN EMPTY TAG!");
    }
    if (name == "xmlincluded"sv) {
        return;
    }
    if (name == "xmlinclude"sv) {
        --m_includeDepth;
        m_insideInclude = false;
        return;
    }
    const Ref<SubDocHandler> top(&topHandler("END TAG", name));
    top->endElement(name);
    if (name == top->getTag() && !m_stack.empty() && m_stack.back() == top) {
        if (m_stack.size() == 1) {
            top->endDocument();
        }
        m_stack.pop_back();
    }
}

void MasterDocHandler::startDocument() {
    if (m_includeDepth < 1 && !m_stack.empty()) {
        m_stack.back()->startDocument();
    }
}

void MasterDocHandler::endDocument() {}

void MasterDocHandler::characters(const std::string& text) {
    topHandler("TEXT", "").characters(text);
}

bool MasterDocHandler::handleInclude(const std::string& name, const Params& attributes) {
    if (name == "xmlincluded"sv) {
        // The root element an included file wraps its content in.
        return true;
    }
    if (m_insideInclude) {
        throw Exception("Can't start an element inside an include tag!");
    }
    if (name != "xmlinclude"sv) {
        return false;
    }
    ++m_includeDepth;
    const std::string path = attributes.getString("xmlpath", "");
    if (!path.empty()) {
        includeFile(path);
    }
    m_insideInclude = true;
    return true;
}

void MasterDocHandler::includeFile(const std::string& path) {
    const std::vector<std::string> chain = xmlFilesInProgress(this);
    const std::string comparable = comparablePath(path);
    for (const std::string& file : chain) {
        if (comparablePath(file) == comparable) {
            raiseDataError("XML INCLUDE CYCLE: %s", chainText(chain, path).c_str());
        }
    }
    if (m_includeDepth > kMaxIncludeDepth) {
        raiseDataError("XML INCLUDES NESTED MORE THAN %d DEEP: %s", static_cast<int>(kMaxIncludeDepth),
                       chainText(chain, path).c_str());
    }
    // A file that cannot be opened (missing, refused by the resource layer, not a regular file,
    // unreadable) would otherwise leave a hole in the document that nothing points to.
    if (!parseXmlFile(path, this)) {
        raiseDataError("Cannot find xml include file \"%s\"! Make sure xmlpath attribute specifies a valid xml file!",
                       path.c_str());
    }
}

} // namespace engine
