// engine::XmlElementWriter: the element writer that paths write themselves through, and
// engine::XmlTextWriter, the one that gives the XML text the file readers take back.
#pragma once

#include "engine/Vector2.h"

#include <string>
#include <vector>

namespace engine {

class XmlElementWriter {
public:
    virtual ~XmlElementWriter() = default;

    virtual void beginElement(const std::string& name) = 0;
    // Ends the innermost element begun and not yet ended.
    virtual void endElement() = 0;
    // Attributes belong to the element begun last, before any child of it begins.
    virtual void writeAttribute(const std::string& name, const Vector2<float>& value) = 0;
    virtual void writeAttribute(const std::string& name, float value) = 0;
};

// Writes one element per line, indented by tabs. A vector is written "x,y"; numbers are the
// shortest decimal text that reads back as the same float, in the C locale whatever the process
// locale, so a file read, written and read again holds the same values.
class XmlTextWriter : public XmlElementWriter {
public:
    void beginElement(const std::string& name) override;
    void endElement() override;
    void writeAttribute(const std::string& name, const Vector2<float>& value) override;
    void writeAttribute(const std::string& name, float value) override;

    // The document so far; complete once every element begun has ended.
    const std::string& getText() const { return m_text; }

private:
    // Closes the start tag still open, as the parent of what follows.
    void closeStartTag();
    void writeRawAttribute(const std::string& name, const std::string& value);

    std::string m_text;
    std::vector<std::string> m_open;
    bool m_startTagOpen = false;
};

} // namespace engine
