// The XML parser as a table: input bytes to the exact event trace, or to the exact error text with
// its line and column. Every case runs through the buffered reader in one piece and in small
// pieces, and through plain character readers, which must all agree.
#include "engine/XmlParser.h"

#include "engine/Exception.h"
#include "engine/Reader.h"
#include "engine/Ref.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/RecordingDocHandler.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;
using namespace std::string_literals;

// A reader without a buffer of its own, one virtual call per character. signedBytes gives bytes
// from 0x80 up as negative values, the way a reader over signed characters does.
class CharReader final : public engine::Reader {
public:
    // signedBytes fixes how read() reports bytes from 0x80 up; the bulk read copies bytes
    // unchanged either way.
    CharReader(std::string bytes, bool signedBytes) : m_bytes(std::move(bytes)), m_signed(signedBytes) {}
    void close() override {}
    // Copies up to count bytes from the current position and returns how many, 0 once the input is
    // used up.
    int read(char* buffer, unsigned count) override {
        unsigned n = 0;
        for (; n < count && m_pos < m_bytes.size(); ++n) {
            buffer[n] = m_bytes[m_pos++];
        }
        return static_cast<int>(n);
    }
    // One byte per call, -1 after the last.
    int read() override {
        if (m_pos == m_bytes.size()) {
            return -1;
        }
        const char c = m_bytes[m_pos++];
        // Signed: a byte from 0x80 up comes out negative, 0xE9 as -23 (233 - 256).
        return m_signed ? static_cast<int>(static_cast<signed char>(c)) : static_cast<unsigned char>(c);
    }
    // Bytes handed out so far, used to see where the parser stopped reading.
    size_t position() const { return m_pos; }

private:
    std::string m_bytes;
    bool m_signed;
    size_t m_pos = 0;
};

// The four ways a case is fed: a buffered reader over the whole input, the same over 3-byte
// windows, and the one-byte reader unsigned and signed.
enum class ReaderKind { Buffered, BufferedInPieces, Plain, PlainSigned };

// The caller takes ownership, holding the result in a Ref.
engine::Reader* makeReader(ReaderKind kind, const std::string& bytes) {
    switch (kind) {
    case ReaderKind::Buffered:
        return new engine::InputStreamReader(new testsupport::MemoryStream(bytes));
    case ReaderKind::BufferedInPieces:
        // Windows of 3 bytes cut every construct somewhere.
        return new engine::InputStreamReader(new testsupport::MemoryStream(bytes, 3));
    case ReaderKind::Plain:
        return new CharReader(bytes, false);
    case ReaderKind::PlainSigned:
        return new CharReader(bytes, true);
    }
    // Not reached for any of the four kinds.
    return nullptr;
}

struct Outcome {
    Events events;
    std::string error; // empty when the parse ended normally
};

// Events are kept even when an error is thrown, so a case can state what was reported before it.
Outcome parse(const std::string& bytes, ReaderKind kind = ReaderKind::Buffered) {
    testsupport::RecordingDocHandler handler;
    engine::Ref<engine::Reader> reader(makeReader(kind, bytes));
    Outcome outcome;
    try {
        // parseXml must return true whenever it returns; every failure arrives as an
        // engine::Exception.
        EXPECT_TRUE(engine::parseXml(&handler, reader.get()));
    } catch (const engine::Exception& e) {
        outcome.error = e.what();
    }
    outcome.events = handler.events;
    return outcome;
}

// One row of the table; error also fixes the exact log line TraceOrError expects.
struct ParseCase {
    const char* name;
    std::string input;
    Events events; // for an error: the events before it
    std::string error;
};

// Lets gtest print a case by its name instead of its raw input bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

// Event names as the recording handler writes them; a trace that ends normally closes with kEnd,
// one cut by an error never does.
const std::string kStart = "startDocument";
const std::string kEnd = "endDocument";

