// Message inserts as Windows fills them in a message given as a string (FormatMessage): the engine's message
// texts name their arguments by number, so a translation may put them in another order.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// Fills the inserts of format from the arguments that args stands at (args itself is left as it was):
// - "%1" to "%99" is the argument of that number, with an optional printf type between exclamation marks
//   ("%1!d!", "%2!08lX!", "%3!-20s!"); without one it is "!s!", a C string. The types are those of integers
//   (d i o u x X c, with h, hh, l, ll, I32 or I64), strings (s) and pointers (p). A "*" for the width or
//   the precision takes the insert's own number, the value moving to the next ("%1!*d!" is width %1,
//   value %2).
// - "%0" ends the message; "%n" is a line break ("\n"), "%r" a carriage return, "%t" a tab; "%" with any other
//   character is that character ("%%", "% ", "%.", "%!").
// Each argument is read as the one kind its inserts give it, and each insert is printed through one checked
// conversion of that kind, so no text can make an argument be read as something else.
// False, with result unchanged and the reason in error, when the format is not well formed, has a type no
// argument may have here (floating point, wide characters), gives an argument two kinds, leaves out an
// argument number below one it uses (its kind, and so where the next one lies, is not known), has inserts
// without args, or when the message would not fit in capacity characters with its terminating zero.
bool formatMessage(std::string_view format, va_list* args, std::size_t capacity, std::string& result,
                   std::string& error);

} // namespace plat
