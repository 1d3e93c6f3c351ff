// FieldTable and RecordTable<T>: the description of a record's attributes (each line names the attribute's
// text, the member it fills, its default and its bounds), and what a record does with it: reset to its
// defaults, read an element, list its fields. The lines are made with data/RecordTable.h.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Params;
}

class FieldWriter;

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
    SortedNames,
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
    void (*write)(FieldWriter& out, const FieldSpec& spec, const void* record) = nullptr;
    void (*parse)(void* record, const std::string& text) = nullptr;
    const char* text = "";
    double value[4] = {0.0, 0.0, 0.0, 0.0};
    double lo = 0.0;
    double hi = 0.0;
    // The attribute whose value this field takes when its own attribute is absent.
    const char* followed = nullptr;
    // Texts: the data error raised when the text is empty once the element is read.
    const char* missing = nullptr;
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
    FieldSpec required(const char* error) const {
        FieldSpec out = *this;
        out.missing = error;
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
    // Whether the table knows every attribute of the element apart from alsoKnown: the cheap check before
    // the owner's name is put together for a warning.
    bool knowsAll(const engine::Params& attributes, std::string_view alsoKnown = {}) const;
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

    // The first entry of the index for the attribute, or the index's end when the table does not know it.
    Index::const_iterator lowerBound(std::string_view attribute) const;
    const FieldSpec* findField(std::string_view attribute) const;

    std::vector<FieldSpec> m_fields;
    Index m_index;
    // The few fields a read visits besides the element's attributes: those reset on every read, and those
    // checked after it (a followed attribute, a required text). A read then never walks the whole table.
    std::vector<const FieldSpec*> m_ownFields;
    std::vector<const FieldSpec*> m_checkedFields;
    // Every attribute of an element is looked up here, so the look-up is one hash and one comparison rather
    // than a binary search: an open-addressed table, at most half full, of 1 + the position of each
    // attribute's first entry in the index (0: empty).
    std::vector<std::uint16_t> m_slots;
};

template <typename T>
class RecordTable : public FieldTable {
public:
    using FieldTable::FieldTable;

    // Every field of the table to its default.
    void reset(T& record) const { resetAt(&record); }
    // A new record's fields to their defaults, for its constructor: a copy of the first record of the type,
    // which was reset field by field. Thousands of records are made per data set, and a copy costs a
    // fraction of a reset.
    void initialise(T& record) const {
        if (tMakingDefaults) {
            resetAt(&record);
            return;
        }
        static const T defaults = makeDefaults();
        record = defaults;
    }
    // Every attribute of the element that the table reads; a field whose attribute is absent keeps its
    // value (its default, or what a base gave it), unless it is not inherited.
    void read(T& record, const engine::Params& attributes, const RecordOwner& owner) const {
        readAt(&record, attributes, owner);
    }
    // Every field in table order: the record dump.
    void write(FieldWriter& out, const T& record) const { writeAt(out, &record); }

private:
    // Set while the thread makes the record the others are copied from, whose constructor resets it.
    static inline thread_local bool tMakingDefaults = false;

    static T makeDefaults() {
        struct Making {
            Making() { tMakingDefaults = true; }
            ~Making() { tMakingDefaults = false; }
        } const making;
        return T();
    }
};

// The table of an element that carries no attributes.
const FieldTable& noAttributes();
