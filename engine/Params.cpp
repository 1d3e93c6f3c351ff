// The attribute dictionary, and the C-locale number reading behind its typed getters.
#include "engine/Params.h"

#include "engine/DataWarning.h"
#include "engine/Text.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace engine {

namespace {

// Reads numbers the way the C library's conversions do (white space, sign, digits up to the first
// other character), but without their undefined behaviour on overflow and without the locale.
// A read that fails leaves its target unchanged.
class NumberScanner {
public:
    explicit NumberScanner(std::string_view text) : m_pos(text.data()), m_end(text.data() + text.size()) {}

    void skipSpace() {
        while (m_pos != m_end && isCSpace(*m_pos)) {
            ++m_pos;
        }
    }

    // Whether nothing but white space is left after what was read.
    bool atEnd() {
        skipSpace();
        return m_pos == m_end;
    }

    bool skipChar(char c) {
        if (m_pos == m_end || *m_pos != c) {
            return false;
        }
        ++m_pos;
        return true;
    }

    bool read(int& value) {
        skipSpace();
        const char* p = m_pos;
        const bool negative = p != m_end && *p == '-';
        if (p != m_end && (*p == '-' || *p == '+')) {
            ++p;
        }
        if (p == m_end || !isDigit(*p)) {
            return false;
        }
        // Every digit is consumed even past the int range, so that a comma after a huge number
        // still matches; the magnitude stops growing once it is beyond saturation.
        constexpr int64_t kLimit = int64_t{INT_MAX} + 1;
        int64_t magnitude = 0;
        for (; p != m_end && isDigit(*p); ++p) {
            if (magnitude <= kLimit) {
                magnitude = magnitude * 10 + (*p - '0');
            }
        }
        const int64_t signedValue = negative ? -magnitude : magnitude;
        value = static_cast<int>(std::clamp<int64_t>(signedValue, INT_MIN, INT_MAX));
        if (value != signedValue) {
            noteClamped(std::to_string(value));
        }
        m_pos = p;
        return true;
    }

    // Decimal only: digits with an optional fraction, then an exponent when at least one digit
    // follows the "e". Hexadecimal floats, "nan" and "inf" are not numbers here.
    bool read(float& value) {
        skipSpace();
        const char* p = m_pos;
        const bool negative = p != m_end && *p == '-';
        if (p != m_end && (*p == '-' || *p == '+')) {
            ++p;
        }
        const char* const numberStart = p;

        // Where the first significant digit stands decides, when the value is out of float range,
        // whether it overflowed or underflowed: decimalExponent is the power of ten of that digit.
        int64_t significantIntegerDigits = 0;
        int64_t leadingFractionZeros = 0;
        bool seenNonZero = false;
        int64_t digitCount = 0;
        for (; p != m_end && isDigit(*p); ++p, ++digitCount) {
            seenNonZero = seenNonZero || *p != '0';
            if (seenNonZero) {
                ++significantIntegerDigits;
            }
        }
        if (p != m_end && *p == '.') {
            for (++p; p != m_end && isDigit(*p); ++p, ++digitCount) {
                if (!seenNonZero && *p == '0') {
                    ++leadingFractionZeros;
                }
                seenNonZero = seenNonZero || *p != '0';
            }
        }
        if (digitCount == 0) {
            return false;
        }

        int64_t exponent = 0;
        if (p != m_end && (*p == 'e' || *p == 'E')) {
            const char* e = p + 1;
            const bool negativeExponent = e != m_end && *e == '-';
            if (e != m_end && (*e == '-' || *e == '+')) {
                ++e;
            }
            if (e != m_end && isDigit(*e)) {
                // Far beyond any float exponent, yet far from overflowing the sum below.
                constexpr int64_t kExponentCap = int64_t{1} << 40;
                for (; e != m_end && isDigit(*e); ++e) {
                    if (exponent < kExponentCap) {
                        exponent = exponent * 10 + (*e - '0');
                    }
                }
                exponent = negativeExponent ? -exponent : exponent;
                p = e;
            }
        }

        float magnitude = 0.0f;
        const auto result = std::from_chars(numberStart, p, magnitude, std::chars_format::general);
        if (result.ec == std::errc::result_out_of_range) {
            const int64_t decimalExponent =
                (significantIntegerDigits > 0 ? significantIntegerDigits - 1 : -(leadingFractionZeros + 1)) + exponent;
            magnitude = decimalExponent > 0 ? FLT_MAX : 0.0f;
            if (decimalExponent > 0) {
                char text[32];
                std::snprintf(text, sizeof text, "%g", static_cast<double>(negative ? -FLT_MAX : FLT_MAX));
                noteClamped(text);
            }
        } else if (result.ec != std::errc() || result.ptr != p) {
            return false;
        }
        value = negative ? -magnitude : magnitude;
        m_pos = p;
        return true;
    }

