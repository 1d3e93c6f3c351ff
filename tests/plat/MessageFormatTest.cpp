// Tests of message inserts: arguments by number, printf types, the escapes, and the formats that are refused
// without touching the result.
#include "plat/MessageFormat.h"

#include <cstdarg>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr std::size_t kCapacity = 2048;

struct Filled {
    bool ok = false;
    std::string text;
    std::string error;
};

Filled fill(const char* format, ...) {
    Filled filled;
    filled.text = "untouched";
    va_list args;
    va_start(args, format);
    filled.ok = plat::formatMessage(format, &args, kCapacity, filled.text, filled.error);
    if (filled.ok) {
        // The list is left where it stood: a second fill from it reads the same arguments.
        std::string again;
        std::string error;
        EXPECT_TRUE(plat::formatMessage(format, &args, kCapacity, again, error)) << error;
        EXPECT_EQ(again, filled.text) << format;
    }
    va_end(args);
    return filled;
}

void expectFilled(const Filled& filled, const std::string& text) {
    EXPECT_TRUE(filled.ok) << filled.error;
    EXPECT_EQ(filled.text, text);
}

TEST(MessageFormat, InsertsTakeTheirArgumentsByNumber) {
    expectFilled(fill("Ready."), "Ready.");
    expectFilled(fill("%2 comes before %1", "one", "two"), "two comes before one");
    expectFilled(fill("%1, %2 and %1 again", "Tam", "Ivy"), "Tam, Ivy and Tam again");
    expectFilled(fill("Level %1!d! of %2!d!", 3, 12), "Level 3 of 12");
    expectFilled(fill("%2!s! scored %1!d!", -40, "Ivy"), "Ivy scored -40");
    expectFilled(fill("[%1!5d!|%2!-4s!|%3!08lX!|%4!I64u!|%5!c!|%6!#o!|%7!.3d!]", 42, "ab", 0xBEEFL,
                      18446744073709551615ULL, 'Q', 8, 7),
                 "[   42|ab  |0000BEEF|18446744073709551615|Q|010|007]");
    // A star takes the insert's number for the width or precision and moves the value on.
    expectFilled(fill("[%1!*d!][%3!.*s!][%5!*.*s!]", 5, 42, 2, "abcdef", -4, 1, "xyz"), "[   42][ab][x   ]");
    // Two digits make the number: "%123" is the twelfth argument and a "3".
    expectFilled(
        fill("%1%2%3%4%5%6%7%8%9%10%11 %123", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "twelve"),
        "1234567891011 twelve3");
    expectFilled(fill("%1 and %2!p!", static_cast<const char*>(nullptr), static_cast<void*>(nullptr)),
                 "(null) and (nil)");
}

TEST(MessageFormat, EscapesStandForTheirCharacters) {
    expectFilled(fill("100%% sure%nnext%tcolumn%rback% x%.%!"), "100% sure\nnext\tcolumn\rback x.!");
    // "%!" keeps an exclamation mark after an insert from opening a type.
    expectFilled(fill("%1%! Well done", "Great"), "Great! Well done");
    expectFilled(fill("Stop here%0, not here %1"), "Stop here");
    expectFilled(fill("line one\nline two"), "line one\nline two");
}

TEST(MessageFormat, AFormatThatCannotBeFilledLeavesTheResultAlone) {
    struct Case {
        const char* format;
        const char* reason;
    };
    // Every one is refused before an argument is read: the arguments given are three ints.
    const Case cases[] = {
        {"%1!d! skips to %3!d!", "uses %3 but not %2"},
        {"%1!f! points", "not one an argument may have"},
        {"%1!ls!", "not one an argument may have"},
        {"%1!lc!", "not one an argument may have"},
        {"%1!#s!", "not one an argument may have"},
        {"%1!.3c!", "not one an argument may have"},
        {"%1!d%n", "no closing"},
        {"%1!!", "not one an argument may have"},
        {"%1!d!%2!5!", "not one an argument may have"},
        {"%1!d! and %1!s!", "is an int in one insert and a string in another"},
        {"%1!d! and %1!ld!", "is an int in one insert and a long in another"},
        {"%1!*d! %2", "is an int in one insert and a string in another"},
        {"%99!*d!", "past the last one"},
        {"50%", "a \"%\" ends the format"},
        {"%1!2048d!", "longer than 2047 characters"},
    };
    for (const Case& c : cases) {
        const Filled filled = fill(c.format, 1, 2, 3);
        EXPECT_FALSE(filled.ok) << c.format;
        EXPECT_EQ(filled.text, "untouched") << c.format;
        EXPECT_NE(filled.error.find(c.reason), std::string::npos) << c.format << ": " << filled.error;
    }

    std::string text = "untouched";
    std::string error;
    EXPECT_FALSE(plat::formatMessage("%1", nullptr, kCapacity, text, error));
    EXPECT_EQ(error, "the format has inserts but no arguments were given");
    EXPECT_TRUE(plat::formatMessage("no inserts", nullptr, kCapacity, text, error));
    EXPECT_EQ(text, "no inserts");
}

TEST(MessageFormat, TheMessageFitsTheBufferWithItsZero) {
    const std::string longest(kCapacity - 1, 'x');
    expectFilled(fill(longest.c_str()), longest);
    expectFilled(fill("%1!2047d!", 7), std::string(2046, ' ') + "7");
    expectFilled(fill("%1!2046.2045s!", longest.c_str()), " " + std::string(2045, 'x'));
    // A width far beyond the buffer is not padded out first.
    EXPECT_FALSE(fill("%1!*d!", 2147483647, 1).ok);
    EXPECT_FALSE(fill("x%1", longest.c_str()).ok);
    EXPECT_FALSE(fill((longest + "x").c_str()).ok);
}

} // namespace
