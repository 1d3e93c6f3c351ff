// The lines of a record table (data/FieldTable.h): field, parsed, listed, custom and known. A record's
// .cpp includes it to write its table; everything else needs only the table itself.
#pragma once

#include "data/FieldTable.h"
#include "data/RecordFields.h"
#include "engine/Color.h"
#include "engine/RandomRange.h"
#include "engine/Rect.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"

#include <list>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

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
void writeMember(FieldWriter& out, const FieldSpec& spec, const void* record) {
    using Class = typename MemberOf<decltype(Member)>::Class;
    out.field(spec.name, static_cast<const Class*>(record)->*Member);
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
void formatMember(FieldWriter& out, const FieldSpec& spec, const void* record) {
    using Class = typename MemberOf<decltype(Member)>::Class;
    out.field(spec.name, Format(static_cast<const Class*>(record)->*Member));
}

template <auto Writer>
void writeCustom(FieldWriter& out, const FieldSpec&, const void* record) {
    using Class = typename WriterOf<decltype(Writer)>::Class;
    Writer(out, *static_cast<const Class*>(record));
}

template <typename Item>
const Item& itemOf(const Item& item) {
    return item;
}
template <typename Item>
const Item& itemOf(const engine::Ref<Item>& item) {
    return *item;
}

// Each item of the member in a group of its own, listed by its type's table: the group of a map's item is
// named after its quoted key, the group of a sequence's after spec.text.
template <auto Member>
void writeGroup(FieldWriter& out, const FieldSpec& spec, const void* record) {
    using Class = typename MemberOf<decltype(Member)>::Class;
    out.beginGroup(spec.name);
    for (const auto& item : static_cast<const Class*>(record)->*Member) {
        if constexpr (requires { item.second; }) {
            out.beginGroup(FieldWriter::quote(item.first));
            const auto& value = itemOf(item.second);
            std::decay_t<decltype(value)>::fields().write(out, value);
        } else {
            out.beginGroup(spec.text);
            const auto& value = itemOf(item);
            std::decay_t<decltype(value)>::fields().write(out, value);
        }
        out.endGroup();
    }
    out.endGroup();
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
constexpr FieldKind kindOf(const SortedNames*) {
    return FieldKind::SortedNames;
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

// A container of records with tables of their own (a sequence, or a map by name), listed item by item;
// itemName names each item's group in a sequence.
template <auto Member>
FieldSpec group(const char* name, const char* itemName = "") {
    FieldSpec spec;
    spec.name = name;
    spec.text = itemName;
    spec.kind = FieldKind::Listed;
    spec.write = &recordtable::writeGroup<Member>;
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

// Attributes read elsewhere, by the loader's own code or by the game from the kept dictionary: one name,
// or several separated by blanks.
inline FieldSpec known(const char* attribute) {
    FieldSpec spec;
    spec.attribute = attribute;
    return spec;
}

// The table of an element that carries no attributes.
const FieldTable& noAttributes();
