// Reading, resetting and listing records through their tables, and the unknown-attribute check.
#include "data/RecordTable.h"

#include "data/ElementReaders.h"
#include "engine/DataWarning.h"
#include "engine/ErrorReport.h"
#include "engine/Params.h"
#include "engine/Text.h"

#include <algorithm>
#include <cstdint>

namespace {

// field.at gives the member's address inside the record. The cast is right only when T matches
// field.kind, which the switches below choose.
template <typename T>
T& member(const FieldSpec& field, void* record) {
    return *static_cast<T*>(field.at(record));
}

// at takes a non-const pointer, so const is cast away here; the result is only ever read.
template <typename T>
const T& member(const FieldSpec& field, const void* record) {
    return *static_cast<const T*>(field.at(const_cast<void*>(record)));
}

// Defaults are stored as doubles in field.value and narrowed to the member's type when a record is
// reset.
float floatValue(const FieldSpec& field, int i) {
    return static_cast<float>(field.value[i]);
}

int intValue(const FieldSpec& field, int i) {
    return static_cast<int>(field.value[i]);
}

template <typename Container>
void resetList(const FieldSpec& field, Container& list) {
    list.clear();
    splitList(!field.keepCase, list, field.text);
}

// If replace is not set, the read names are added to whatever the list already holds: the default
// from the reset, or earlier names.
template <typename Container>
void readList(const FieldSpec& field, Container& list, const std::string& value) {
    // The text readListAttribute reads an absent list with stands for "absent" wherever it is written.
    if (value == kListAttributeSentinel) {
        return;
    }
    if (field.replace) {
        list.clear();
    }
    splitList(!field.keepCase, list, value);
}

// The number as the file writes it: one beyond its type's range reads as the type's end, which the file never said.
std::string written(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The check runs only for bounded fields, after the value is stored. With lo 0 and hi 10, "11"
// raises "<owner>: <attribute> 11 IS OUTSIDE 0..10".
void checkInt(const FieldSpec& field, int value, const std::string& text, const RecordOwner& owner) {
    if (field.bounded && (value < field.lo || value > field.hi)) {
        raiseDataError("%s: %s %s IS OUTSIDE %d..%d", owner.describe().c_str(), field.attribute, written(text).c_str(),
                       static_cast<int>(field.lo), static_cast<int>(field.hi));
    }
}

// The negated test also rejects NaN, which fails both comparisons.
void checkFloat(const FieldSpec& field, float value, const std::string& text, const RecordOwner& owner) {
    if (field.bounded && !(value >= field.lo && value <= field.hi)) {
        raiseDataError("%s: %s %s IS OUTSIDE %g..%g", owner.describe().c_str(), field.attribute, written(text).c_str(),
                       field.lo, field.hi);
    }
}

// Sets the member back to the default held in the spec. A Parsed field re-parses its default text.
// Listed and Known lines fill no member, so they are left alone.
void resetField(const FieldSpec& field, void* record) {
    switch (field.kind) {
    case FieldKind::Text:
        member<std::string>(field, record) = field.text;
        break;
    case FieldKind::Int:
        member<int>(field, record) = intValue(field, 0);
        break;
    case FieldKind::Float:
        member<float>(field, record) = floatValue(field, 0);
        break;
    case FieldKind::Bool:
        member<bool>(field, record) = field.value[0] != 0.0;
        break;
    case FieldKind::Range:
        member<engine::RandomRange>(field, record) = {floatValue(field, 0), floatValue(field, 1)};
        break;
    case FieldKind::Vector2f:
        member<engine::Vector2<float>>(field, record) = {floatValue(field, 0), floatValue(field, 1)};
        break;
    case FieldKind::Vector2i:
        member<engine::Vector2<int>>(field, record) = {intValue(field, 0), intValue(field, 1)};
        break;
    case FieldKind::RectI:
        member<engine::Rect<int>>(field, record) = {intValue(field, 0), intValue(field, 1), intValue(field, 2),
                                                    intValue(field, 3)};
        break;
    case FieldKind::Color:
        member<engine::Color>(field, record) = {floatValue(field, 0), floatValue(field, 1), floatValue(field, 2),
                                                floatValue(field, 3)};
        break;
    case FieldKind::NameSet:
        resetList(field, member<std::set<std::string>>(field, record));
        break;
    case FieldKind::SortedNames:
        resetList(field, member<SortedNames>(field, record));
        break;
    case FieldKind::NameVector:
        resetList(field, member<std::vector<std::string>>(field, record));
        break;
    case FieldKind::NameList:
        resetList(field, member<std::list<std::string>>(field, record));
        break;
    case FieldKind::Parsed:
        field.parse(record, field.text);
        break;
    case FieldKind::Listed:
    case FieldKind::Known:
        break;
    }
}

// Several readers receive the member's current value, which is its default right after readAt's
// reset. Int and Float are range-checked against the text as the file wrote it.
void readField(const FieldSpec& field, void* record, const std::string& value, const RecordOwner& owner) {
    const char* const key = field.attribute;
    switch (field.kind) {
    case FieldKind::Text: {
        std::string& text = member<std::string>(field, record);
        text = value;
        if (field.lower) {
            engine::toLower(text);
        }
        break;
    }
    case FieldKind::Int: {
        int& number = member<int>(field, record);
        number = engine::Params::readInt(key, value);
        checkInt(field, number, value, owner);
        break;
    }
    case FieldKind::Float: {
        float& number = member<float>(field, record);
        number = engine::Params::readFloat(key, value);
        checkFloat(field, number, value, owner);
        break;
    }
    case FieldKind::Bool: {
        bool& flag = member<bool>(field, record);
        flag = engine::Params::readBool(value, flag);
        break;
    }
    case FieldKind::Range: {
        engine::RandomRange& range = member<engine::RandomRange>(field, record);
        range = engine::Params::readRange(key, value, range);
        break;
    }
    case FieldKind::Vector2f: {
        engine::Vector2<float>& vector = member<engine::Vector2<float>>(field, record);
        vector = engine::Params::readVector2f(key, value, vector);
        break;
    }
    case FieldKind::Vector2i: {
        engine::Vector2<int>& vector = member<engine::Vector2<int>>(field, record);
        vector = engine::Params::readVector2i(key, value, vector);
        break;
    }
    case FieldKind::RectI: {
        engine::Rect<int>& rect = member<engine::Rect<int>>(field, record);
        rect = engine::Params::readRect(key, value, rect);
        break;
    }
    case FieldKind::Color: {
        engine::Color& color = member<engine::Color>(field, record);
        color = engine::Params::readColor(key, value, color);
        break;
    }
    case FieldKind::NameSet:
        readList(field, member<std::set<std::string>>(field, record), value);
        break;
    case FieldKind::SortedNames:
        readList(field, member<SortedNames>(field, record), value);
        break;
    case FieldKind::NameVector:
        readList(field, member<std::vector<std::string>>(field, record), value);
        break;
    case FieldKind::NameList:
        readList(field, member<std::list<std::string>>(field, record), value);
        break;
    case FieldKind::Parsed:
        field.parse(record, value);
        break;
    case FieldKind::Listed:
    case FieldKind::Known:
        break;
    }
}

// The source member is read through the const overload, so only the target is written.
template <typename T>
void copyMember(const FieldSpec& to, const FieldSpec& from, void* record) {
    member<T>(to, record) = member<T>(from, static_cast<const void*>(record));
}

// A field that follows another takes the other's value; both are of one kind.
void copyField(const FieldSpec& to, const FieldSpec& from, void* record) {
    switch (to.kind) {
    case FieldKind::Text:
        copyMember<std::string>(to, from, record);
        break;
    case FieldKind::Int:
        copyMember<int>(to, from, record);
        break;
    case FieldKind::Float:
        copyMember<float>(to, from, record);
        break;
    case FieldKind::Bool:
        copyMember<bool>(to, from, record);
        break;
    case FieldKind::Range:
        copyMember<engine::RandomRange>(to, from, record);
        break;
    case FieldKind::Vector2f:
        copyMember<engine::Vector2<float>>(to, from, record);
        break;
    default:
        break;
    }
}

// The dump uses field.name, not the attribute. A Range with pair set is written as a vector "min,
// max" instead of "min to max". Parsed and Listed lines go through their own write function, and
// Known lines write nothing.
void writeField(FieldWriter& out, const FieldSpec& field, const void* record) {
    const char* const name = field.name;
    switch (field.kind) {
    case FieldKind::Text:
        out.field(name, member<std::string>(field, record));
        break;
    case FieldKind::Int:
        out.field(name, member<int>(field, record));
        break;
    case FieldKind::Float:
        out.field(name, member<float>(field, record));
        break;
    case FieldKind::Bool:
        out.field(name, member<bool>(field, record));
        break;
    case FieldKind::Range: {
        const engine::RandomRange& range = member<engine::RandomRange>(field, record);
        if (field.pair) {
            out.field(name, engine::Vector2<float>(range.min, range.max));
        } else {
            out.field(name, range);
        }
        break;
    }
    case FieldKind::Vector2f:
        out.field(name, member<engine::Vector2<float>>(field, record));
        break;
    case FieldKind::Vector2i:
        out.field(name, member<engine::Vector2<int>>(field, record));
        break;
    case FieldKind::RectI:
        out.field(name, member<engine::Rect<int>>(field, record));
        break;
    case FieldKind::Color:
        out.field(name, member<engine::Color>(field, record));
        break;
    case FieldKind::NameSet:
        out.field(name, member<std::set<std::string>>(field, record));
        break;
    case FieldKind::SortedNames:
        out.field(name, member<SortedNames>(field, record));
        break;
    case FieldKind::NameVector:
        out.field(name, member<std::vector<std::string>>(field, record));
        break;
    case FieldKind::NameList:
        out.field(name, member<std::list<std::string>>(field, record));
        break;
    case FieldKind::Parsed:
    case FieldKind::Listed:
        field.write(out, field, record);
        break;
    case FieldKind::Known:
        break;
    }
}

// FNV-1a: attribute names are short, and this is quicker on them than the library's hash.
size_t attributeHash(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    // Slots are picked by masking the low bits, so the high bits are folded down to take part.
    return static_cast<size_t>(hash ^ (hash >> 29));
}

// Listed and Known lines have no member that an attribute fills. Their index entries carry no
// field.
bool isField(const FieldSpec& field) {
    return field.kind != FieldKind::Listed && field.kind != FieldKind::Known;
}

} // namespace

// A function-local static, built on first use. Its index is empty, so knows returns false for
// every attribute.
const FieldTable& noAttributes() {
    static const FieldTable table{};
    return table;
}

// The part is appended with no separator, so it carries its own leading blank. For example, kind
// "chapter", item "intro" and part " board 2" give "chapter intro board 2". A null kind starts the
// text empty.
std::string RecordOwner::describe() const {
    std::string text = kind ? kind : "";
    if (item) {
        text.append(" ").append(*item);
    }
    if (part) {
        text.append(part);
    }
    return text;
}

FieldTable::FieldTable(std::initializer_list<FieldSpec> fields) : m_fields(fields) {
    buildIndex();
}

// The subset keeps the order of whole, not the order of the list. Lines without an attribute, such
// as listed and group lines, are dropped.
FieldTable::FieldTable(const FieldTable& whole, std::initializer_list<const char*> attributes) {
    for (const FieldSpec& field : whole.m_fields) {
        for (const char* attribute : attributes) {
            if (field.attribute && std::string_view(field.attribute) == attribute) {
                m_fields.push_back(field);
            }
        }
    }
    buildIndex();
}

// Every attribute of the parts becomes a known line, so this table accepts them all but reads and
// writes none of them.
FieldTable::FieldTable(std::initializer_list<const FieldTable*> parts) {
    for (const FieldTable* part : parts) {
        for (const FieldSpec& field : part->m_fields) {
            if (field.attribute) {
                m_fields.push_back(known(field.attribute));
            }
        }
    }
    buildIndex();
}

// m_ownFields, m_checkedFields and the index hold pointers into m_fields. For that reason each
// constructor calls this last, and m_fields must not change afterwards.
void FieldTable::buildIndex() {
    m_index.reserve(m_fields.size());
    for (const FieldSpec& field : m_fields) {
        if (field.own) {
            m_ownFields.push_back(&field);
        }
        // These are followers that code does not fill, and texts that must not stay empty.
        // readAt's final pass checks them.
        if ((field.followed && !field.byCode) || (field.missing && field.kind == FieldKind::Text)) {
            m_checkedFields.push_back(&field);
        }
        if (!field.attribute) {
            continue;
        }
        if (isField(field)) {
            m_index.emplace_back(field.attribute, &field);
            continue;
        }
        // A known line may name several attributes, separated by blanks.
        std::string_view names(field.attribute);
        // Runs of blanks are skipped. For example, "a  b" indexes "a" and "b" and nothing empty
        // between them.
        while (!names.empty()) {
            const size_t end = std::min(names.find(' '), names.size());
            if (end > 0) {
                m_index.emplace_back(names.substr(0, end), nullptr);
            }
            names.remove_prefix(std::min(end + 1, names.size()));
        }
    }
    // Stable, so several lines for one attribute keep table order and readAt fills them in
    // declaration order.
    std::stable_sort(m_index.begin(), m_index.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (m_index.empty()) {
        return;
    }
    // The size is a power of two, at least 8 and at least twice the number of entries, so the
    // table is at most half full and a probe always reaches an empty slot. With 5 entries, 10
    // rounds up to 16.
    size_t size = 8;
    while (size < 2 * m_index.size()) {
        size *= 2;
    }
    m_slots.assign(size, 0);
    for (size_t i = 0; i < m_index.size(); ++i) {
        // Only the first entry of a run of equal attributes gets a slot. The lookup then walks
        // forward through the sorted index.
        if (i > 0 && m_index[i].first == m_index[i - 1].first) {
            continue;
        }
        size_t slot = attributeHash(m_index[i].first) & (size - 1);
        while (m_slots[slot] != 0) {
            slot = (slot + 1) & (size - 1);
        }
        // 0 marks an empty slot, so index i is stored as i+1.
        m_slots[slot] = static_cast<std::uint16_t>(i + 1);
    }
}

// Linear probing until an empty slot. It returns the first index entry for the attribute, or end.
FieldTable::Index::const_iterator FieldTable::lowerBound(std::string_view attribute) const {
    if (m_slots.empty()) {
        return m_index.end();
    }
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = attributeHash(attribute) & mask; m_slots[slot] != 0; slot = (slot + 1) & mask) {
        const auto at = m_index.begin() + (m_slots[slot] - 1);
        if (at->first == attribute) {
            return at;
        }
    }
    return m_index.end();
}

// Null for unknown attributes and for known lines. For an attribute with several fields, it is the
// first one.
const FieldSpec* FieldTable::findField(std::string_view attribute) const {
    const auto at = lowerBound(attribute);
    return at != m_index.end() && at->first == attribute ? at->second : nullptr;
}

// True for known lines too, since they have index entries.
bool FieldTable::knows(std::string_view attribute) const {
    const auto at = lowerBound(attribute);
    return at != m_index.end() && at->first == attribute;
}

bool FieldTable::knowsAll(const engine::Params& attributes, std::string_view alsoKnown) const {
    for (const auto& [key, value] : attributes) {
        if (key != alsoKnown && !knows(key)) {
            return false;
        }
    }
    return true;
}

// Warns once per unknown key and keeps going; nothing else is changed.
void FieldTable::warnUnknown(const engine::Params& attributes, const std::string& element, const std::string& owner,
                             std::string_view alsoKnown) const {
    for (const auto& [key, value] : attributes) {
        if (key != alsoKnown && !knows(key)) {
            dataWarningf("UNKNOWN ATTRIBUTE \"%s\" IN <%s> OF %s", key.c_str(), element.c_str(), owner.c_str());
        }
    }
}

// The index is sorted, so skipping a name equal to the previous one removes every duplicate.
std::vector<std::string> FieldTable::knownAttributes() const {
    std::vector<std::string> names;
    for (const auto& [attribute, field] : m_index) {
        if (names.empty() || names.back() != attribute) {
            names.emplace_back(attribute);
        }
    }
    return names;
}

// Resets every line, whereas readAt resets only the own lines.
void FieldTable::resetAt(void* record) const {
    for (const FieldSpec& field : m_fields) {
        resetField(field, record);
    }
}

// The order matters. Own fields are reset, then the element's attributes are read, then followers
// and required texts are handled. A follower therefore copies its source's value after that source
// has been read from the element.
void FieldTable::readAt(void* record, const engine::Params& attributes, const RecordOwner& owner) const {
    for (const FieldSpec* field : m_ownFields) {
        resetField(*field, record);
    }
    // The element's few attributes are looked up in the table, rather than every attribute of the table in
    // the element: a missing attribute costs nothing.
    for (const auto& [key, value] : attributes) {
        // A null entry is a known line, and byCode fields are filled by the loader's code; both
        // are skipped. Every field sharing the key is filled.
        for (auto at = lowerBound(key); at != m_index.end() && at->first == key; ++at) {
            if (at->second && !at->second->byCode) {
                readField(*at->second, record, value, owner);
            }
        }
    }
    for (const FieldSpec* field : m_checkedFields) {
        // A follower copies only when the element does not set it itself. If its source is not a
        // field of this table, the follower keeps its reset value.
        if (field->followed && !field->byCode && !attributes.has(field->attribute)) {
            if (const FieldSpec* const from = findField(field->followed)) {
                copyField(*field, *from, record);
            }
        }
        // Checked after the reading and copying, so a text filled by its source counts as set.
        if (field->missing && field->kind == FieldKind::Text && member<std::string>(*field, record).empty()) {
            raiseDataError("%s", field->missing);
        }
    }
}

// Lines with neither a name nor the Listed kind, such as known lines, add nothing to the dump.
void FieldTable::writeAt(FieldWriter& out, const void* record) const {
    for (const FieldSpec& field : m_fields) {
        if (field.name || field.kind == FieldKind::Listed) {
            writeField(out, field, record);
        }
    }
}
