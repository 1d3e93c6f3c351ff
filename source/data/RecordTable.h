// RecordTable: the one description of a record's attributes. Each line names the attribute's text, the
// member it fills (also the field's name in the record dump), its default and its bounds; reading an
// element, resetting a record to its defaults, the record dump and the unknown-attribute check all use it.
#pragma once

#include "data/RecordFields.h"
#include "engine/Color.h"
#include "engine/RandomRange.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"

#include <cstdint>
#include <initializer_list>
#include <list>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Params;
}

// Who is being read, for the text of a data error: "<kind> <item><part>", put together only when an
// error is raised.
struct RecordOwner {
    const char* kind;
    const std::string* item = nullptr;
    const char* part = nullptr;

    std::string describe() const;
};

enum class FieldKind : std::uint8_t {
    Text,
    Int,
    Float,
    Bool,
    Range,
    Vector2f,
    Vector2i,
    RectI,
    Color,
    NameSet,
    NameVector,
    NameList,
    // A value of its own kind, read from the attribute's text by a function of its record.
    Parsed,
    // A member the dump lists but no attribute fills (children's records, derived values).
    Listed,
    // An attribute that is read elsewhere: by the loader's own code, or by the game from the kept
    // attribute dictionary.
    Known,
};

// One line of a table. Made with field, listed, custom or known below, and refined with the chained
// setters.
struct FieldSpec {
    const char* attribute = nullptr;
    const char* name = nullptr;
    void* (*at)(void* record) = nullptr;
    void (*write)(FieldWriter& out, const char* name, const void* record) = nullptr;
    void (*parse)(void* record, const std::string& text) = nullptr;
    const char* text = "";
    double value[4] = {0.0, 0.0, 0.0, 0.0};
    double lo = 0.0;
    double hi = 0.0;
    // The attribute whose value this field takes when its own attribute is absent.
    const char* followed = nullptr;
    FieldKind kind = FieldKind::Known;
    bool bounded = false;
    // Reset and listed by the table, read by the loader's own code.
    bool byCode = false;
    // Not inherited: an element without the attribute takes the default even when it copied a base.
    bool own = false;
    // Texts and list items are lower-cased.
    bool lower = false;
    // Lists: an element with the attribute replaces the list; without this the items are added.
    bool replace = false;
    // Lists: items keep their letter case.
    bool keepCase = false;
    // Ranges: listed as "min, max" rather than "min to max".
    bool pair = false;

    // A value outside lo..hi is a data error naming the record.
    FieldSpec bounds(double low, double high) const {
        FieldSpec out = *this;
        out.bounded = true;
        out.lo = low;
        out.hi = high;
        return out;
    }
    FieldSpec readByCode() const {
        FieldSpec out = *this;
        out.byCode = true;
        return out;
    }
    FieldSpec notInherited() const {
        FieldSpec out = *this;
        out.own = true;
        return out;
    }
    FieldSpec lowerCase() const {
        FieldSpec out = *this;
        out.lower = true;
        return out;
    }
    FieldSpec replaces() const {
        FieldSpec out = *this;
        out.replace = true;
        return out;
    }
    FieldSpec asWritten() const {
        FieldSpec out = *this;
        out.keepCase = true;
        return out;
    }
    FieldSpec listedAsPair() const {
        FieldSpec out = *this;
        out.pair = true;
        return out;
    }
    FieldSpec follows(const char* attribute) const {
        FieldSpec out = *this;
        out.followed = attribute;
        return out;
    }
};

// The untyped table; RecordTable<T> below is the typed face the records use.
class FieldTable {
public:
    // No attributes.
    FieldTable() = default;
    FieldTable(std::initializer_list<FieldSpec> fields);
    // The lines of whole that read the named attributes: what one of several elements filling the same
    // record reads.
    FieldTable(const FieldTable& whole, std::initializer_list<const char*> attributes);
    // Every attribute the parts know, as known names: an element that several readers share.
    FieldTable(std::initializer_list<const FieldTable*> parts);
    FieldTable(const FieldTable&) = delete;
    FieldTable& operator=(const FieldTable&) = delete;

    // Whether an element read with this table may carry the attribute (lower case).
    bool knows(std::string_view attribute) const;
    // The data warning "UNKNOWN ATTRIBUTE ..." for every attribute of the element that the table does not
    // know, apart from alsoKnown, naming the element and its owner (the warning adds the file and the line).
    void warnUnknown(const engine::Params& attributes, const std::string& element, const std::string& owner,
                     std::string_view alsoKnown = {}) const;
    // Every attribute the table knows, sorted.
    std::vector<std::string> knownAttributes() const;

protected:
    void resetAt(void* record) const;
    void readAt(void* record, const engine::Params& attributes, const RecordOwner& owner) const;
    void writeAt(FieldWriter& out, const void* record) const;

private:
    void buildIndex();

    // Every known attribute with the field it fills (null for a known name), sorted by attribute.
    using Index = std::vector<std::pair<std::string_view, const FieldSpec*>>;

    Index::const_iterator lowerBound(std::string_view attribute) const;
    const FieldSpec* findField(std::string_view attribute) const;

    std::vector<FieldSpec> m_fields;
    Index m_index;
};

template <typename T>
class RecordTable : public FieldTable {
public:
    using FieldTable::FieldTable;

