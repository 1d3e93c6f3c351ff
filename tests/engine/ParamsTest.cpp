// Tests of the attribute dictionary: how each typed getter reads its text, case-insensitive keys,
// copying, and drawing from random ranges.
#include "engine/Params.h"

#include "engine/DataWarning.h"
#include "engine/Random.h"
#include "engine/RandomRange.h"
#include "engine/Ref.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <iomanip>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// Readable failure messages for the value types. GoogleTest finds them through the namespace;
// static keeps them from clashing with printers that other test files may define.
static void PrintTo(const RandomRange& range, std::ostream* os) {
    *os << std::setprecision(9) << "range(" << range.min << ", " << range.max << ")";
}
// Prints through setprecision(9), like the other float printers, so values that differ only in
// their last bits still print differently.
template <typename T>
static void PrintTo(const Vector2<T>& v, std::ostream* os) {
    *os << std::setprecision(9) << "vector(" << v.x << ", " << v.y << ")";
}
static void PrintTo(const Rect<int>& r, std::ostream* os) {
    *os << "rect(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
static void PrintTo(const Color& c, std::ostream* os) {
    *os << std::setprecision(9) << "color(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

namespace {

using namespace std::string_literals;

// Selects which typed getter readWith calls; Alignment has no value type of its own and is read as
// an int.
enum class Getter { String, Int, Float, Bool, Range, Vector2f, Vector2i, Rect, Color, Alignment };

using Value = std::variant<std::string, int, float, bool, RandomRange, Vector2<float>, Vector2<int>, Rect<int>, Color>;

struct GetterCase {
    Getter getter;
    // Telling an absent key apart from an empty text matters: an empty text read as an int gives
    // 0, while an absent key gives the default.
    std::optional<std::string> text; // stored under "v"; none leaves the key absent
    Value def;
    Value expected;
};

// Every read uses the key "v". The default must hold the alternative that matches the getter, or
// std::get throws bad_variant_access, and the result comes back in the same alternative so it
// compares directly with expected.
Value readWith(const Params& params, Getter getter, const Value& def) {
    switch (getter) {
    case Getter::String:
        return params.getString("v", std::get<std::string>(def));
    case Getter::Int:
        return params.getInt("v", std::get<int>(def));
    case Getter::Float:
        return params.getFloat("v", std::get<float>(def));
    case Getter::Bool:
        return params.getBool("v", std::get<bool>(def));
    case Getter::Range:
        return params.getRange("v", std::get<RandomRange>(def));
    case Getter::Vector2f:
        return params.getVector2f("v", std::get<Vector2<float>>(def));
    case Getter::Vector2i:
        return params.getVector2i("v", std::get<Vector2<int>>(def));
    case Getter::Rect:
        return params.getRect("v", std::get<Rect<int>>(def));
    case Getter::Color:
        return params.getColor("v", std::get<Color>(def));
    case Getter::Alignment:
        return params.getAlignment("v", std::get<int>(def));
    }
    // This is reached only for a value outside the enumerators, and it returns a variant holding
    // an empty string.
    return {};
}

// Each case gets a fresh Params, so no entry carries over, and the trace gives the case's text
// when a comparison fails.
void expectReads(const std::vector<GetterCase>& cases) {
    for (const GetterCase& c : cases) {
        Params params;
        if (c.text) {
            params.set("v", *c.text);
        }
        SCOPED_TRACE("text: " + c.text.value_or("(absent)"));
        EXPECT_EQ(readWith(params, c.getter, c.def), c.expected);
    }
}

// Colour channels are given from 0 to 255 and stored multiplied by this factor. The expected
// values are worked the same way, so they compare exactly: "255, 0, 0" gives a red of 255 * k255.
constexpr float k255 = 1.0f / 255.0f;
// The defaults differ from every value the texts parse to, so a kept default can't pass for a
// parsed value.
const Color kColor{0.1f, 0.2f, 0.3f, 0.4f};
const RandomRange kRange{9.0f, 10.0f};

// Numbers are read from the start, skipping leading whitespace and taking one sign, and reading
// stops at the first character that doesn't fit. A text without a number gives 0, not the default.
// Booleans accept only the exact words "true" and "false"; any other text keeps the default.
TEST(ParamsTest, TypedGettersReadTheirText) {
    using G = Getter;
    // A bare value sets both ends of a range. An unreadable bare value sets both ends to the
    // default's min, so "abc" gives (9, 9). Vectors and rects fill their components in order, and
    // each one left unread keeps its default. A colour needs three or four numbers, ignores a
    // fifth and isn't clamped to 0..255. Alignment names ignore case.
    expectReads({
        {G::String, std::nullopt, "dflt"s, "dflt"s},
        {G::String, "MiXeD Case "s, "dflt"s, "MiXeD Case "s},

        {G::Int, std::nullopt, 7, 7},
        {G::Int, "42"s, 7, 42},
        {G::Int, " \t\n-17"s, 7, -17},
        {G::Int, "+5"s, 7, 5},
        {G::Int, "12px"s, 7, 12},
        {G::Int, "3.9"s, 7, 3},
        {G::Int, "abc"s, 7, 0},
        {G::Int, ""s, 7, 0},
        {G::Int, "- 3"s, 7, 0},

        {G::Float, std::nullopt, 7.5f, 7.5f},
        {G::Float, "1.5"s, 7.5f, 1.5f},
        {G::Float, " -0.25e2"s, 7.5f, -25.0f},
        {G::Float, ".5"s, 7.5f, 0.5f},
        {G::Float, "2.5kg"s, 7.5f, 2.5f},
        {G::Float, "3,5"s, 7.5f, 3.0f},
        {G::Float, "1e"s, 7.5f, 1.0f},
        {G::Float, "abc"s, 7.5f, 0.0f},
        {G::Float, "."s, 7.5f, 0.0f},
        // Not numbers in data: no NaN, no infinity, no hexadecimal.
        {G::Float, "nan"s, 7.5f, 0.0f},
        {G::Float, "-inf"s, 7.5f, 0.0f},
        {G::Float, "infinity"s, 7.5f, 0.0f},
        {G::Float, "0x10"s, 7.5f, 0.0f},

        {G::Bool, std::nullopt, true, true},
        {G::Bool, "true"s, false, true},
        {G::Bool, "false"s, true, false},
        {G::Bool, "TRUE"s, false, false},
        {G::Bool, "False"s, true, true},
        {G::Bool, "1"s, false, false},
        {G::Bool, "yes"s, false, false},
        {G::Bool, "true "s, false, false},

        {G::Range, std::nullopt, kRange, kRange},
        {G::Range, "(1.5, 3)"s, kRange, RandomRange{1.5f, 3.0f}},
        {G::Range, "( 1.5 ,3 )"s, kRange, RandomRange{1.5f, 3.0f}},
        {G::Range, "2"s, kRange, RandomRange{2.0f, 2.0f}},
        {G::Range, "(4"s, kRange, RandomRange{4.0f, 10.0f}},
        {G::Range, "(4 5)"s, kRange, RandomRange{4.0f, 10.0f}},
        {G::Range, "(x, 5)"s, kRange, kRange},
        {G::Range, "abc"s, kRange, RandomRange{9.0f, 9.0f}},

        {G::Vector2f, std::nullopt, Vector2<float>{9, 8}, Vector2<float>{9, 8}},
        {G::Vector2f, "1.5, -2"s, Vector2<float>{9, 8}, Vector2<float>{1.5f, -2.0f}},
        {G::Vector2f, " 3 ,4 "s, Vector2<float>{9, 8}, Vector2<float>{3, 4}},
        {G::Vector2f, "10"s, Vector2<float>{9, 8}, Vector2<float>{10, 8}},
        {G::Vector2f, "1;2"s, Vector2<float>{9, 8}, Vector2<float>{1, 8}},

        {G::Vector2i, "10,20"s, Vector2<int>{9, 8}, Vector2<int>{10, 20}},
        {G::Vector2i, "10"s, Vector2<int>{9, 8}, Vector2<int>{10, 8}},
        {G::Vector2i, "a,5"s, Vector2<int>{9, 8}, Vector2<int>{9, 8}},
        {G::Vector2i, "1.5, 2"s, Vector2<int>{9, 8}, Vector2<int>{1, 8}},
        {G::Vector2i, "3,,4"s, Vector2<int>{9, 8}, Vector2<int>{3, 8}},

        {G::Rect, "10, 20, 30, 40"s, Rect<int>{1, 2, 3, 4}, Rect<int>{10, 20, 30, 40}},
        {G::Rect, "10,20"s, Rect<int>{1, 2, 3, 4}, Rect<int>{10, 20, 3, 4}},
        {G::Rect, "-5 , 6 , x, 8"s, Rect<int>{1, 2, 3, 4}, Rect<int>{-5, 6, 3, 4}},

        {G::Color, std::nullopt, kColor, kColor},
        {G::Color, "255, 0, 0"s, kColor, Color{255 * k255, 0, 0, 0.4f}},
        {G::Color, "0,255,0,128"s, kColor, Color{0, 255 * k255, 0, 128 * k255}},
        {G::Color, "10, 20"s, kColor, kColor},
        {G::Color, "1, 2, x, 4"s, kColor, kColor},
        {G::Color, "510, -255, 0"s, kColor, Color{510 * k255, -255 * k255, 0, 0.4f}},
        {G::Color, "1, 2, 3, 4, 5"s, kColor, Color{1 * k255, 2 * k255, 3 * k255, 4 * k255}},

        {G::Alignment, std::nullopt, 42, 42},
        {G::Alignment, "upperleft"s, 42, 0},
        {G::Alignment, "Center"s, 42, 1},
        {G::Alignment, "BOTTOMCENTER"s, 42, 2},
        {G::Alignment, "topCenter"s, 42, 3},
        {G::Alignment, "upperright"s, 42, 4},
        {G::Alignment, "lowerleft"s, 42, 5},
        {G::Alignment, "LowerRight"s, 42, 6},
        {G::Alignment, "middle"s, 42, 42},
        {G::Alignment, ""s, 42, 42},
    });
}

// Records the data warnings for one test.
class WarningRecorder final : public IDataWarningSink {
public:
    // The recorder installs itself as the sink and remembers the previous one, which the
    // destructor puts back. Copies are deleted because a copy would put the previous sink back a
    // second time.
    WarningRecorder() : m_previous(setDataWarningSink(this)) {}
    ~WarningRecorder() { setDataWarningSink(m_previous); }
    WarningRecorder(const WarningRecorder&) = delete;
    WarningRecorder& operator=(const WarningRecorder&) = delete;
    void dataWarning(const std::string& text) override { warnings.push_back(text); }

    std::vector<std::string> warnings;

private:
    IDataWarningSink* m_previous;
};

// A warning is raised when a text is present but its numbers aren't read to the end; whitespace
// around a whole number is accepted. An empty text warns, while a missing key does not.
TEST(ParamsTest, NumbersNotReadWholeAreDataWarnings) {
    using G = Getter;
    struct Case {
        Getter getter;
        std::string text;
        Value def;
        bool warned;
    };
    const Case cases[] = {
        {G::Int, "42", 7, false},
        {G::Int, " -17 ", 7, false},
        {G::Int, "12px", 7, true},
        {G::Int, "abc", 7, true},
        {G::Int, "", 7, true},
        {G::Float, "1.5", 7.5f, false},
        {G::Float, "2.5kg", 7.5f, true},
        {G::Float, "nan", 7.5f, true},
        {G::Range, "(1.5, 3)", kRange, false},
        {G::Range, "( 1.5 ,3 )", kRange, false},
        {G::Range, "2", kRange, false},
        {G::Range, "(4 5)", kRange, true},
        {G::Range, "abc", kRange, true},
        {G::Vector2f, "10", Vector2<float>{9, 8}, false},
        {G::Vector2f, "1;2", Vector2<float>{9, 8}, true},
        {G::Vector2i, "3,,4", Vector2<int>{9, 8}, true},
        {G::Rect, "10, 20, 30, 40", Rect<int>{1, 2, 3, 4}, false},
        {G::Rect, "-5 , 6 , x, 8", Rect<int>{1, 2, 3, 4}, true},
        {G::Color, "255, 0, 0", kColor, false},
        {G::Color, "10, 20", kColor, true},
        {G::Color, "1, 2, 3, 4, 5", kColor, true},
        // Getters that read no numbers never warn.
        {G::String, "12px", "x"s, false},
        {G::Bool, "yes", false, false},
        {G::Alignment, "middle", 42, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        WarningRecorder recorder;
        Params params;
        // The key is stored as "V" but read as "v", so these reads also go through the
        // case-insensitive lookup.
        params.set("V", c.text);
        readWith(params, c.getter, c.def);
        // A failed read gives exactly one warning, never one per component.
        EXPECT_EQ(recorder.warnings.size(), c.warned ? 1u : 0u);
    }
    WarningRecorder recorder;
    Params params;
    params.set("Width", "12px");
    EXPECT_EQ(params.getInt("width", 0), 12);
    EXPECT_EQ(params.getInt("height", 5), 5);
    // The warning quotes the key in lower case and the text as written. The absent "height" keeps
    // its default and adds no warning.
    EXPECT_EQ(recorder.warnings, (std::vector<std::string>{"NOT A NUMBER: ATTRIBUTE \"width\" = \"12px\""}));
}

// Values beyond a type's range take its nearest limit. For floats, the limit applies to the value
// rather than the exponent: "0.0001e43" is 1e39 and gives FLT_MAX. Values too small for a float
// read as 0.
TEST(ParamsTest, OutOfRangeNumbersSaturate) {
    using G = Getter;
    expectReads({
        {G::Int, "2147483647"s, 7, INT_MAX},
        {G::Int, "2147483648"s, 7, INT_MAX},
        {G::Int, "-2147483648"s, 7, INT_MIN},
        {G::Int, "-99999999999999999999999"s, 7, INT_MIN},
        // The whole run of digits is consumed, so the comma after it still matches.
        {G::Vector2i, "99999999999, 5"s, Vector2<int>{9, 8}, Vector2<int>{INT_MAX, 5}},

        {G::Float, "1e39"s, 7.5f, FLT_MAX},
        {G::Float, "-1e39"s, 7.5f, -FLT_MAX},
        {G::Float, "1e99999999999999999999"s, 7.5f, FLT_MAX},
        {G::Float, "0.0001e43"s, 7.5f, FLT_MAX},
        {G::Float, "1000e-50"s, 7.5f, 0.0f},
        {G::Float, "1e-99999999999999999999"s, 7.5f, 0.0f},
        {G::Range, "(-1e39, 1e39)"s, kRange, RandomRange{-FLT_MAX, FLT_MAX}},
    });
}

// A number beyond its range reads as the nearest end of it, with a warning that gives the text as written and the
// value read, sign and all: the value read is not the one written.
TEST(ParamsTest, NumbersClampedToTheirRangeAreDataWarnings) {
    using G = Getter;
    // Only values changed by clamping warn. The 39-digit text is FLT_MAX written out, so nothing
    // changes; underflow to 0 and the int limits also stay silent.
    struct Case {
        Getter getter;
        std::string text;
        Value def;
        // The warning's "CLAMPED TO" value; empty when there is none.
        std::string clampedTo;
    };
    // The clamped value appears with six significant digits and its sign, as the float limit's
    // "3.40282e+38" shows.
    const Case cases[] = {
        {G::Float, "1e39", 7.5f, "3.40282e+38"},
        {G::Float, "-1e999", 7.5f, "-3.40282e+38"},
        {G::Float, "340282346638528859811704183484516925440", 7.5f, ""},
        {G::Float, "1000e-50", 7.5f, ""},
        {G::Range, "(-1e39, 2)", kRange, "-3.40282e+38"},
        {G::Range, "1e39", kRange, "3.40282e+38"},
        {G::Vector2f, "1, 1e40", Vector2<float>{9, 8}, "3.40282e+38"},
        {G::Int, "99999999999", 7, "2147483647"},
        {G::Int, "-99999999999", 7, "-2147483648"},
        {G::Int, "2147483647", 7, ""},
        {G::Int, "-2147483648", 7, ""},
        {G::Vector2i, "5, -3000000000", Vector2<int>{9, 8}, "-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        WarningRecorder recorder;
        Params params;
        params.set("V", c.text);
        readWith(params, c.getter, c.def);
        // Either no warning at all or exactly this one message, which quotes the lower-cased key
        // and the text as written.
        const std::vector<std::string> expected =
            c.clampedTo.empty() ? std::vector<std::string>()
                                : std::vector<std::string>{"NUMBER OUT OF RANGE: ATTRIBUTE \"v\" = \"" + c.text +
                                                           "\", CLAMPED TO " + c.clampedTo};
        EXPECT_EQ(recorder.warnings, expected);
    }
}

TEST(ParamsTest, KeysIgnoreCaseAndTheLastValueWins) {
    Params params;
    params.set("FontSize", "12");
    EXPECT_TRUE(params.has("FONTSIZE"));
    EXPECT_EQ(params.getString("fontsize", ""), "12");

    // addAttribute replaces the value under an equal key, so one entry remains, stored under the
    // lower-cased key.
    params.addAttribute("fontSIZE", "14");
    EXPECT_EQ(params.getInt("FontSize", 0), 14);
    ASSERT_EQ(params.entries().size(), 1u);
    EXPECT_EQ(params.begin()->first, "fontsize");

    // Keys go through the CP1252 case tables, not just ASCII: upper-case A with diaeresis.
    params.set("\xC4rger", "1");
    EXPECT_TRUE(params.has("\xE4RGER"));

    // setBool writes the texts "true" and "false", the only texts getBool accepts.
    params.setBool("Flag", true);
    EXPECT_EQ(params.getString("flag", ""), "true");
    params.setBool("flag", false);
    EXPECT_EQ(params.getString("flag", ""), "false");

    params.clear();
    EXPECT_FALSE(params.has("fontsize"));
    EXPECT_TRUE(params.entries().empty());
}

// The entries are kept in key order, which is why "blend" comes before "name" in the expected
// list.
TEST(ParamsTest, RecycledEntriesStoreAsFreshOnes) {
    // The parser's path: entries of one element's attributes carry the next element's, with the old
    // texts overwritten, keys lower-cased, and a repeated key keeping its later value.
    Params::Entries spare;
    Params params;
    params.addAttribute("Image", "res/long/path/to/a/picture.png", spare);
    params.addAttribute("Offset", "3, 4", spare);
    // clearInto empties the dictionary by moving its two entries into spare rather than freeing
    // them.
    params.clearInto(spare);
    EXPECT_TRUE(params.entries().empty());
    ASSERT_EQ(spare.size(), 2u);

    params.addAttribute("NAME", "a", spare);
    params.addAttribute("name", "b", spare);
    params.addAttribute("Blend", "add", spare);
    const Params::Entries expected = {{"blend", "add"}, {"name", "b"}};
    EXPECT_EQ(params.entries(), expected);
    // Spare ends empty because "NAME" and "Blend" each took one recycled entry, while the repeated
    // "name" overwrote its value in place.
    EXPECT_TRUE(spare.empty());
}

// Keys are lower-cased when stored, but values keep their case until lowerCaseValues changes every
// value.
TEST(ParamsTest, ValuesKeepTheirCaseUntilLowerCased) {
    Params params;
    params.set("Name", "MiXeD");
    EXPECT_EQ(params.getString("name", ""), "MiXeD");

    params.lowerCaseValues();
    EXPECT_EQ(params.getString("name", ""), "mixed");
    EXPECT_EQ(params.begin()->first, "name");
}

TEST(ParamsTest, CopyToReplacesEqualKeysAndKeepsTheRest) {
    Params source;
    source.set("A", "new");
    source.set("b", "added");
    Params target;
    target.set("a", "old");
    target.set("keep", "kept");

    // copyTo overwrites the target's equal keys, adds the new ones, keeps the rest in key order
    // and leaves the source unchanged.
    source.copyTo(target);

    EXPECT_EQ(target.entries(), (Params::Entries{{"a", "new"}, {"b", "added"}, {"keep", "kept"}}));
    EXPECT_EQ(source.entries(), (Params::Entries{{"a", "new"}, {"b", "added"}}));
}

TEST(ParamsTest, CopiesAreIndependentAndUncounted) {
    Ref<Params> original(new Params);
    original->set("a", "1");

    // As with any Object, a copy begins uncounted, and changing the copy's entries leaves the
    // original's alone.
    Params copy(*original);
    EXPECT_EQ(copy.getRefCount(), 0);
    EXPECT_EQ(original->getRefCount(), 1);
    copy.set("a", "2");
    EXPECT_EQ(original->getString("a", ""), "1");

    // Assignment copies the entries but keeps the target's own count.
    Ref<Params> target(new Params);
    *target = copy;
    EXPECT_EQ(target->getRefCount(), 1);
    EXPECT_EQ(target->getString("a", ""), "2");
}

TEST(RandomRangeTest, RangeOfWidthZeroAlwaysDrawsItsValue) {
    // A fixed seed makes every run draw the same values, so the checks can be reproduced.
    engine::srand(1);
    const RandomRange range{1.0f, 1.0f};
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(range.getRandom(), 1.0f);
    }
}

TEST(RandomRangeTest, DrawsReachBothEndsAndNothingBeyond) {
    engine::srand(12345);
    const RandomRange range{2.0f, 5.0f};
    float lowest = range.max;
    float highest = range.min;
    // Over 2^20 draws, both ends are expected to come up exactly, which shows the draw includes
    // min and max and gives nothing outside them.
    for (int i = 0; i < (1 << 20); ++i) {
        const float value = range.getRandom();
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_EQ(lowest, 2.0f);
    EXPECT_EQ(highest, 5.0f);
}

TEST(RandomRangeTest, EndsAtTheFloatLimitsDrawFiniteValues) {
    engine::srand(7);
    // The ends lie 2 * FLT_MAX apart, a gap that doesn't fit in a float; the second range gives
    // the same ends in reverse order.
    for (const RandomRange range : {RandomRange{-FLT_MAX, FLT_MAX}, RandomRange{FLT_MAX, -FLT_MAX}}) {
        for (int i = 0; i < 1000; ++i) {
            const float value = range.getRandom();
            ASSERT_TRUE(std::isfinite(value)) << value;
        }
    }
}

} // namespace
} // namespace engine
