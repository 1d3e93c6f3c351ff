// User name checks, the case fold, the order and the folder-safe form.
#include "game/shell/UserName.h"

#include "plat/Cp1252.h"
#include "plat/Locale.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace username {

namespace {

// Only these four bytes count as blanks, both for trim and for the end check in check.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The byte arrives as unsigned char, so bytes from 0x80 upward are compared as values; everything
// from 0xA0 up is accepted.
bool isPrintableCp1252(unsigned char c) {
    if (c < 0x20 || c == 0x7f) {
        return false;
    }
    // Undefined in the code page: these stand for C1 controls.
    return c != 0x81 && c != 0x8d && c != 0x8f && c != 0x90 && c != 0x9d;
}

// FNV-1a: stable across runs and builds, which the folder name must be.
uint32_t hashName(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

} // namespace

// A text made only of blanks yields the empty string; blanks inside the text are kept.
std::string trim(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

NameCheck check(std::string_view name, int maxLength) {
    // The limit is 12 for maxLength 0 or less, 20 for 30, and 5 for 5.
    const size_t limit = static_cast<size_t>(maxLength <= 0 ? kDefaultMaxLength : std::min(maxLength, kMaxLength));
    if (name.empty()) {
        return NameCheck::Empty;
    }
    // Characters are checked before the length, so an over-long name holding "/" reports
    // BadCharacter, not TooLong.
    for (const char c : name) {
        if (!isPrintableCp1252(static_cast<unsigned char>(c)) || c == '\\' || c == '/') {
            return NameCheck::BadCharacter;
        }
    }
    // Tab, CR and LF were already rejected as control bytes above, so only a space can fail this
    // end check.
    if (isBlank(name.front()) || isBlank(name.back())) {
        return NameCheck::BadCharacter;
    }
    return name.size() > limit ? NameCheck::TooLong : NameCheck::Ok;
}

bool isValid(std::string_view name, int maxLength) {
    return check(name, maxLength) == NameCheck::Ok;
}

const char* describe(NameCheck result) {
    switch (result) {
    case NameCheck::Ok:
        return "valid";
    case NameCheck::Empty:
        return "empty";
    case NameCheck::TooLong:
        return "too long";
    case NameCheck::BadCharacter:
        return "holds a character names may not hold";
    }
    // Reached only for a value outside the four enumerators.
    return "invalid";
}

std::string fold(std::string_view name) {
    return plat::foldCp1252(name);
}

bool sameName(std::string_view a, std::string_view b) {
    return fold(a) == fold(b);
}

bool lessName(std::string_view a, std::string_view b) {
    const int order = plat::desktopNameCollation().compare(a, b);
    // Ties in the locale order are broken by the folded bytes, so two names compare as equivalent
    // only when they fold equal, that is, when they are one profile.
    return order != 0 ? order < 0 : fold(a) < fold(b);
}

std::string escapeForFolder(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ') {
            out += c;
            continue;
        }
        char escaped[16];
        std::snprintf(escaped, sizeof escaped, "#%u#",
                      static_cast<unsigned>(static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)))));
        out += escaped;
    }
    return out;
}

std::string safeFolderName(std::string_view name) {
    std::string escaped = escapeForFolder(name);
    if (escaped.size() <= kMaxFolderNameBytes) {
        return escaped;
    }
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "~%08x", static_cast<unsigned>(hashName(escaped)));
    // The suffix is "~" plus 8 hex digits, 9 bytes in all, so cut starts at 255 - 9 = 246.
    size_t cut = kMaxFolderNameBytes - std::string_view(suffix).size();
    // An escape is never cut in half: back up to the "#" that opens it.
    size_t hashes = 0;
    for (size_t i = 0; i < cut; ++i) {
        hashes += escaped[i] == '#' ? 1 : 0;
    }
    // An odd number of "#" before cut means cut falls inside an escape, and the last "#" before it
    // is that escape's opening one.
    if (hashes % 2 == 1) {
        cut = escaped.rfind('#', cut - 1);
    }
    return escaped.substr(0, cut) + suffix;
}

} // namespace username
