// The recording document handlers.
#include "tests/support/RecordingDocHandler.h"

#include "engine/Params.h"

#include <cstdio>

namespace testsupport {

// Each byte is read as unsigned so bytes from 0x80 up escape rather than compare as negative; a
// UTF-8 "é" becomes \xC3\xA9, and a\tb becomes "a\tb" with the tab written as backslash-t.
std::string quoteXmlText(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\n':
            quoted += "\\n";
            break;
        case '\t':
            quoted += "\\t";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '"':
            quoted += "\\\"";
            break;
        default:
            if (byte < 0x20 || byte > 0x7e) {
                // "\xNN" plus its terminator needs five bytes, which fits in eight.
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02X", byte);
                quoted += escape;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}

// Attributes follow the Params iteration order, each as key="value". For example, img with src set
// to a.png gives <img src="a.png">, and no attributes give <img>.
std::string describeStart(const std::string& name, const engine::Params& attributes) {
    std::string text = "<" + name;
    for (const auto& [key, value] : attributes) {
        text += " " + key + "=" + quoteXmlText(value);
    }
    return text + ">";
}

// Events are appended in call order, so a test can compare the whole vector against the expected
// sequence.
void RecordingDocHandler::startElement(const std::string& name, const engine::Params& attributes) {
    events.push_back(describeStart(name, attributes));
}

void RecordingDocHandler::endElement(const std::string& name) {
    events.push_back("</" + name + ">");
}

void RecordingDocHandler::startDocument() {
    events.emplace_back("startDocument");
}

void RecordingDocHandler::endDocument() {
    events.emplace_back("endDocument");
}

void RecordingDocHandler::characters(const std::string& text) {
    events.push_back("text " + quoteXmlText(text));
}

// The element name comes from getTag(), the tag this sub-handler was bound to, rather than from an
// argument.
void RecordingSubDocHandler::begin(const engine::Params& attributes) {
    record("begin " + describeStart(getTag(), attributes));
}

void RecordingSubDocHandler::startElement(const std::string& name, const engine::Params& attributes) {
    record(describeStart(name, attributes));
}

void RecordingSubDocHandler::endElement(const std::string& name) {
    record("</" + name + ">");
}

void RecordingSubDocHandler::startDocument() {
    record("startDocument");
}

void RecordingSubDocHandler::endDocument() {
    record("endDocument");
}

// Every event goes through record, so the label prefix and the shared list hold for all of them.
void RecordingSubDocHandler::characters(const std::string& text) {
    record("text " + quoteXmlText(text));
}

} // namespace testsupport