    // Every field of the table to its default.
    void reset(T& record) const { resetAt(&record); }
    // Every attribute of the element that the table reads; a field whose attribute is absent keeps its
    // value (its default, or what a base gave it), unless it is not inherited.
    void read(T& record, const engine::Params& attributes, const RecordOwner& owner) const {
        readAt(&record, attributes, owner);
    }
    // Every field in table order: the record dump.
    void write(FieldWriter& out, const T& record) const { writeAt(out, &record); }
};

// How the lines are made.
namespace recordtable {

template <typename>
struct MemberOf;
template <typename C, typename V>
struct MemberOf<V C::*> {
    using Class = C;
    using Value = V;
};

template <auto Member>
void* memberAt(void* record) {
    using Class = typename MemberOf<decltype(Member)>::Class;
    return &(static_cast<Class*>(record)->*Member);
}

template <auto Member>
void writeMember(FieldWriter& out, const char* name, const void* record) {
    using Class = typename MemberOf<decltype(Member)>::Class;
    out.field(name, static_cast<const Class*>(record)->*Member);
}

template <typename>
struct WriterOf;
template <typename C>
struct WriterOf<void (*)(FieldWriter&, const C&)> {
    using Class = C;
};

template <auto Member, auto Parse>
void parseMember(void* record, const std::string& text) {
    using Class = typename MemberOf<decltype(Member)>::Class;
    static_cast<Class*>(record)->*Member = Parse(text);
}

template <auto Member, auto Format>
void formatMember(FieldWriter& out, const char* name, const void* record) {
    using Class = typename MemberOf<decltype(Member)>::Class;
    out.field(name, Format(static_cast<const Class*>(record)->*Member));
}

template <auto Writer>
void writeCustom(FieldWriter& out, const char*, const void* record) {
    using Class = typename WriterOf<decltype(Writer)>::Class;
    Writer(out, *static_cast<const Class*>(record));
}

constexpr FieldKind kindOf(const std::string*) {
    return FieldKind::Text;
}
constexpr FieldKind kindOf(const int*) {
    return FieldKind::Int;
}
constexpr FieldKind kindOf(const float*) {
    return FieldKind::Float;
}
constexpr FieldKind kindOf(const bool*) {
    return FieldKind::Bool;
}
constexpr FieldKind kindOf(const engine::RandomRange*) {
    return FieldKind::Range;
}
constexpr FieldKind kindOf(const engine::Vector2<float>*) {
    return FieldKind::Vector2f;
}
constexpr FieldKind kindOf(const engine::Vector2<int>*) {
    return FieldKind::Vector2i;
}
constexpr FieldKind kindOf(const engine::Rect<int>*) {
    return FieldKind::RectI;
}
constexpr FieldKind kindOf(const engine::Color*) {
    return FieldKind::Color;
}
constexpr FieldKind kindOf(const std::set<std::string>*) {
    return FieldKind::NameSet;
}
constexpr FieldKind kindOf(const std::vector<std::string>*) {
    return FieldKind::NameVector;
}
constexpr FieldKind kindOf(const std::list<std::string>*) {
    return FieldKind::NameList;
}

inline void storeDefault(FieldSpec& spec) {
    (void)spec;
}
inline void storeDefault(FieldSpec& spec, const char* text) {
    spec.text = text;
}
template <typename... Numbers>
void storeDefault(FieldSpec& spec, Numbers... numbers) {
    static_assert(sizeof...(Numbers) <= 4);
    int i = 0;
    ((spec.value[i++] = static_cast<double>(numbers)), ...);
}

} // namespace recordtable

// An attribute and the member it fills, with its default: a text, a number, a flag, or the numbers of a
// range, vector, rectangle or colour (a colour's channels are 0 to 1). No default: empty, 0, false.
template <auto Member, typename... Default>
FieldSpec field(const char* attribute, const char* name, Default... def) {
    using Value = typename recordtable::MemberOf<decltype(Member)>::Value;
    FieldSpec spec;
    spec.attribute = attribute;
    spec.name = name;
    spec.kind = recordtable::kindOf(static_cast<const Value*>(nullptr));
    spec.at = &recordtable::memberAt<Member>;
    recordtable::storeDefault(spec, def...);
    return spec;
}

// An attribute whose text parse turns into the member's value, and format back into text for the dump; the
// default is a text too.
template <auto Member, auto Parse, auto Format>
FieldSpec parsed(const char* attribute, const char* name, const char* def = "") {
    FieldSpec spec;
    spec.attribute = attribute;
    spec.name = name;
    spec.kind = FieldKind::Parsed;
    spec.text = def;
    spec.parse = &recordtable::parseMember<Member, Parse>;
    spec.write = &recordtable::formatMember<Member, Format>;
    return spec;
}

// A member that the dump lists and no attribute fills.
template <auto Member>
FieldSpec listed(const char* name) {
    FieldSpec spec;
    spec.name = name;
    spec.kind = FieldKind::Listed;
    spec.write = &recordtable::writeMember<Member>;
    return spec;
}

// A part of the dump written by writer(FieldWriter&, const Record&): lists and nested items.
template <auto Writer>
FieldSpec custom() {
    FieldSpec spec;
    spec.kind = FieldKind::Listed;
    spec.write = &recordtable::writeCustom<Writer>;
    return spec;
}

// An attribute read elsewhere: by the loader's own code, or by the game from the kept dictionary.
inline FieldSpec known(const char* attribute) {
    FieldSpec spec;
    spec.attribute = attribute;
    return spec;
}

// The table of an element that carries no attributes.
const FieldTable& noAttributes();
