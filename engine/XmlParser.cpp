// The XML parser's state machine. Each character is counted for line and column, then handled by
// the current state; the transitions are those of the engine's XML dialect, quirks included.
#include "engine/XmlParser.h"

#include "engine/DocHandler.h"
#include "engine/Engine.h"
#include "engine/Exception.h"
#include "engine/Params.h"
#include "engine/Reader.h"
#include "engine/Text.h"

#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {

namespace {

enum class State : uint8_t {
    Prolog,
    Text,
    Entity,
    TagOpen,
    TagName,
    InTag,
    AttrName,
    AttrEquals,
    AttrValueStart,
    AttrValue,
    EmptyTagEnd,
    EndTag,
    Comment,
    Declaration,
    CData,
    Done,
};

// Which characters end a run of plain characters in each kind of state (XmlParser::plainRun): those
// the state's step does more with than append or ignore. Line breaks end every run, so that only
// step counts lines; so does NUL, which step refuses.
constexpr uint8_t kTextStop = 0x01;
constexpr uint8_t kTagNameStop = 0x02;
constexpr uint8_t kAttrNameStop = 0x04;
constexpr uint8_t kAttrValueStop = 0x08;
constexpr uint8_t kCloseStop = 0x10; // end tags, comments and CDATA sections
constexpr uint8_t kPrologStop = 0x20;
constexpr uint8_t kDeclarationStop = 0x40;

constexpr std::array<uint8_t, 256> kStops = [] {
    std::array<uint8_t, 256> stops{};
    auto mark = [&stops](std::string_view chars, uint8_t kinds) {
        for (const char c : chars) {
            stops[static_cast<unsigned char>(c)] |= kinds;
        }
    };
    mark("\r\n", 0x7f);
    stops[0] = 0x7f;
    mark(" \t\v\f", kTagNameStop | kAttrNameStop);
    mark("\t", kAttrValueStop);
    mark("<&", kTextStop);
    mark(">/-[E", kTagNameStop);
    mark("=", kAttrNameStop);
    mark("&\"'", kAttrValueStop);
    mark(">", kCloseStop | kDeclarationStop);
    mark("<", kPrologStop);
    return stops;
}();

std::string locationText(int64_t line, int64_t column) {
    char text[96];
    std::snprintf(text, sizeof text, "XML Location: near line %" PRId64 ", column %" PRId64, line, column);
    return text;
}

// A character reference's number read the way the C library's atoi reads it (glibc: strtol,
// saturating at the long range, then cut to int), of which the character keeps the low 8 bits.
char characterReference(const std::string& digits) {
    size_t i = 0;
    while (i < digits.size() && isCSpace(static_cast<unsigned char>(digits[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) {
        negative = digits[i] == '-';
        ++i;
    }
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) {
        const uint64_t digit = static_cast<uint64_t>(digits[i] - '0');
        if (magnitude > (UINT64_MAX - digit) / 10) {
            overflow = true;
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    constexpr uint64_t kLongMax = static_cast<uint64_t>(INT64_MAX);
    if (overflow || magnitude > kLongMax + (negative ? 1 : 0)) {
        // LONG_MAX ends in the byte 0xFF, LONG_MIN in 0x00.
        return negative ? '\0' : '\xFF';
    }
    const uint64_t value = negative ? 0 - magnitude : magnitude;
    return static_cast<char>(static_cast<unsigned char>(value & 0xFF));
}

class XmlParser {
public:
    // outerDepth: the elements still open in the parses this one runs inside (an included file's).
    XmlParser(DocHandler& handler, int64_t outerDepth) : m_handler(handler), m_outerDepth(outerDepth) {
        m_stack.reserve(8);
    }

    int64_t line() const { return m_line; }
    int64_t column() const { return m_column; }
    // The elements open here and in the parses around this one.
    int64_t depth() const { return m_outerDepth + m_depth; }

    // Reads and handles characters until the document ends normally.
    void run(Reader& reader) {
        // Exactly the engine's buffered reader (a derived reader may read differently): scan its
        // buffer in place, reading from it only the characters handled.
        if (typeid(reader) == typeid(InputStreamReader)) {
            auto* buffered = static_cast<InputStreamReader*>(&reader);
            while (!m_finished) {
                const std::string_view window = buffered->peekBuffered();
                if (window.empty()) {
                    endOfInput();
                    return;
                }
                const char* next = feed(window.data(), window.data() + window.size());
                buffered->skipBuffered(static_cast<size_t>(next - window.data()));
            }
            return;
        }
        while (!m_finished) {
            const int c = reader.read();
            if (c == -1) {
                endOfInput();
                return;
            }
            // A reader that gives bytes as signed characters is read as one that gives 0 to 255.
            m_finished = step(c & 0xFF);
        }
    }

private:
    void push(State state) { m_stack.push_back(state); }

    State pop() {
        if (m_stack.empty()) {
            return State::Prolog;
        }
        const State state = m_stack.back();
        m_stack.pop_back();
        return state;
    }

    [[noreturn]] void fail(const std::string& message) {
        if (gEngine) {
            gEngine->logPrintf("%s near line %" PRId64 ", column %" PRId64 "\n", message.c_str(), m_line, m_column);
        }
        throw Exception(message);
    }

    void endOfInput() {
        if (m_state != State::Done) {
            fail("missing end tag");
        }
        m_handler.endDocument();
    }

    void appendEntity() {
        const std::string& name = m_entityName;
        if (name == "lt") {
            m_buffer += '<';
        } else if (name == "gt") {
            m_buffer += '>';
        } else if (name == "amp") {
            m_buffer += '&';
        } else if (name == "quot") {
            m_buffer += '"';
        } else if (name == "apos") {
            m_buffer += '\'';
        } else if (!name.empty() && name[0] == '#') {
            m_buffer += characterReference(name.substr(1));
        } else {
            fail("Unknown entity: &" + name + ";");
        }
    }

    // target = buffer, then buffer cleared; swapping keeps both texts' storage for reuse.
    void takeBuffer(std::string& target) {
        target.swap(m_buffer);
        m_buffer.clear();
    }

    // Readers build their trees by recursion, so a document nested without end would overflow the stack there;
    // no file of the game comes near this depth.
    void checkDepth() {
        if (depth() + 1 > kMaxXmlElementDepth) {
            fail("Elements nested more than " + std::to_string(kMaxXmlElementDepth) + " deep");
        }
    }

    void startTag() {
        m_handler.startElement(m_tagName, m_attributes);
        m_tagName.clear();
        clearAttributes();
    }

    // The attributes' entries are kept for the next element's: no allocation per attribute.
    void clearAttributes() { m_attributes.clearInto(m_spareAttributes); }

    // Handles the characters of [p, end) until they run out or the document ends; returns the
    // first character not handled.
    const char* feed(const char* p, const char* end) {
        while (p != end) {
            if (!m_afterCarriageReturn) {
                p = plainRun(p, end);
                if (p == end) {
                    break;
                }
            }
            if (step(static_cast<unsigned char>(*p++))) {
                m_finished = true;
                break;
            }
        }
        return p;
    }

    // The leading characters of [p, end) that the current state would only append to the buffer
    // or ignore, handled in one go; returns the first character that needs step. Only called
    // when the previous character was not a carriage return (step handles the one after it).
    const char* plainRun(const char* p, const char* end) {
        switch (m_state) {
        case State::Text:
            return runOf<kTextStop, true>(p, end);
        case State::TagName:
            return runOf<kTagNameStop, true>(p, end);
        case State::AttrName:
            return runOf<kAttrNameStop, true>(p, end);
        case State::AttrValue:
            return runOf<kAttrValueStop, true>(p, end);
        case State::EndTag:
        case State::Comment:
        case State::CData:
            return runOf<kCloseStop, true>(p, end);
        case State::Prolog:
            return runOf<kPrologStop, false>(p, end);
        case State::Declaration:
            return runOf<kDeclarationStop, false>(p, end);
        default:
            return p;
        }
    }

    template <uint8_t stop, bool append>
    const char* runOf(const char* p, const char* end) {
        const char* q = p;
        while (q != end && !(kStops[static_cast<unsigned char>(*q)] & stop)) {
            ++q;
        }
        // No line break is in a run, so each of its characters adds 1 to the column.
        m_column += q - p;
        if constexpr (append) {
            m_buffer.append(p, q);
        }
        return q;
    }

    // Counts one character for line and column, then handles it; true when the document has
    // ended normally.
    bool step(int c) {
        if (m_afterCarriageReturn) {
            // CR LF is one line break; after a CR any other character keeps line and column.
            m_afterCarriageReturn = false;
            if (c == '\n') {
                return false;
            }
        } else if (c == '\n') {
            ++m_line;
            m_column = 0;
        } else if (c == '\r') {
            m_afterCarriageReturn = true;
            c = '\n';
            ++m_line;
            m_column = 0;
        } else {
            ++m_column;
        }
        // XML has no NUL. Taken in, a name holding one matches nothing its reader looks for, and the
        // element would lose that attribute without a word. Past the root element nothing is read.
        if (c == 0 && m_state != State::Done) {
            fail("NUL character in the document");
        }
        return handle(c);
    }

    // Handles one counted character; true when the document has ended normally.
    bool handle(int c) {
        const char ch = static_cast<char>(c);
        switch (m_state) {
        case State::Prolog:
            if (c == '<') {
                push(State::Text);
                m_state = State::TagOpen;
            }
            return false;

        case State::Text:
            if (c == '<') {
                push(State::Text);
                m_state = State::TagOpen;
                if (!m_buffer.empty()) {
                    m_handler.characters(m_buffer);
                    m_buffer.clear();
                }
            } else if (c == '&') {
                push(State::Text);
                m_state = State::Entity;
                m_entityName.clear();
            } else {
                m_buffer += ch;
            }
            return false;

        case State::Entity:
            if (c == ';') {
                m_state = pop();
                appendEntity();
            } else {
                m_entityName += ch;
            }
            return false;

        case State::TagOpen: {
            const State outer = pop();
            if (c == '/') {
                push(outer);
                m_state = State::EndTag;
            } else if (c == '?') {
                m_state = State::Declaration;
            } else {
                // The first character after "<" always starts the name, whatever it is.
                push(outer);
                m_state = State::TagName;
                m_tagName.clear();
                clearAttributes();
                m_buffer += ch;
            }
            return false;
        }

        case State::TagName:
            if (c == '>') {
                if (m_tagName.empty()) {
                    takeBuffer(m_tagName);
                }
                m_buffer.clear();
                checkDepth();
                ++m_depth;
                startTag();
                m_state = pop();
            } else if (c == '/') {
                m_state = State::EmptyTagEnd;
            } else if (c == '-' && m_buffer == "!-") {
                m_state = State::Comment;
            } else if (c == '[' && m_buffer == "![CDATA") {
                m_buffer.clear();
                m_state = State::CData;
            } else if (c == 'E' && m_buffer == "!DOCTYP") {
                m_buffer.clear();
                m_state = State::Declaration;
            } else if (isCSpace(c)) {
                takeBuffer(m_tagName);
                m_state = State::InTag;
            } else {
                m_buffer += ch;
            }
            return false;

        case State::InTag:
            if (c == '>') {
                m_state = pop();
                checkDepth();
                startTag();
                ++m_depth;
            } else if (c == '/') {
                m_state = State::EmptyTagEnd;
            } else if (c == '<') {
                fail("Error in tag processing. Can't open sub tag without closing tag first!");
            } else if (!isCSpace(c)) {
                m_state = State::AttrName;
                m_buffer += ch;
            }
            return false;

        case State::AttrName:
            if (isCSpace(c)) {
                takeBuffer(m_attributeName);
                m_state = State::AttrEquals;
            } else if (c == '=') {
                takeBuffer(m_attributeName);
                m_state = State::AttrValueStart;
            } else {
                m_buffer += ch;
            }
            return false;

        case State::AttrEquals:
            if (c == '=') {
                m_state = State::AttrValueStart;
            } else if (!isCSpace(c)) {
                fail("Error in attribute\tprocessing.");
            }
            return false;

        case State::AttrValueStart:
            if (c == '"' || c == '\'') {
                m_quote = ch;
                m_state = State::AttrValue;
            } else if (!isCSpace(c)) {
                fail("Error in attribute\tprocessing");
            }
            return false;

        case State::AttrValue:
            if (ch == m_quote) {
                m_attributes.addAttribute(m_attributeName, m_buffer, m_spareAttributes);
                m_buffer.clear();
                m_state = State::InTag;
            } else if (c == '\t' || c == '\r' || c == '\n') {
                // Dropped: a value written over several lines arrives joined.
            } else if (c == '&') {
                push(State::AttrValue);
                m_state = State::Entity;
                m_entityName.clear();
            } else {
                m_buffer += ch;
            }
            return false;

        case State::EmptyTagEnd:
            if (m_tagName.empty()) {
                takeBuffer(m_tagName);
            }
            if (c != '>') {
                fail("Expected >\tfor\ttag: <" + m_tagName + "/>");
            }
            checkDepth();
            m_handler.startElement(m_tagName, m_attributes);
            m_handler.endElement(m_tagName);
            if (m_depth == 0) {
                // A self-closing root: the document ends right here.
                m_handler.endDocument();
                return true;
            }
            m_buffer.clear();
            clearAttributes();
            m_tagName.clear();
            m_state = pop();
            return false;

        case State::EndTag:
            if (c == '>') {
                m_state = pop();
                takeBuffer(m_tagName);
                if (--m_depth == 0) {
                    m_state = State::Done;
                }
                m_handler.endElement(m_tagName);
            } else {
                m_buffer += ch;
            }
            return false;

        case State::Comment:
            if (c == '>' && m_buffer.ends_with("--")) {
                m_buffer.clear();
                m_state = pop();
            } else {
                m_buffer += ch;
            }
            return false;

        case State::Declaration:
            if (c == '>') {
                const State outer = pop();
                m_state = outer == State::Text ? State::Prolog : outer;
            }
            return false;

        case State::CData:
            if (c == '>' && m_buffer.ends_with("]]")) {
                m_buffer.resize(m_buffer.size() - 2);
                m_handler.characters(m_buffer);
                m_buffer.clear();
                m_state = pop();
            } else {
                m_buffer += ch;
            }
            return false;

        case State::Done:
            m_handler.endDocument();
            return true;
        }
        return false;
    }

    DocHandler& m_handler;
    const int64_t m_outerDepth;
    State m_state = State::Prolog;
    std::vector<State> m_stack;
    std::string m_buffer;
    std::string m_entityName;
    std::string m_tagName;
    std::string m_attributeName;
    char m_quote = '"';
    Params m_attributes;
    Params::Entries m_spareAttributes;
    int64_t m_depth = 0;
    int64_t m_line = 1;
    int64_t m_column = 0;
    bool m_afterCarriageReturn = false;
    bool m_finished = false;
};

} // namespace

namespace {

// The innermost parse running on each thread, for warnings that name the place they come from.
thread_local const XmlParser* tCurrentParser = nullptr;

class CurrentParserScope {
public:
    explicit CurrentParserScope(const XmlParser& parser) : m_previous(tCurrentParser) { tCurrentParser = &parser; }
    ~CurrentParserScope() { tCurrentParser = m_previous; }
    CurrentParserScope(const CurrentParserScope&) = delete;
    CurrentParserScope& operator=(const CurrentParserScope&) = delete;

private:
    const XmlParser* m_previous;
};

} // namespace

std::string currentXmlLocation() {
    return tCurrentParser ? locationText(tCurrentParser->line(), tCurrentParser->column()) : std::string();
}

bool parseXml(DocHandler* handler, Reader* reader) {
    XmlParser parser(*handler, tCurrentParser ? tCurrentParser->depth() : 0);
    const CurrentParserScope current(parser);
    try {
        handler->startDocument();
        parser.run(*reader);
        return true;
    } catch (Exception& e) {
        e.append(locationText(parser.line(), parser.column()));
        throw;
    } catch (const std::exception& e) {
        throw Exception(std::string(e.what()) + "\n" + locationText(parser.line(), parser.column()));
    } catch (...) {
        throw Exception("UNSPECIFIED ERROR\n" + locationText(parser.line(), parser.column()));
    }
}

} // namespace engine