    // What the first number read so far that lay beyond its type's range became, sign and all (the type's largest
    // or smallest value); empty when none did.
    const std::string& clampedTo() const { return m_clampedTo; }

private:
    void noteClamped(std::string value) {
        if (m_clampedTo.empty()) {
            m_clampedTo = std::move(value);
        }
    }

    const char* m_pos;
    const char* m_end;
    std::string m_clampedTo;
};

// Reads values as sscanf reads " %d , %d , ..." (or %f): a blank matches any run of white space,
// including none, and the commas must be there. Reading stops at the first value or comma that
// fails; the values not read keep what the caller put in. Returns how many were read; whole tells
// whether the text held nothing else (after closing, when one is given).
template <typename T, size_t N>
int scanList(std::string_view text, std::array<T, N>& values, bool& whole, std::string& clampedTo,
             char closing = '\0') {
    NumberScanner scanner(text);
    int count = 0;
    for (T& value : values) {
        if (count > 0) {
            scanner.skipSpace();
            if (!scanner.skipChar(',')) {
                break;
            }
        }
        if (!scanner.read(value)) {
            break;
        }
        ++count;
    }
    if (closing != '\0') {
        scanner.skipSpace();
        scanner.skipChar(closing);
    }
    whole = count > 0 && scanner.atEnd();
    clampedTo = scanner.clampedTo();
    return count;
}

// Data that reads as something other than what was written is worth a word; the value read stands.
void warnNotNumbers(std::string_view key, const std::string& value) {
    dataWarningf("NOT A NUMBER: ATTRIBUTE \"%s\" = \"%s\"", std::string(key).c_str(), value.c_str());
}

// A number beyond its type's range is clamped to the nearest end, as the engine has always read it; said, since
// the value read is not the one written (a weight so clamped would take every draw of its pool). The text is given
// as written and the value as read, so that the sign shows.
void warnClamped(std::string_view key, const std::string& value, const std::string& clampedTo) {
    if (clampedTo.empty()) {
        return;
    }
    dataWarningf("NUMBER OUT OF RANGE: ATTRIBUTE \"%s\" = \"%s\", CLAMPED TO %s", std::string(key).c_str(),
                 value.c_str(), clampedTo.c_str());
}

template <typename T>
T readNumber(std::string_view key, const std::string& value, T result) {
    NumberScanner scanner(value);
    if (!scanner.read(result) || !scanner.atEnd()) {
        warnNotNumbers(key, value);
    }
    warnClamped(key, value, scanner.clampedTo());
    return result;
}

template <typename Container>
auto lowerBound(Container& entries, std::string_view key) {
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const Params::Entry& entry, std::string_view wanted) {
                                // Both as views: clang 14 cannot rewrite a string against a view through <=>.
                                return std::string_view(entry.first) < wanted;
                            });
}

struct AlignmentName {
    std::string_view name;
    Alignment value;
};

