// Document handlers that record every event as a line of text, for tests and fuzz targets of the
// XML parser and the master document handler.
#pragma once

#include "engine/AbstractDocHandler.h"
#include "engine/SubDocHandler.h"

#include <string>
#include <vector>

namespace testsupport {

// The text of one event: "startDocument", "<name key=\"value\" ...>" (attributes in the
// dictionary's order), "text \"...\"", "</name>", "endDocument". Names, values and text are
// quoted C-style: \n, \t, \r, \\, \" and \xNN for every other byte outside 0x20 to 0x7E.
std::string quoteXmlText(const std::string& text);
std::string describeStart(const std::string& name, const engine::Params& attributes);

class RecordingDocHandler : public engine::AbstractDocHandler {
public:
    void startElement(const std::string& name, const engine::Params& attributes) override;
    void endElement(const std::string& name) override;
    void startDocument() override;
    void endDocument() override;
    void characters(const std::string& text) override;

    std::vector<std::string> events;
};

// A sub-handler that writes its events, prefixed with its label, to a shared list; its begin
// is recorded as "label: begin <tag ...>".
class RecordingSubDocHandler : public engine::SubDocHandler {
public:
    RecordingSubDocHandler(std::string label, std::vector<std::string>* events)
        : m_label(std::move(label)), m_events(events) {}

    void begin(const engine::Params& attributes) override;
    void startElement(const std::string& name, const engine::Params& attributes) override;
    void endElement(const std::string& name) override;
    void startDocument() override;
    void endDocument() override;
    void characters(const std::string& text) override;

protected:
    void record(const std::string& event) { m_events->push_back(m_label + ": " + event); }

private:
    std::string m_label;
    std::vector<std::string>* m_events;
};

} // namespace testsupport
