// The property file handler.
#include "dxdriver/PropertiesDocHandler.h"

#include "engine/Params.h"
#include "engine/Text.h"

namespace dxdriver {

namespace {

// Element depths: the root is at 1, its entries at 2.
constexpr int kEntryDepth = 2;

// Trims and upper-cases before comparing, so " yes " and "True" count as true, while "2" or an
// empty text count as false.
bool isTrueText(const std::string& text) {
    std::string value = engine::trim(text);
    engine::toUpper(value);
    return value == "1" || value == "YES" || value == "ON" || value == "TRUE";
}

} // namespace

PropertiesDocHandler::PropertiesDocHandler(engine::Params* target) : m_target(target) {}

void PropertiesDocHandler::startElement(const std::string& name, const engine::Params& attributes) {
    // Counted before the test, so the root sits at 1 and only its direct children open an entry; a
    // missing "id" gives the empty key.
    ++m_depth;
    if (m_depth == kEntryDepth && (name == "String" || name == "Boolean")) {
        m_key = attributes.getString("id", "");
        m_text.clear();
    }
}

void PropertiesDocHandler::endElement(const std::string& name) {
    // Post-decrement: depth is the closing element's own level, while m_depth already holds its
    // parent's.
    const int depth = m_depth--;
    if (depth != kEntryDepth) {
        return;
    }
    if (name == "Boolean") {
        m_target->setBool(m_key, isTrueText(m_text));
    } else if (name == "String") {
        m_target->set(m_key, engine::trim(m_text));
    }
}

void PropertiesDocHandler::characters(const std::string& text) {
    if (m_depth == kEntryDepth) {
        m_text += text;
    }
}

} // namespace dxdriver