constexpr std::array<AlignmentName, 7> kAlignmentNames{{
    {"upperleft", 0},
    {"upperright", 4},
    {"lowerleft", 5},
    {"lowerright", 6},
    {"topcenter", 3},
    {"bottomcenter", 2},
    {"center", 1},
}};

} // namespace

void Params::addAttribute(const std::string& key, const std::string& value) {
    std::string lowered = toLowerCopy(key);
    const auto at = lowerBound(m_entries, lowered);
    if (at != m_entries.end() && at->first == lowered) {
        at->second = value;
        return;
    }
    m_entries.emplace(at, std::move(lowered), value);
}

void Params::addAttribute(const std::string& key, const std::string& value, Entries& spare) {
    if (spare.empty()) {
        addAttribute(key, value);
        return;
    }
    Entry& entry = spare.back();
    entry.first.assign(key);
    toLower(entry.first);
    const auto at = lowerBound(m_entries, entry.first);
    if (at != m_entries.end() && at->first == entry.first) {
        // A repeated key: the later value wins; the spare entry stays spare.
        at->second.assign(value);
        return;
    }
    entry.second.assign(value);
    m_entries.insert(at, std::move(entry));
    spare.pop_back();
}

void Params::clearInto(Entries& spare) {
    for (Entry& entry : m_entries) {
        spare.push_back(std::move(entry));
    }
    m_entries.clear();
}

void Params::set(const std::string& key, const std::string& value) {
    addAttribute(key, value);
}

void Params::setBool(const std::string& key, bool flag) {
    set(key, flag ? "true" : "false");
}

bool Params::has(std::string_view key) const {
    return find(key) != nullptr;
}

void Params::clear() {
    m_entries.clear();
}

void Params::copyTo(Params& other) const {
    if (&other == this) {
        return;
    }
    if (other.m_entries.empty()) {
        other.m_entries = m_entries;
        return;
    }
    for (const Entry& entry : m_entries) {
        const auto at = lowerBound(other.m_entries, entry.first);
        if (at != other.m_entries.end() && at->first == entry.first) {
            at->second = entry.second;
        } else {
            other.m_entries.insert(at, entry);
        }
    }
}

void Params::lowerCaseValues() {
    for (auto& entry : m_entries) {
        toLower(entry.second);
    }
}

std::string Params::getString(std::string_view key, const std::string& def) const {
    const std::string* value = find(key);
    return value ? *value : def;
}

int Params::getInt(std::string_view key, int def) const {
    const std::string* value = find(key);
    return value ? readInt(key, *value) : def;
}

int Params::readInt(std::string_view key, const std::string& text) {
    return readNumber(key, text, 0);
}

float Params::getFloat(std::string_view key, float def) const {
    const std::string* value = find(key);
    return value ? readFloat(key, *value) : def;
}

float Params::readFloat(std::string_view key, const std::string& text) {
    return readNumber(key, text, 0.0f);
}

bool Params::getBool(std::string_view key, bool def) const {
    const std::string* value = find(key);
    return value ? readBool(*value, def) : def;
}

bool Params::readBool(const std::string& text, bool def) {
    if (text == "true") {
        return true;
    }
    if (text == "false") {
        return false;
    }
    return def;
}

RandomRange Params::getRange(std::string_view key, const RandomRange& def) const {
    const std::string* value = find(key);
    return value ? readRange(key, *value, def) : def;
}

RandomRange Params::readRange(std::string_view key, const std::string& text, const RandomRange& def) {
    RandomRange range = def;
    if (!text.empty() && text.front() == '(') {
        std::array<float, 2> ends{range.min, range.max};
        bool whole = false;
        std::string clampedTo;
        scanList(std::string_view(text).substr(1), ends, whole, clampedTo, ')');
        if (!whole) {
            warnNotNumbers(key, text);
        }
        warnClamped(key, text, clampedTo);
        range.min = ends[0];
        range.max = ends[1];
    } else {
        range.min = readNumber(key, text, range.min);
        range.max = range.min;
    }
    return range;
}

