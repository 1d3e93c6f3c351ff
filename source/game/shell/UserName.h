// The rules for user names: what a typed name must be to become a profile (and so a key name and, escaped,
// a folder name), the one case fold that makes two names the same profile, their order and the folder-safe form.
#pragma once

#include <string>
#include <string_view>

namespace username {

// The edit box's own limit applies; a box without one allows the default, and no box more than the maximum.
inline constexpr int kDefaultMaxLength = 12;
inline constexpr int kMaxLength = 20;
// Longest folder name most file systems take.
inline constexpr size_t kMaxFolderNameBytes = 255;

enum class NameCheck { Ok, Empty, TooLong, BadCharacter };

// Blanks (space, tab, line breaks) removed at both ends.
std::string trim(std::string_view text);
// A name as stored: 1 to maxLength characters of printable CP1252 (no control character, no byte the code
// page leaves undefined, no "\" or "/"), and no blank at either end. maxLength is capped at kMaxLength; 0 or
// less means kDefaultMaxLength.
NameCheck check(std::string_view name, int maxLength = kDefaultMaxLength);
bool isValid(std::string_view name, int maxLength = kMaxLength);
const char* describe(NameCheck result);

// The CP1252 case fold of the key store: equal folds are one profile.
std::string fold(std::string_view name);
bool sameName(std::string_view a, std::string_view b);
// Order of the list: as the desktop's locale orders names, case ignored (plat::desktopNameCollation); names it
// does not tell apart by their folded bytes, so that only one profile's names are equivalent.
bool lessName(std::string_view a, std::string_view b);

// Letters A-Z and a-z, digits and spaces are kept; every other byte becomes "#", its value as the signed
// 8-bit number sign-extended to 32 bits and printed unsigned, and "#" (so "-" is "#45#", "é" "#4294967273#").
std::string escapeForFolder(std::string_view name);
// escapeForFolder, cut at an escape boundary and ended with "~" and a hash of the whole escaped name when it
// would be longer than kMaxFolderNameBytes, so that long names stay distinct.
std::string safeFolderName(std::string_view name);

} // namespace username
