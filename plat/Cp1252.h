// Conversion between the program's 8-bit CP1252 text and the UTF-8 that SDL and the desktop speak.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The code point of a CP1252 byte. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) stand for the C1 control of the same number, as Windows converts them, so every byte survives a
// round trip through UTF-8.
char32_t codePointFromCp1252(unsigned char byte);
// The CP1252 byte of a code point; false for a code point the code page cannot show.
bool cp1252FromCodePoint(char32_t codePoint, unsigned char& byte);

// Every byte as its UTF-8 sequence.
std::string utf8FromCp1252(std::string_view text);
// Every character that CP1252 can show; characters it cannot show and malformed UTF-8 (stray or missing
// continuation bytes, over-long forms, surrogates, values past U+10FFFF) are dropped.
std::string cp1252FromUtf8(std::string_view text);

// CP1252 folded to lower case: ASCII, the Latin-1 letters (but for the multiplication sign), and the four
// pairs CP1252 adds in 0x80-0x9F. The one fold of the program's names: the key store's and the user list's.
unsigned char foldCp1252(unsigned char c);
std::string foldCp1252(std::string_view text);

} // namespace plat