Vector2<float> Params::getVector2f(std::string_view key, const Vector2<float>& def) const {
    const std::string* value = find(key);
    return value ? readVector2f(key, *value, def) : def;
}

Vector2<float> Params::readVector2f(std::string_view key, const std::string& text, const Vector2<float>& def) {
    std::array<float, 2> components{def.x, def.y};
    bool whole = false;
    std::string clampedTo;
    scanList(text, components, whole, clampedTo);
    if (!whole) {
        warnNotNumbers(key, text);
    }
    warnClamped(key, text, clampedTo);
    return {components[0], components[1]};
}

Vector2<int> Params::getVector2i(std::string_view key, const Vector2<int>& def) const {
    const std::string* value = find(key);
    return value ? readVector2i(key, *value, def) : def;
}

Vector2<int> Params::readVector2i(std::string_view key, const std::string& text, const Vector2<int>& def) {
    std::array<int, 2> components{def.x, def.y};
    bool whole = false;
    std::string clampedTo;
    scanList(text, components, whole, clampedTo);
    if (!whole) {
        warnNotNumbers(key, text);
    }
    warnClamped(key, text, clampedTo);
    return {components[0], components[1]};
}

Rect<int> Params::getRect(std::string_view key, const Rect<int>& def) const {
    const std::string* value = find(key);
    return value ? readRect(key, *value, def) : def;
}

Rect<int> Params::readRect(std::string_view key, const std::string& text, const Rect<int>& def) {
    std::array<int, 4> edges{def.left, def.top, def.right, def.bottom};
    bool whole = false;
    std::string clampedTo;
    scanList(text, edges, whole, clampedTo);
    if (!whole) {
        warnNotNumbers(key, text);
    }
    warnClamped(key, text, clampedTo);
    return {edges[0], edges[1], edges[2], edges[3]};
}

Color Params::getColor(std::string_view key, const Color& def) const {
    const std::string* value = find(key);
    return value ? readColor(key, *value, def) : def;
}

Color Params::readColor(std::string_view key, const std::string& text, const Color& def) {
    std::array<int, 4> channels{};
    bool whole = false;
    std::string clampedTo;
    const int count = scanList(text, channels, whole, clampedTo);
    if (!whole || count < 3) {
        warnNotNumbers(key, text);
    }
    warnClamped(key, text, clampedTo);
    if (count < 3) {
        return def;
    }
    constexpr float kScale = 1.0f / 255.0f;
    auto scaled = [](int channel) { return static_cast<float>(channel) * kScale; };
    return {scaled(channels[0]), scaled(channels[1]), scaled(channels[2]), count == 4 ? scaled(channels[3]) : def.a};
}

Alignment Params::getAlignment(std::string_view key, Alignment def) const {
    const std::string* value = find(key);
    if (!value) {
        return def;
    }
    const std::string lowered = toLowerCopy(*value);
    for (const AlignmentName& entry : kAlignmentNames) {
        if (lowered == entry.name) {
            return entry.value;
        }
    }
    return def;
}

const std::string* Params::find(std::string_view key) const {
    // Keys in code are written in lower case already; only the others need a lowered copy. Letters
    // beyond ASCII take the copy too, as toLower alone knows their lower case.
    const bool lower = std::none_of(key.begin(), key.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
    });
    const std::string lowered = lower ? std::string() : toLowerCopy(std::string(key));
    const std::string_view wanted = lower ? key : std::string_view(lowered);
    // Most look-ups miss (a reader asks for every attribute its class knows), and in a short list
    // comparing lengths first settles a miss sooner than a binary search's text comparisons.
    constexpr size_t kShortList = 8;
    if (m_entries.size() <= kShortList) {
        for (const Entry& entry : m_entries) {
            if (entry.first == wanted) {
                return &entry.second;
            }
        }
        return nullptr;
    }
    const auto it = lowerBound(m_entries, wanted);
    return it != m_entries.end() && it->first == wanted ? &it->second : nullptr;
}

} // namespace engine
