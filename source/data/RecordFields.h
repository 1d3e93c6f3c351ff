// IRecordFields and FieldWriter: how a record lists its fields, so that a content author can see
// field by field what the game read (datadump --records) and tests can compare whole records.
#pragma once

#include "data/SortedNames.h"
#include "engine/Color.h"
#include "engine/Path.h"
#include "engine/RandomRange.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"

#include <deque>

namespace engine {
class Params;
}
#include <list>
#include <set>
#include <string>
#include <vector>

// One line per field, "name = value", indented by two blanks per open group. Texts are quoted with
// backslash escapes so that kept blanks and empty texts show; floats keep their precision ("%.9g").
class FieldWriter {
public:
    void field(const char* name, const std::string& value);
    void field(const char* name, const char* value) { field(name, std::string(value)); }
    void field(const char* name, int value);
    void field(const char* name, float value);
    void field(const char* name, bool value);
    void field(const char* name, const engine::Vector2<float>& value);
    void field(const char* name, const engine::Vector2<int>& value);
    void field(const char* name, const engine::Rect<float>& value);
    void field(const char* name, const engine::Rect<int>& value);
    // "min to max".
    void field(const char* name, const engine::RandomRange& value);
    void field(const char* name, const engine::Color& value);
    // "linear" or "spline", the node count and the first node; "none" for null.
    void field(const char* name, engine::Path* path);
    void field(const char* name, const std::vector<std::string>& values);
    void field(const char* name, const std::list<std::string>& values);
    void field(const char* name, const std::set<std::string>& values);
    void field(const char* name, const SortedNames& values);
    void field(const char* name, const std::deque<std::string>& values);
    // A group of one "key = value" line per entry.
    void field(const char* name, const engine::Params& params);

    // A sub-record or a container: a "name:" line (none for an empty name), then the fields written
    // until endGroup, indented.
    void beginGroup(const std::string& name);
    void endGroup();
    // A line of its own at the current indentation.
    void line(const std::string& text);

    const std::string& text() const { return m_text; }
    static std::string quote(const std::string& text);

private:
    template <typename Container>
    void listField(const char* name, const Container& values);

    std::string m_text;
    std::string m_indent;
};

// Every record that the content definitions fill implements it; writeFields lists the fields in
// declaration order.
class IRecordFields {
public:
    virtual void writeFields(FieldWriter& out) const = 0;

protected:
    IRecordFields() = default;
    IRecordFields(const IRecordFields&) = default;
    IRecordFields& operator=(const IRecordFields&) = default;
    ~IRecordFields() = default;
};
