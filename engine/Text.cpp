// Text utilities over CP1252 byte strings. Reading numbers is locale-independent, so a player's system
// settings never change what the program reads; only numbers and times shown follow the desktop's locale.
#include "engine/Text.h"

#include "engine/Engine.h"
#include "engine/ScratchBuffer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace engine {

namespace {

using CaseTable = std::array<unsigned char, 256>;

// The Windows-1252 upper/lower pairs: ASCII letters, the Latin-1 letters 0xC0-0xDE / 0xE0-0xFE
// (but not the multiplication and division signs at 0xD7 / 0xF7), and the four letters that
// CP1252 places in 0x80-0x9F. 0xDF (sharp s) and 0xB5 (micro) have no upper-case form.
constexpr CaseTable makeUpperTable() {
    CaseTable table{};
    for (int c = 0; c < 256; ++c) {
        table[c] = static_cast<unsigned char>(c);
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        table[c] = static_cast<unsigned char>(c - 'a' + 'A');
    }
    for (int c = 0xE0; c <= 0xFE; ++c) {
        if (c != 0xF7) {
            table[c] = static_cast<unsigned char>(c - 0x20);
        }
    }
    table[0x9A] = 0x8A;
    table[0x9C] = 0x8C;
    table[0x9E] = 0x8E;
    table[0xFF] = 0x9F;
    return table;
}

constexpr CaseTable makeLowerTable() {
    const CaseTable upper = makeUpperTable();
    CaseTable table{};
    for (int c = 0; c < 256; ++c) {
        table[c] = static_cast<unsigned char>(c);
    }
    for (int c = 0; c < 256; ++c) {
        if (upper[c] != c) {
            table[upper[c]] = static_cast<unsigned char>(c);
        }
    }
    return table;
}

constexpr CaseTable kUpperTable = makeUpperTable();
constexpr CaseTable kLowerTable = makeLowerTable();

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Adds one to a string of decimal digits, carrying as far as needed ("999" becomes "1000").
void incrementDigits(std::string& digits) {
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// The value of one list item as the C library's atof reads it: leading white space and a sign
// are allowed, the longest number prefix counts, and anything without one is 0. Text such as
// "nan", "inf" or an out-of-range exponent also counts as no number: a NaN would break the
// ordering of the set it goes into, and an infinity is never a meaningful value in data.
float parseFloatItem(std::string_view item) {
    size_t pos = 0;
    while (pos < item.size() && isCSpace(item[pos])) {
        ++pos;
    }
    // from_chars accepts "-" but not "+"; "+-1" is not a number to atof either.
    if (pos < item.size() && item[pos] == '+') {
        ++pos;
        if (pos < item.size() && item[pos] == '-') {
            return 0.0f;
        }
    }
    float value = 0.0f;
    const char* first = item.data() + pos;
    const char* last = item.data() + item.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || end == first || !std::isfinite(value)) {
        return 0.0f;
    }
    return value;
}

// The desktop's format, as the engine keeps it. Without an engine (a tool that formats before making one) the C
// locale's form stands.
const LocaleFormat& desktopFormat() {
    static const LocaleFormat cLocale;
    return gEngine != nullptr ? gEngine->localeFormat() : cLocale;
}

} // namespace

void vformatTo(std::string& out, const char* format, va_list args) {
    // Formatting goes through a scratch buffer rather than straight into out, so out may also be
    // one of the arguments.
    ScratchBuffer buffer;
    if (std::vsnprintf(buffer.get(), ScratchBuffer::size(), format, args) < 0) {
        buffer.get()[0] = '\0';
    }
    out.assign(buffer.get());
}

void formatTo(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vformatTo(out, format, args);
    va_end(args);
}

std::string formatString(const char* format, ...) {
    std::string out;
    va_list args;
    va_start(args, format);
    vformatTo(out, format, args);
    va_end(args);
    return out;
}

// Case mapping works on the string in place, so text of any length keeps all its characters.
void toUpper(std::string& text) {
    for (char& c : text) {
        c = toUpperChar(c);
    }
}

void toLower(std::string& text) {
    for (char& c : text) {
        c = toLowerChar(c);
    }
}

std::string toLowerCopy(const std::string& text) {
    std::string copy = text;
    toLower(copy);
    return copy;
}

char toUpperChar(char c) {
    return static_cast<char>(kUpperTable[static_cast<unsigned char>(c)]);
}

char toLowerChar(char c) {
    return static_cast<char>(kLowerTable[static_cast<unsigned char>(c)]);
}

std::string trim(const std::string& text) {
    return std::string(trimView(text));
}