// Each case runs under every reader kind, so its trace and place must come out the same whole, in
// 3-byte windows or byte by byte. Some traces show how text is turned: a decimal character
// reference keeps only its low byte, so &#321; gives 'A' as 321 = 256 + 65; &#x41; and &#; give a
// zero byte, though a literal NUL is an error; line breaks and tabs inside an attribute value are
// dropped; and attribute names are lower-cased while tag names are not.
const ParseCase kCases[] = {
    // Documents that end normally.
    {"SelfClosingRoot", "<root/>", {kStart, "<root>", "</root>", kEnd}, ""},
    {"SelfClosingRootWithAttributes",
     "<cell name=\"a\" weight='3'/>",
     {kStart, "<cell name=\"a\" weight=\"3\">", "</cell>", kEnd},
     ""},
    {"NestedElementsAndText",
     "<a>one<b>two</b>three</a>",
     {kStart, "<a>", "text \"one\"", "<b>", "text \"two\"", "</b>", "text \"three\"", "</a>", kEnd},
     ""},
    {"WhiteSpaceBetweenElementsIsText",
     "<a>\n  <b/>\n</a>",
     {kStart, "<a>", "text \"\\n  \"", "<b>", "</b>", "text \"\\n\"", "</a>", kEnd},
     ""},
    {"PrologSkipped",
     "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<!DOCTYPE root>\nstray text<r>x</r>",
     {kStart, "<r>", "text \"x\"", "</r>", kEnd},
     ""},
    {"TagNamesKeepTheirCase", "<Cell></Cell>", {kStart, "<Cell>", "</Cell>", kEnd}, ""},
    {"AttributeNamesLowerCasedLastWins",
     "<a Name='x' NAME=\"y\" Other='Z'/>",
     {kStart, "<a name=\"y\" other=\"Z\">", "</a>", kEnd},
     ""},
    {"AttributeBlanksAroundEquals", "<a x = '1'\ty\n=\n\"2\" ></a>", {kStart, "<a x=\"1\" y=\"2\">", "</a>", kEnd}, ""},
    {"AttributeValueOverLines",
     "<a v='one\n two\tthree\r\nfour'/>",
     {kStart, "<a v=\"one twothreefour\">", "</a>", kEnd},
     ""},
    {"QuoteOfTheOtherKindInValue",
     "<a v=\"it's\" w='say \"hi\"'/>",
     {kStart, "<a v=\"it's\" w=\"say \\\"hi\\\"\">", "</a>", kEnd},
     ""},
    {"NamedEntities",
     "<a t='&lt;&gt;&amp;&quot;&apos;'>&lt;&gt;&amp;&quot;&apos;</a>",
     {kStart, "<a t=\"<>&\\\"'\">", "text \"<>&\\\"'\"", "</a>", kEnd},
     ""},
    {"CharacterReferences",
     "<a>&#65;&#x41;&#321;&#-1;&#233;&# 66;&#;&#99999999999999999999;&#-99999999999999999999;</a>",
     {kStart, "<a>", "text \"A\\x00A\\xFF\\xE9B\\x00\\xFF\\x00\"", "</a>", kEnd},
     ""},
    {"EntitiesNotInCData", "<a><![CDATA[x<y>&amp;]]]></a>", {kStart, "<a>", "text \"x<y>&amp;]\"", "</a>", kEnd}, ""},
    {"CDataReportedOnItsOwn",
     "<a>pre<![CDATA[c]]>post</a>",
     {kStart, "<a>", "text \"pre\"", "text \"c\"", "text \"post\"", "</a>", kEnd},
     ""},
    {"EmptyCDataStillReported", "<a><![CDATA[]]></a>", {kStart, "<a>", "text \"\"", "</a>", kEnd}, ""},
    {"CommentsSkipped",
     "<a>x<!-- c -- > <b/> -->y<!---->z</a>",
     {kStart, "<a>", "text \"x\"", "text \"y\"", "text \"z\"", "</a>", kEnd},
     ""},
    {"CommentBeforeRootThenText", "<!-- c -->\n<a/>", {kStart, "text \"\\n\"", "<a>", "</a>", kEnd}, ""},
    {"EndTagNameNotChecked", "<a><b></c></a >", {kStart, "<a>", "<b>", "</c>", "</a >", kEnd}, ""},
    {"SecondRootNeverRead", "<a></a><b></b>", {kStart, "<a>", "</a>", kEnd}, ""},
    {"GarbageAfterRootNeverRead", "<a/><<<&bad;", {kStart, "<a>", "</a>", kEnd}, ""},
    {"InstructionInsideElementEndsInProlog",
     "<a>x<?pi?>ignored<b/>also ignored</a>",
     {kStart, "<a>", "text \"x\"", "<b>", "</b>", "text \"also ignored\"", "</a>", kEnd},
     ""},
    {"DoctypeInsideElementEndsInProlog",
     "<a>x<!DOCTYPE q>gone<b>in</b></a>",
     {kStart, "<a>", "text \"x\"", "<b>", "text \"in\"", "</b>", "</a>", kEnd},
     ""},
    {"FirstCharacterAfterLessThanStartsTheName", "<></>", {kStart, "<><>", "</><>", kEnd}, ""},
    {"HighBytesTakenAsTheyAre",
     "<a t='\xE9'>\xFF\x80\x81</a>",
     {kStart, "<a t=\"\\xE9\">", "text \"\\xFF\\x80\\x81\"", "</a>", kEnd},
     ""},
    {"CrLfIsOneLineFeed", "<a>\r\nx\r\n</a>", {kStart, "<a>", "text \"\\nx\\n\"", "</a>", kEnd}, ""},
    {"LoneCrBecomesLineFeed", "<a>\rx\r\r</a>", {kStart, "<a>", "text \"\\nx\\n\\r\"", "</a>", kEnd}, ""},

    // Errors, with the events before them.
    {"EmptyInput", "", {kStart}, "missing end tag\nXML Location: near line 1, column 0"},
    {"TextWithoutTag", "hello", {kStart}, "missing end tag\nXML Location: near line 1, column 5"},
    {"UnclosedRoot",
     "<a>\n<b></b>",
     {kStart, "<a>", "text \"\\n\"", "<b>", "</b>"},
     "missing end tag\nXML Location: near line 2, column 7"},
    {"UnclosedComment", "<a><!-- x", {kStart, "<a>"}, "missing end tag\nXML Location: near line 1, column 9"},
    {"UnknownEntity", "<a>&nbsp;</a>", {kStart, "<a>"}, "Unknown entity: &nbsp;\nXML Location: near line 1, column 9"},
    {"EntityNamesAreCaseSensitive",
     "<a v='&LT;'/>",
     {kStart},
     "Unknown entity: &LT;\nXML Location: near line 1, column 10"},
    {"UnknownEntityAfterCrLf",
     "<a>\r\n&bad;</a>",
     {kStart, "<a>"},
     "Unknown entity: &bad;\nXML Location: near line 2, column 5"},
    {"UnknownEntityAfterLf",
     "<a>\n&bad;</a>",
     {kStart, "<a>"},
     "Unknown entity: &bad;\nXML Location: near line 2, column 5"},
    // After a lone CR the next character keeps line and column.
    {"UnknownEntityAfterLoneCr",
     "<a>\r&bad;</a>",
     {kStart, "<a>"},
     "Unknown entity: &bad;\nXML Location: near line 2, column 4"},
    {"AttributeWithoutQuotes",
     "<a x=1>",
     {kStart},
     "Error in attribute\tprocessing\nXML Location: near line 1, column 6"},
    {"AttributeWithoutEquals",
     "<a x y='1'>",
     {kStart},
     "Error in attribute\tprocessing.\nXML Location: near line 1, column 6"},
    {"SubTagInsideStartTag",
     "<a\n  <b>",
     {kStart},
     "Error in tag processing. Can't open sub tag without closing tag first!\nXML Location: near line 2, column 3"},
    {"SlashNotFollowedByGreaterThan",
     "<a x='1'/ >",
     {kStart},
     "Expected >\tfor\ttag: <a/>\nXML Location: near line 1, column 10"},
    {"SlashAfterNameNotFollowedByGreaterThan",
     "<r><item/x>",
     {kStart, "<r>"},
     "Expected >\tfor\ttag: <item/>\nXML Location: near line 1, column 10"},
    // XML has no NUL: refused wherever the document has it, counted like any other character.
    {"NulInAttributeName",
     "<screen>\n<image x\0='5'/></screen>"s,
     {kStart, "<screen>", "text \"\\n\""},
     "NUL character in the document\nXML Location: near line 2, column 9"},
    {"NulInText",
     "<a>x\0y</a>"s,
     {kStart, "<a>"},
     "NUL character in the document\nXML Location: near line 1, column 5"},
    {"NulInAttributeValue",
     "<a v='\0'/>"s,
     {kStart},
     "NUL character in the document\nXML Location: near line 1, column 7"},
    {"NulInComment",
     "<a><!--\0--></a>"s,
     {kStart, "<a>"},
     "NUL character in the document\nXML Location: near line 1, column 8"},
    {"NulBeforeTheRoot", "\0<a/>"s, {kStart}, "NUL character in the document\nXML Location: near line 1, column 1"},
    {"NulAfterLoneCr",
     "<a>\r\0</a>"s,
     {kStart, "<a>"},
     "NUL character in the document\nXML Location: near line 2, column 0"},
    {"NulAfterTheRootNeverRead", "<a></a>\0"s, {kStart, "<a>", "</a>", kEnd}, ""},
};

