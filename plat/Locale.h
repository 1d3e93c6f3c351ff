// What the desktop's locale says about the way numbers and times are written and names are ordered. Each is read
// from the environment as setlocale(category, "") would (LC_ALL, else the category's variable, else LANG), without
// changing the process's own locale, which stays "C" so that numbers in data files read the same everywhere.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace plat {

// Texts are CP1252 in characters the game's fonts draw; a space the code page or the fonts lack (the narrow
// no-break space of French and Finnish) is the no-break space 0xA0. Where the locale says nothing, or says it
// in characters CP1252 cannot show, a text is empty.
struct LocaleFacts {
    std::string thousandsSeparator;
    // Digits in a group, from the first entry of the locale's grouping; 0 where it groups none.
    int grouping = 0;
    std::string timeSeparator;
    // The number locale (LC_NUMERIC) is installed, is not the C locale by any of its names (C, POSIX, C.UTF-8),
    // and names no thousands separator or one the fonts draw: its numbers are written its own way, also where
    // that groups no digits (Portuguese "1234567"). False leaves them in the game's English form.
    bool ownNumberForm = false;
};

LocaleFacts readLocaleFacts();

// The text between a time format's hours and minutes ("%H.%M.%S" gives "."), with the aliases %T, %R and %r
// (the 12-hour format amPmFormat) spelled out; empty when the format shows no hours followed by minutes.
std::string timeSeparatorOf(std::string_view timeFormat, std::string_view amPmFormat);

// Unicode text as CP1252 that the fonts draw (see LocaleFacts); empty when any character of it has no such form.
std::string drawableCp1252(std::u32string_view text);

// The order of a locale's collation (LC_COLLATE) on CP1252 names, letter case ignored. A locale without an order of
// its own (C, POSIX, C.UTF-8, or one not installed here) puts a letter with an accent beside its base letter ("É"
// with "E", "ß" as "ss"). Names the order does not tell apart compare 0: the caller decides between them.
class NameCollation {
public:
    // localeName as setlocale takes it; empty for the desktop's.
    explicit NameCollation(const std::string& localeName = {});
    ~NameCollation();
    NameCollation(const NameCollation&) = delete;
    NameCollation& operator=(const NameCollation&) = delete;

    bool hasOwnOrder() const;
    int compare(std::string_view a, std::string_view b) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The desktop's collation, read on first use and kept for the process.
const NameCollation& desktopNameCollation();

} // namespace plat
