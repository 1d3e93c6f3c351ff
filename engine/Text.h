// Text utilities: printf-style formatting, CP1252 case mapping, trimming, affix tests, number and
// time formatting and comma-separated lists. Intermediate text lives in scratch buffers.
#pragma once

#include "engine/LocaleFormat.h"

#include <cstdarg>
#include <set>
#include <string>
#include <string_view>

namespace engine {

// Formatting cuts its result at kMaxFormattedLength characters (one scratch buffer less its zero).
inline constexpr size_t kMaxFormattedLength = 2047;

std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
void formatTo(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void vformatTo(std::string& out, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

// Case mapping of CP1252 text with fixed tables: the program's text is CP1252 whatever the
// machine's locale, so the Windows ANSI mapping is built in rather than asked of the system.
void toUpper(std::string& text);
void toLower(std::string& text);
std::string toLowerCopy(const std::string& text);
char toUpperChar(char c);
char toLowerChar(char c);

// Lower-cases ASCII letters only, as the C locale's tolower does: archive names and command-line
// options are matched this way whatever the text's code page.
std::string asciiToLower(std::string text);

// White space and digits of the C locale, tested without <cctype> so that neither the process
// locale nor a byte above 0x7F (negative as char) can change the answer.
constexpr bool isCSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

std::string trim(const std::string& text);
// The same as a view into text, for callers that need no copy.
std::string_view trimView(std::string_view text);
bool startsWith(const std::string& text, const std::string& prefix);
bool endsWith(const std::string& text, const std::string& suffix);
int compareAt(const std::string& text, size_t position, size_t count, const std::string& other);

// A number's decimal text grouped for display in the desktop's number format, as the engine keeps it
// (Engine::localeFormat): "1.234.567" under a German locale, "1234567" under a Portuguese one, which
// names no separator. Where the locale has no number form of its own (C, POSIX, C.UTF-8, a locale
// that is not installed, or one whose separator the fonts cannot draw) the English form "1,234,567"
// of the game's own texts stands. "-" goes in front; a fraction is rounded away. Text that is not a
// number gives the empty text. out and digits may be the same string.
void formatNumber(std::string& out, const std::string& digits);
void formatNumber(std::string& out, const std::string& digits, const LocaleFormat& format);

// A duration as H:mm:ss, m:ss or s (m:ss with forceMinutes), with the desktop's time separator (at
// most four characters), ":" where it names none. Negative durations and durations of 24 hours or
// more give the empty text.
void formatTime(int seconds, std::string& out, bool forceMinutes);
void formatTime(int seconds, std::string& out, bool forceMinutes, const LocaleFormat& format);

// Splits text at commas into lower-cased (ASCII), untrimmed, non-empty items; returns how many
// items the set gained.
int splitList(const std::string& text, std::set<std::string>& items);

// Splits text with splitList and adds each item's value as a float; returns how many values the
// set gained.
int parseFloatList(std::set<float>& values, const std::string& text);

// The number text starts with, read as a list item is: leading white space and a sign allowed, the
// longest number prefix counting, 0 when there is none.
float parseLeadingFloat(const std::string& text);

} // namespace engine