// The engine receives what the parser logs, so each case can check the log line that goes with its
// error.
class XmlParserTableTest : public testing::TestWithParam<ParseCase> {
protected:
    testsupport::TestEngine engine;
};

// Some cases expect no error where input looks wrong: end-tag names are not matched, and reading
// stops when the root closes, so a second root, stray '<' or NUL after it is never seen.
TEST_P(XmlParserTableTest, TraceOrError) {
    const ParseCase& c = GetParam();
    for (const ReaderKind kind :
         {ReaderKind::Buffered, ReaderKind::BufferedInPieces, ReaderKind::Plain, ReaderKind::PlainSigned}) {
        SCOPED_TRACE(static_cast<int>(kind));
        if (kind == ReaderKind::PlainSigned && c.input.find('\xFF') != std::string::npos) {
            continue; // a signed reader gives 0xFF as -1, the end of the input
        }
        // One engine serves all four kinds, so its log is emptied before each.
        engine.log.clear();
        const Outcome outcome = parse(c.input, kind);
        EXPECT_EQ(outcome.events, c.events);
        EXPECT_EQ(outcome.error, c.error);
        if (!c.error.empty()) {
            // The parser's own errors are logged with their place as well.
            std::string logged = c.error.substr(0, c.error.find("\nXML Location: "));
            logged += " " + c.error.substr(c.error.find("near line ")) + "\n";
            // Compared whole, so an error must be logged exactly once and nothing else logged.
            EXPECT_EQ(engine.log, logged);
        }
    }
}

