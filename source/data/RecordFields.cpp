// The field listing of records.
#include "data/RecordFields.h"

#include "engine/LinearPath.h"
#include "engine/Params.h"

#include <cstdio>

namespace {

// Nine significant digits are enough to write any float so that reading the text back gives the
// same float: 0.1f is written as 0.100000001, not 0.1.
std::string number(float value) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return buffer;
}

} // namespace

// Quotes and backslashes get a backslash in front of them. Control bytes and DEL become \xNN.
// Every other byte, including those above 0x7f, is copied as it is. For example, a"b becomes
// "a\"b", and a tab becomes \x09.
std::string FieldWriter::quote(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Every line starts with the indentation of the groups open at that moment, so output nests by
// call order alone.
void FieldWriter::line(const std::string& text) {
    m_text += m_indent + text + "\n";
}

void FieldWriter::field(const char* name, const std::string& value) {
    line(std::string(name) + " = " + quote(value));
}

void FieldWriter::field(const char* name, int value) {
    line(std::string(name) + " = " + std::to_string(value));
}

void FieldWriter::field(const char* name, float value) {
    line(std::string(name) + " = " + number(value));
}

void FieldWriter::field(const char* name, bool value) {
    line(std::string(name) + " = " + (value ? "true" : "false"));
}

void FieldWriter::field(const char* name, const engine::Vector2<float>& value) {
    line(std::string(name) + " = " + number(value.x) + ", " + number(value.y));
}

void FieldWriter::field(const char* name, const engine::Vector2<int>& value) {
    line(std::string(name) + " = " + std::to_string(value.x) + ", " + std::to_string(value.y));
}

void FieldWriter::field(const char* name, const engine::Rect<float>& value) {
    line(std::string(name) + " = " + number(value.left) + ", " + number(value.top) + ", " + number(value.right) + ", " +
         number(value.bottom));
}

void FieldWriter::field(const char* name, const engine::Rect<int>& value) {
    line(std::string(name) + " = " + std::to_string(value.left) + ", " + std::to_string(value.top) + ", " +
         std::to_string(value.right) + ", " + std::to_string(value.bottom));
}

void FieldWriter::field(const char* name, const engine::RandomRange& value) {
    line(std::string(name) + " = " + number(value.min) + " to " + number(value.max));
}

void FieldWriter::field(const char* name, const engine::Color& value) {
    line(std::string(name) + " = " + number(value.r) + ", " + number(value.g) + ", " + number(value.b) + ", " +
         number(value.a));
}

// Only a LinearPath is written as "linear"; every other Path subtype is written as "spline". The
// position shown is node 0.
void FieldWriter::field(const char* name, engine::Path* path) {
    if (!path) {
        field(name, "none");
        return;
    }
    const char* const kind = dynamic_cast<engine::LinearPath*>(path) ? "linear" : "spline";
    const engine::Vector2<float> start = path->getNodePosition(0);
    field(name, std::string(kind) + ", " + std::to_string(path->getNodeCount()) + " nodes, from " + number(start.x) +
                    ", " + number(start.y));
}

// Each element is viewed as a string_view and then quoted, so one body serves every container
// overload. An empty container gives "name = []".
template <typename Container>
void FieldWriter::listField(const char* name, const Container& values) {
    std::string text = std::string(name) + " = [";
    bool first = true;
    for (const std::string_view value : values) {
        text += (first ? "" : ", ") + quote(std::string(value));
        first = false;
    }
    line(text + "]");
}

void FieldWriter::field(const char* name, const std::vector<std::string>& values) {
    listField(name, values);
}

void FieldWriter::field(const char* name, const std::list<std::string>& values) {
    listField(name, values);
}

void FieldWriter::field(const char* name, const std::set<std::string>& values) {
    listField(name, values);
}

void FieldWriter::field(const char* name, const SortedNames& values) {
    listField(name, values);
}

void FieldWriter::field(const char* name, const std::deque<std::string>& values) {
    listField(name, values);
}

// An empty name writes no header line but still indents, so the following fields sit one level
// deeper under the caller's own header.
void FieldWriter::beginGroup(const std::string& name) {
    if (!name.empty()) {
        line(name + ":");
    }
    m_indent += "  ";
}

// The size check keeps the indentation from underflowing when endGroup is called more often than
// beginGroup.
void FieldWriter::endGroup() {
    if (m_indent.size() >= 2) {
        m_indent.resize(m_indent.size() - 2);
    }
}

// The entries sit one level below a "name:" line. Each one goes through the field overload that
// matches its value's type, keyed by the Params key.
void FieldWriter::field(const char* name, const engine::Params& params) {
    beginGroup(name);
    for (const auto& [key, value] : params) {
        field(key.c_str(), value);
    }
    endGroup();
}
