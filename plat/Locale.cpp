// The desktop's locale through glibc's locale objects (newlocale, nl_langinfo_l, wcscoll_l): the process's global
// locale is never set, and a text is decoded under the locale only for the calling thread (uselocale).
#include "plat/Locale.h"

#include "plat/Cp1252.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <locale.h>
#include <type_traits>

namespace plat {

namespace {

using LocaleHandle = std::unique_ptr<std::remove_pointer_t<locale_t>, decltype(&freelocale)>;

// The name setlocale(category, "") would take.
std::string localeNameFor(const char* categoryVariable) {
    for (const char* variable : {"LC_ALL", categoryVariable, "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "C";
}

// The C locale by any of its names: it has no number form or order of its own.
bool isCLocaleName(const std::string& name) {
    return name == "C" || name == "POSIX" || name.starts_with("C.");
}

// Null where the locale is not installed. The whole locale, not one category of it, so that its texts are decoded
// with the character set they are written in.
LocaleHandle openLocale(const std::string& name, int mask = LC_ALL_MASK) {
    return LocaleHandle(newlocale(mask, name.c_str(), static_cast<locale_t>(nullptr)), &freelocale);
}

// The locale's multibyte text as code points (glibc's wchar_t is UCS-4); a malformed sequence becomes U+FFFD,
// which no CP1252 text holds.
std::u32string decode(const char* text, locale_t locale) {
    const locale_t previous = uselocale(locale);
    std::u32string out;
    std::mbstate_t state{};
    size_t left = std::strlen(text);
    while (left > 0) {
        wchar_t c = 0;
        const size_t length = std::mbrtowc(&c, text, left, &state);
        if (length == static_cast<size_t>(-1) || length == static_cast<size_t>(-2) || length == 0) {
            out += U'\uFFFD';
            break;
        }
        out += static_cast<char32_t>(c);
        text += length;
        left -= length;
    }
    uselocale(previous);
    return out;
}

bool isWideOrNarrowSpace(char32_t c) {
    return c == 0x00A0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

size_t conversionEnd(std::string_view format, size_t percent) {
    size_t end = percent + 1;
    while (end < format.size() && std::strchr("_-0^#123456789", format[end]) != nullptr) {
        ++end;
    }
    if (end < format.size() && (format[end] == 'E' || format[end] == 'O')) {
        ++end;
    }
    return end;
}

bool isHour(char conversion) {
    return conversion == 'H' || conversion == 'I' || conversion == 'k' || conversion == 'l';
}

std::string spellOutAliases(std::string_view format, std::string_view amPmFormat) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        const size_t end = format[i] == '%' ? conversionEnd(format, i) : format.size();
        if (end >= format.size()) {
            out += format[i];
            continue;
        }
        switch (format[end]) {
        case 'T':
            out += "%H:%M:%S";
            break;
        case 'R':
            out += "%H:%M";
            break;
        case 'r':
            out += amPmFormat;
            break;
        default:
            out += format.substr(i, end - i + 1);
        }
        i = end;
    }
    return out;
}

// CP1252 letters with their accents taken off, as a locale without an order of its own ranks them; the text is
// already folded to lower case.
std::string baseLetters(std::string_view folded) {
    static constexpr const char* kLatin1[32] = {"a", "a", "a", "a", "a", "a", "ae", "c", "e",  "e", "e",
                                                "e", "i", "i", "i", "i", "d", "n",  "o", "o",  "o", "o",
                                                "o", "",  "o", "u", "u", "u", "u",  "y", "th", "y"};
    std::string out;
    for (const char c : folded) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0xE0 && byte != 0xF7) {
            out += kLatin1[byte - 0xE0];
            continue;
        }
        switch (byte) {
        case 0x83:
            out += 'f';
            break;
        case 0x9A:
            out += 's';
            break;
        case 0x9C:
            out += "oe";
            break;
        case 0x9E:
            out += 'z';
            break;
        case 0xDF:
            out += "ss";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::wstring wideFromCp1252(std::string_view text) {
    std::wstring out;
    for (const char c : text) {
        out += static_cast<wchar_t>(codePointFromCp1252(static_cast<unsigned char>(c)));
    }
    return out;
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

} // namespace

std::string drawableCp1252(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) {
        unsigned char byte = 0;
        if (isWideOrNarrowSpace(c)) {
            byte = 0xA0;
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || !cp1252FromCodePoint(c, byte)) {
            return {};
        }
        out += static_cast<char>(byte);
    }
    return out;
}

std::string timeSeparatorOf(std::string_view timeFormat, std::string_view amPmFormat) {
    const std::string format = spellOutAliases(timeFormat, amPmFormat);
    for (size_t i = format.find('%'); i != std::string::npos; i = format.find('%', i + 1)) {
        const size_t end = conversionEnd(format, i);
        if (end >= format.size()) {
            break;
        }
        if (isHour(format[end])) {
            const size_t next = format.find('%', end + 1);
            if (next == std::string::npos || format[conversionEnd(format, next)] != 'M') {
                return {};
            }
            return format.substr(end + 1, next - end - 1);
        }
        i = end;
    }
    return {};
}

LocaleFacts readLocaleFacts() {
    LocaleFacts facts;
    // The C locale names no separator either, but that is no form of its own: numbers keep the game's English form.
    const std::string numericName = localeNameFor("LC_NUMERIC");
    const LocaleHandle numeric =
        isCLocaleName(numericName) ? LocaleHandle(nullptr, &freelocale) : openLocale(numericName);
    if (numeric) {
        const char* const separator = nl_langinfo_l(THOUSEP, numeric.get());
        facts.thousandsSeparator = drawableCp1252(decode(separator, numeric.get()));
        // CHAR_MAX (or a negative char) means no grouping, as 0 does at the front.
        const auto first = static_cast<unsigned char>(nl_langinfo_l(GROUPING, numeric.get())[0]);
        facts.grouping = first < CHAR_MAX ? first : 0;
        // A separator the fonts cannot draw would run the groups together: the English form reads better.
        facts.ownNumberForm = *separator == '\0' || !facts.thousandsSeparator.empty();
    }
    if (const LocaleHandle time = openLocale(localeNameFor("LC_TIME"))) {
        const std::string separator =
            timeSeparatorOf(nl_langinfo_l(T_FMT, time.get()), nl_langinfo_l(T_FMT_AMPM, time.get()));
        facts.timeSeparator = drawableCp1252(decode(separator.c_str(), time.get()));
    }
    return facts;
}

struct NameCollation::Impl {
    LocaleHandle locale{nullptr, &freelocale};
};

NameCollation::NameCollation(const std::string& localeName) : m_impl(std::make_unique<Impl>()) {
    const std::string name = localeName.empty() ? localeNameFor("LC_COLLATE") : localeName;
    // The C locale's order, also as C.UTF-8, is that of the code points: accented letters after "z".
    if (!isCLocaleName(name)) {
        m_impl->locale = openLocale(name, LC_COLLATE_MASK);
    }
}

NameCollation::~NameCollation() = default;

bool NameCollation::hasOwnOrder() const {
    return m_impl->locale != nullptr;
}

int NameCollation::compare(std::string_view a, std::string_view b) const {
    const std::string foldedA = foldCp1252(a);
    const std::string foldedB = foldCp1252(b);
    if (!hasOwnOrder()) {
        return sign(baseLetters(foldedA).compare(baseLetters(foldedB)));
    }
    return sign(wcscoll_l(wideFromCp1252(foldedA).c_str(), wideFromCp1252(foldedB).c_str(), m_impl->locale.get()));
}

const NameCollation& desktopNameCollation() {
    static const NameCollation collation;
    return collation;
}

} // namespace plat
