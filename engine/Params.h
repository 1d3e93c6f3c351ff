// engine::Params: the dictionary of named text values through which XML attributes and small sets of
// settings reach the code. Keys ignore case; typed getters read the text on each call.
#pragma once

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/RandomRange.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Anchor names in data ("upperleft", "center", ...) become these numbers; see Params::getAlignment.
using Alignment = int;

// Every key is lower-cased with engine::toLower before it is stored or looked up; values are kept
// as given. Each getter returns its default unchanged when the key is absent. Numbers are read in
// the C locale whatever the process locale: integers saturate at the int range, floats at
// +-FLT_MAX, and text such as "nan" or "inf" is not a number, so bad data never yields NaN or
// infinity. A value that the numeric getters cannot read whole (no number, other text after it, too
// few numbers for a colour) is a data warning (engine/DataWarning.h); what could be read stands.
// A copy is a new object whose reference count starts at 0.
//
// The entries are kept in one vector sorted by key: attribute lists are short, so a search of the
// vector is as quick as a tree's, and a record that copies its element's attributes pays one
// allocation for them instead of one per entry.
class Params : public Object {
public:
    using Entry = std::pair<std::string, std::string>;
    // Sorted by key, each key once.
    using Entries = std::vector<Entry>;

    // Stores value under key, replacing an earlier value; the XML parser calls it per attribute.
    void addAttribute(const std::string& key, const std::string& value);
    // The same, building the entry from one of spare when it has one, so that a parser filling
    // and clearing one Params per element reuses the texts' storage.
    void addAttribute(const std::string& key, const std::string& value, Entries& spare);
    // clear, keeping the entries in spare for addAttribute.
    void clearInto(Entries& spare);
    void set(const std::string& key, const std::string& value);
    // Stores "true" or "false".
    void setBool(const std::string& key, bool flag);
    bool has(std::string_view key) const;
    void clear();
    // Writes every entry into other, replacing other's values for equal keys and keeping the rest.
    void copyTo(Params& other) const;
    void lowerCaseValues();

    std::string getString(std::string_view key, const std::string& def) const;
    // Leading white space, an optional sign and the digits up to the first other character:
    // "12px" gives 12, text without digits gives 0.
    int getInt(std::string_view key, int def) const;
    // The same for a decimal number with optional fraction and exponent; no number gives 0.
    float getFloat(std::string_view key, float def) const;
    // True for exactly "true", false for exactly "false", the default for anything else.
    bool getBool(std::string_view key, bool def) const;
    // "(min, max)", where each end that cannot be read keeps the default's; otherwise one number
    // (the default's min when unreadable) that becomes both ends.
    RandomRange getRange(std::string_view key, const RandomRange& def) const;
    // "x, y" and "left, top, right, bottom": blanks around the commas are optional; reading stops
    // at the first component that fails, and every component not read keeps the default's.
    Vector2<float> getVector2f(std::string_view key, const Vector2<float>& def) const;
    Vector2<int> getVector2i(std::string_view key, const Vector2<int>& def) const;
    Rect<int> getRect(std::string_view key, const Rect<int>& def) const;
    // "r, g, b" or "r, g, b, a" as integers scaled by 1/255 and not clamped; with three numbers
    // alpha keeps the default's, with fewer than three the default is returned.
    Color getColor(std::string_view key, const Color& def) const;
    // The names upperleft 0, center 1, bottomcenter 2, topcenter 3, upperright 4, lowerleft 5 and
    // lowerright 6, in any letter case; any other text gives the default.
    Alignment getAlignment(std::string_view key, Alignment def) const;

    // The getters' reading of a value the caller holds already, as when it walks the entries; the key only
    // names the attribute in a data warning. Each reads as its getter does when the key is present.
    static int readInt(std::string_view key, const std::string& text);
    static float readFloat(std::string_view key, const std::string& text);
    static bool readBool(const std::string& text, bool def);
    static RandomRange readRange(std::string_view key, const std::string& text, const RandomRange& def);
    static Vector2<float> readVector2f(std::string_view key, const std::string& text, const Vector2<float>& def);
    static Vector2<int> readVector2i(std::string_view key, const std::string& text, const Vector2<int>& def);
    static Rect<int> readRect(std::string_view key, const std::string& text, const Rect<int>& def);
    static Color readColor(std::string_view key, const std::string& text, const Color& def);

    const Entries& entries() const { return m_entries; }
    Entries::const_iterator begin() const { return m_entries.begin(); }
    Entries::const_iterator end() const { return m_entries.end(); }

private:
    // The value stored under key, or null.
    const std::string* find(std::string_view key) const;

    Entries m_entries;
};

} // namespace engine