// Test names come from the case names, which gtest requires to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, XmlParserTableTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// Each LF in lf becomes CR LF in crlf; both must give the same trace and the same place, since a
// CR LF pair counts as one line break.
TEST(XmlParserTest, CrLfAndLfGiveTheSameTextAndLines) {
    const std::string lf = "<a>\n<b v='1'>x\ny</b>\n&oops;</a>";
    std::string crlf;
    for (const char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    testsupport::TestEngine engine;
    const Outcome a = parse(lf);
    const Outcome b = parse(crlf);
    EXPECT_EQ(a.events, b.events);
    EXPECT_EQ(a.error, b.error);
    EXPECT_EQ(a.error, "Unknown entity: &oops;\nXML Location: near line 4, column 6");
}

TEST(XmlParserTest, StopsReadingRightAfterTheRoot) {
    testsupport::TestEngine engine;
    for (const char* input : {"<root a='1'/>rest", "<root>x</root>rest"}) {
        testsupport::RecordingDocHandler handler;
        // A self-closing root ends at its ">"; an end tag ends once the next character is read.
        const bool selfClosing = std::string(input).find("/>") != std::string::npos;
        {
            // Scoped so the reader is released before the plain reader runs.
            engine::Ref<engine::InputStreamReader> reader(
                new engine::InputStreamReader(new testsupport::MemoryStream(input)));
            EXPECT_TRUE(engine::parseXml(&handler, reader.get()));
            // After "/>" the next byte is still unread, 'r'; after "</root>" the parser has taken
            // one more, so 'e' follows.
            EXPECT_EQ(reader->read(), selfClosing ? 'r' : 'e') << input;
        }
        CharReader plain(input, false);
        testsupport::RecordingDocHandler plainHandler;
        EXPECT_TRUE(engine::parseXml(&plainHandler, &plain));
        // The same stop counted in bytes: 13 for "<root a='1'/>rest", where rest begins at 13, and
        // 15 for "<root>x</root>rest", one past the 14 where rest begins.
        EXPECT_EQ(plain.position(), std::string(input).find("rest") + (selfClosing ? 0 : 1));
        EXPECT_EQ(plainHandler.events, handler.events);
    }
}

// Throws from startElement on the element named "boom".
class ThrowingHandler final : public testsupport::RecordingDocHandler {
public:
    // Which kind of exception the handler throws on boom.
    enum class What { Engine, Standard, Other };
    explicit ThrowingHandler(What what) : m_what(what) {}
    void startElement(const std::string& name, const engine::Params& attributes) override {
        // The element is recorded before anything is thrown, so the trace ends with boom.
        RecordingDocHandler::startElement(name, attributes);
        if (name != "boom") {
            return;
        }
        switch (m_what) {
        case What::Engine:
            throw engine::Exception("HANDLER FAILED");
        case What::Standard:
            throw std::runtime_error("standard failure");
        case What::Other:
            throw 42;
        }
    }

private:
    What m_what;
};

// Runs a fixed document whose third line holds boom, and returns the error text or "(no error)".
std::string parseWithThrowingHandler(ThrowingHandler::What what) {
    ThrowingHandler handler(what);
    engine::Ref<engine::Reader> reader(
        new engine::InputStreamReader(new testsupport::MemoryStream("<a>\n  <b/>\n  <boom x='1'/>\n</a>")));
    try {
        engine::parseXml(&handler, reader.get());
    } catch (const engine::Exception& e) {
        // Nothing after the throw was reported to the handler.
        EXPECT_EQ(handler.events.back(), "<boom x=\"1\">");
        return e.what();
    }
    return "(no error)";
}

TEST(XmlParserTest, HandlerErrorsGainTheLocation) {
    testsupport::TestEngine engine;
    EXPECT_EQ(parseWithThrowingHandler(ThrowingHandler::What::Engine),
              "HANDLER FAILED\nXML Location: near line 3, column 15");
    // A standard exception keeps its what() text; anything else becomes UNSPECIFIED ERROR.
    EXPECT_EQ(parseWithThrowingHandler(ThrowingHandler::What::Standard),
              "standard failure\nXML Location: near line 3, column 15");
    EXPECT_EQ(parseWithThrowingHandler(ThrowingHandler::What::Other),
              "UNSPECIFIED ERROR\nXML Location: near line 3, column 15");
    // Only the parser's own errors are logged by the parser.
    EXPECT_EQ(engine.log, "");
}

// No TestEngine here: parsing and thrown errors work without one.
TEST(XmlParserTest, WorksWithoutAnEngine) {
    const Outcome ok = parse("<a>x</a>");
    EXPECT_EQ(ok.events, (Events{kStart, "<a>", "text \"x\"", "</a>", kEnd}));
    EXPECT_EQ(parse("<a>").error, "missing end tag\nXML Location: near line 1, column 3");
}

// Readers build their trees by recursion: a document nested without end must stop at the parser, in each form
// an element can open, whatever the reader.
TEST(XmlParserTest, NestingPastTheLimitIsAnError) {
    const int limit = engine::kMaxXmlElementDepth;
    // depth elements in all: depth - 1 copies of open around innermost, then as many </g>.
    auto nested = [](int depth, const std::string& open, const std::string& innermost) {
        std::string text;
        for (int i = 1; i < depth; ++i) {
            text += open;
        }
        text += innermost;
        for (int i = 1; i < depth; ++i) {
            text += "</g>";
        }
        return text;
    };
    for (const std::string open : {"<g>", "<g a='1'>"}) {
        for (const std::string innermost : {"<g/>", "<g></g>", "<g a='1'></g>"}) {
            // No signed reader: the input has no byte from 0x80 up.
            for (const ReaderKind kind : {ReaderKind::Buffered, ReaderKind::BufferedInPieces, ReaderKind::Plain}) {
                // Exactly at the limit there is no error.
                EXPECT_EQ(parse(nested(limit, open, innermost), kind).error, "") << open << innermost;
                const std::string tooDeep = nested(limit + 1, open, innermost);
                // The error falls on the '>' ending the innermost start tag, after limit copies of
                // open: for "<g>" and "<g/>", 256 × 3 + 4 = 772.
                const std::string column = std::to_string(limit * open.size() + innermost.find('>') + 1);
                EXPECT_EQ(parse(tooDeep, kind).error, "Elements nested more than 256 deep\n"
                                                      "XML Location: near line 1, column " +
                                                          column)
                    << open << innermost;
            }
        }
    }
    // A hundred thousand levels stop as quickly as one too many.
    EXPECT_NE(parse(nested(100000, "<group>", "<group/>")).error.find("nested more than 256 deep"), std::string::npos);
}

// Long text and a long attribute value must each arrive as a single event, whatever the reads they
// span.
TEST(XmlParserTest, LongTextAcrossManyReaderBuffers) {
    std::string text;
    // 20000 letters with a CR LF after every hundredth, 200 line breaks in all.
    for (int i = 0; i < 20000; ++i) {
        text += static_cast<char>('a' + i % 26);
        if (i % 100 == 99) {
            text += "\r\n";
        }
    }
    std::string expected;
    // The expected text is the same with every CR removed.
    for (const char c : text) {
        if (c != '\r') {
            expected += c;
        }
    }
    const Outcome outcome = parse("<a v='" + std::string(5000, 'v') + "'>" + text + "</a>");
    // Five events: start, <a>, a single text event, </a> and end.
    ASSERT_EQ(outcome.events.size(), 5u);
    EXPECT_EQ(outcome.events[1], "<a v=\"" + std::string(5000, 'v') + "\">");
    EXPECT_EQ(outcome.events[2], testsupport::quoteXmlText(expected).insert(0, "text "));
}

} // namespace