std::string_view trimView(std::string_view text) {
    while (!text.empty() && isCSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isCSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.starts_with(prefix);
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.ends_with(suffix);
}

int compareAt(const std::string& text, size_t position, size_t count, const std::string& other) {
    // A position past the end compares the empty text instead of throwing: callers pass
    // positions computed from data, and a short text is an ordinary mismatch.
    return text.compare(std::min(position, text.size()), count, other);
}

void formatNumber(std::string& out, const std::string& digits) {
    formatNumber(out, digits, desktopFormat());
}

void formatNumber(std::string& out, const std::string& digits, const LocaleFormat& format) {
    // Accepted: an optional "-", one or more digits, and optionally "." with one or more digits.
    size_t pos = 0;
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) {
        ++pos;
    }
    const size_t intBegin = pos;
    while (pos < digits.size() && isDigit(digits[pos])) {
        ++pos;
    }
    const size_t intEnd = pos;
    bool roundUp = false;
    bool valid = intEnd > intBegin;
    if (valid && pos < digits.size()) {
        valid = digits[pos] == '.' && pos + 1 < digits.size();
        roundUp = valid && digits[pos + 1] >= '5';
        for (size_t i = pos + 1; valid && i < digits.size(); ++i) {
            valid = isDigit(digits[i]);
        }
    }
    if (!valid) {
        out.clear();
        return;
    }

    size_t firstSignificant = intBegin;
    while (firstSignificant + 1 < intEnd && digits[firstSignificant] == '0') {
        ++firstSignificant;
    }
    std::string whole = digits.substr(firstSignificant, intEnd - firstSignificant);
    // The fraction rounds half away from zero, on the magnitude: "2.5" gives 3 and "-2.5" gives -3.
    if (roundUp) {
        incrementDigits(whole);
    }

    // Without a number form of its own a locale shows numbers as the game's English texts do. One of its own
    // that names no separator or no group size writes the digits alone: "1234567" in Portuguese, where "1,234"
    // would read as a fraction.
    const std::string_view separator = format.ownNumberForm ? std::string_view(format.thousandsSeparator) : ",";
    const size_t group = format.ownNumberForm ? static_cast<size_t>(std::max(format.grouping, 0)) : 3;
    const bool grouped = !separator.empty() && group > 0;
    std::string result;
    result.reserve(whole.size() + (grouped ? (whole.size() / group + 1) * separator.size() : 0) + 1);
    // Zero has no sign, also when it was written "-0" or came from rounding "-0.4".
    if (negative && whole != "0") {
        result += '-';
    }
    for (size_t i = 0; i < whole.size(); ++i) {
        if (grouped && i > 0 && (whole.size() - i) % group == 0) {
            result += separator;
        }
        result += whole[i];
    }
    out = std::move(result);
}

void formatTime(int seconds, std::string& out, bool forceMinutes) {
    formatTime(seconds, out, forceMinutes, desktopFormat());
}

void formatTime(int seconds, std::string& out, bool forceMinutes, const LocaleFormat& format) {
    // A duration is shown as a time of day, so a day or more has no form.
    if (seconds < 0 || seconds >= 24 * 3600) {
        out.clear();
        return;
    }
    const int hours = seconds / 3600;
    const int minutes = seconds / 60 - hours * 60;
    const int secs = seconds % 60;
    constexpr size_t kMaxSeparatorLength = 4;
    const std::string separator =
        format.timeSeparator.empty() ? std::string(":") : format.timeSeparator.substr(0, kMaxSeparatorLength);
    if (hours > 0) {
        formatTo(out, "%d%s%02d%s%02d", hours, separator.c_str(), minutes, separator.c_str(), secs);
    } else if (minutes > 0 || forceMinutes) {
        formatTo(out, "%d%s%02d", minutes, separator.c_str(), secs);
    } else {
        formatTo(out, "%d", secs);
    }
}

int splitList(const std::string& text, std::set<std::string>& items) {
    const size_t before = items.size();
    std::string item;
    for (char c : text) {
        if (c == ',') {
            if (!item.empty()) {
                items.insert(item);
                item.clear();
            }
        } else {
            item += asciiLower(c);
        }
    }
    if (!item.empty()) {
        items.insert(item);
    }
    return static_cast<int>(items.size() - before);
}

float parseLeadingFloat(const std::string& text) {
    return parseFloatItem(text);
}

int parseFloatList(std::set<float>& values, const std::string& text) {
    std::set<std::string> items;
    splitList(text, items);
    const size_t before = values.size();
    for (const std::string& item : items) {
        values.insert(parseFloatItem(item));
    }
    return static_cast<int>(values.size() - before);
}

std::string asciiToLower(std::string text) {
    for (char& c : text) {
        c = asciiLower(c);
    }
    return text;
}

} // namespace engine
