// engine::XmlTextWriter: start tags kept open until their first child or their end, so elements
// without children close themselves; numbers through std::to_chars.
#include "engine/XmlElementWriter.h"

#include <array>
#include <charconv>

namespace engine {

namespace {

std::string numberText(float value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

} // namespace

void XmlTextWriter::beginElement(const std::string& name) {
    closeStartTag();
    m_text.append(m_open.size(), '\t');
    m_text += "<" + name;
    m_open.push_back(name);
    m_startTagOpen = true;
}

void XmlTextWriter::endElement() {
    if (m_open.empty()) {
        return;
    }
    if (m_startTagOpen) {
        m_text += "/>\n";
        m_startTagOpen = false;
    } else {
        m_text.append(m_open.size() - 1, '\t');
        m_text += "</" + m_open.back() + ">\n";
    }
    m_open.pop_back();
}

void XmlTextWriter::writeAttribute(const std::string& name, const Vector2<float>& value) {
    writeRawAttribute(name, numberText(value.x) + "," + numberText(value.y));
}

void XmlTextWriter::writeAttribute(const std::string& name, float value) {
    writeRawAttribute(name, numberText(value));
}

void XmlTextWriter::closeStartTag() {
    if (m_startTagOpen) {
        m_text += ">\n";
        m_startTagOpen = false;
    }
}

void XmlTextWriter::writeRawAttribute(const std::string& name, const std::string& value) {
    // Only numbers are written, so the value needs no escaping.
    if (m_startTagOpen) {
        m_text += " " + name + "=\"" + value + "\"";
    }
}

} // namespace engine
