// Message inserts: the format is read whole first, so that every argument's kind is known before the first
// one is taken from the list; then each insert is printed through a conversion rebuilt from its checked parts.
#include "plat/MessageFormat.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <variant>
#include <vector>

namespace plat {

namespace {

constexpr int kMaxArgument = 99;

// How an argument is taken from the list. Integers narrower than int arrive as int.
enum class Kind { None, Int, Long, LongLong, String, Pointer };

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Int:
        return "an int";
    case Kind::Long:
        return "a long";
    case Kind::LongLong:
        return "a long long";
    case Kind::String:
        return "a string";
    case Kind::Pointer:
        return "a pointer";
    case Kind::None:
        break;
    }
    return "nothing";
}

// A width or precision: absent, digits of the format, or taken from an argument ("*").
struct Amount {
    enum class From { None, Digits, Argument } from = From::None;
    long long digits = 0;
    int argument = 0;
};

struct Insert {
    int argument = 0;
    std::string flags;
    Amount width;
    Amount precision;
    // The length modifier as printf knows it: "", "hh", "h", "l" or "ll".
    std::string length;
    char conversion = 's';
};

// A piece of the message: text to copy, or an insert.
using Piece = std::variant<std::string, Insert>;

struct Parsed {
    std::vector<Piece> pieces;
    std::array<Kind, kMaxArgument + 1> kinds{};
    int highest = 0;
};

class Parser {
public:
    Parser(std::string_view format, Parsed& parsed, std::string& error)
        : m_text(format), m_parsed(parsed), m_error(error) {}

    bool parse() {
        std::string literal;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c != '%') {
                literal += c;
                continue;
            }
            if (m_at == m_text.size()) {
                return fail("a \"%\" ends the format");
            }
            const char next = m_text[m_at];
            if (next == '0') {
                // The message ends here; whatever follows is not part of it.
                break;
            }
            if (next >= '1' && next <= '9') {
                m_parsed.pieces.emplace_back(std::move(literal));
                literal.clear();
                if (!parseInsert()) {
                    return false;
                }
                continue;
            }
            ++m_at;
            switch (next) {
            case 'n':
                literal += '\n';
                break;
            case 'r':
                literal += '\r';
                break;
            case 't':
                literal += '\t';
                break;
            default:
                literal += next;
                break;
            }
        }
        m_parsed.pieces.emplace_back(std::move(literal));
        return true;
    }

private:
    bool fail(const std::string& reason) {
        m_error = reason;
        return false;
    }

    bool peek(char c) const { return m_at < m_text.size() && m_text[m_at] == c; }
    bool peekDigit() const { return m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9'; }

    // Up to two digits, as the platform reads an insert's number: "%123" is insert 12 and a "3".
    int readArgumentNumber() {
        int number = m_text[m_at++] - '0';
        if (peekDigit()) {
            number = number * 10 + (m_text[m_at++] - '0');
        }
        return number;
    }

    bool readAmount(Amount& amount, int& nextArgument) {
        if (peek('*')) {
            ++m_at;
            amount.from = Amount::From::Argument;
            amount.argument = nextArgument++;
            return true;
        }
        if (!peekDigit()) {
            return false;
        }
        amount.from = Amount::From::Digits;
        while (peekDigit()) {
            // Anything past this is far beyond what a message holds; it is kept from overflowing.
            amount.digits = std::min<long long>(amount.digits * 10 + (m_text[m_at++] - '0'), 1LL << 40);
        }
        return true;
    }

    bool parseInsert() {
        Insert insert;
        const int number = readArgumentNumber();
        const std::string name = "%" + std::to_string(number);
        int nextArgument = number;
        if (peek('!')) {
            ++m_at;
            const std::size_t close = m_text.find('!', m_at);
            if (close == std::string_view::npos) {
                return fail("the type of " + name + " has no closing \"!\"");
            }
            const std::string_view type = m_text.substr(m_at, close - m_at);
            // None of the parts below takes a "!", so each stops at the closing one at the latest.
            while (m_at < close && std::string_view("-+ #0").find(m_text[m_at]) != std::string_view::npos) {
                insert.flags += m_text[m_at++];
            }
            readAmount(insert.width, nextArgument);
            if (peek('.')) {
                ++m_at;
                if (!readAmount(insert.precision, nextArgument)) {
                    // "." alone is a precision of 0, as in printf.
                    insert.precision.from = Amount::From::Digits;
                }
            }
            const std::string_view rest = m_text.substr(m_at, close - m_at);
            if (!readType(rest, insert)) {
                return fail("the type \"" + std::string(type) + "\" of " + name + " is not one an argument may have");
            }
            m_at = close + 1;
        }
        insert.argument = nextArgument;
        if (insert.argument > kMaxArgument) {
            return fail(name + " takes argument " + std::to_string(insert.argument) + ", past the last one, " +
                        std::to_string(kMaxArgument));
        }
        for (int argument = number; argument < insert.argument; ++argument) {
            if (!give(argument, Kind::Int)) {
                return false;
            }
        }
        if (!give(insert.argument, kindOf(insert))) {
            return false;
        }
        m_parsed.pieces.emplace_back(std::move(insert));
        return true;
    }

    // The length and the conversion, and nothing after them; then the flags and the precision must be ones
    // printf defines for that conversion.
    static bool readType(std::string_view type, Insert& insert) {
        static constexpr std::pair<std::string_view, std::string_view> kLengths[] = {
            {"hh", "hh"}, {"h", "h"}, {"ll", "ll"}, {"l", "l"}, {"I64", "ll"}, {"I32", ""}};
        for (const auto& [written, printfLength] : kLengths) {
            if (type.substr(0, written.size()) == written) {
                insert.length = printfLength;
                type.remove_prefix(written.size());
                break;
            }
        }
        if (type.size() != 1) {
            return false;
        }
        insert.conversion = type.front();
        const auto onlyFlags = [&insert](std::string_view allowed) {
            return insert.flags.find_first_not_of(allowed) == std::string::npos;
        };
        const bool hasPrecision = insert.precision.from != Amount::From::None;
        switch (insert.conversion) {
        case 'd':
        case 'i':
        case 'u':
            return onlyFlags("-+ 0");
        case 'o':
        case 'x':
        case 'X':
            return onlyFlags("-+ #0");
        case 's':
            return insert.length.empty() && onlyFlags("-");
        case 'c':
        case 'p':
            // A wide character ("lc") has no place in this program's text.
            return insert.length.empty() && onlyFlags("-") && !hasPrecision;
        default:
            // Floating point, as on the platform, and anything else.
            return false;
        }
    }

    static Kind kindOf(const Insert& insert) {
        switch (insert.conversion) {
        case 's':
            return Kind::String;
        case 'p':
            return Kind::Pointer;
        default:
            break;
        }
        if (insert.length == "l") {
            return Kind::Long;
        }
        if (insert.length == "ll") {
            return Kind::LongLong;
        }
        return Kind::Int;
    }

    bool give(int argument, Kind kind) {
        Kind& known = m_parsed.kinds[static_cast<std::size_t>(argument)];
        if (known != Kind::None && known != kind) {
            return fail("argument " + std::to_string(argument) + " is " + kindName(known) + " in one insert and " +
                        kindName(kind) + " in another");
        }
        known = kind;
        m_parsed.highest = std::max(m_parsed.highest, argument);
        return true;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    Parsed& m_parsed;
    std::string& m_error;
};

struct Value {
    long long integer = 0;
    const char* string = nullptr;
    void* pointer = nullptr;
};

// An amount as printf digits, bounded by the room there is: a wider field could never fit anyway, and printf
// is not asked to pad out a width of billions. Empty when absent, or for a negative precision, which printf
// also ignores; a negative width from an argument is "-" and its size, as printf reads it.
std::string amountText(const Amount& amount, const std::vector<Value>& values, std::size_t capacity, bool isPrecision) {
    long long value = amount.digits;
    if (amount.from == Amount::From::None) {
        return {};
    }
    if (amount.from == Amount::From::Argument) {
        value = values[static_cast<std::size_t>(amount.argument)].integer;
    }
    std::string text;
    if (value < 0) {
        if (isPrecision) {
            return {};
        }
        text = "-";
        value = -value;
    }
    return text + std::to_string(std::min<long long>(value, static_cast<long long>(capacity)));
}

// The insert printed through a conversion rebuilt from its checked parts and the value of its kind, onto out.
// False when out would no longer fit in capacity characters with its zero.
bool printInsert(const Insert& insert, const Value& value, const std::vector<Value>& values, std::size_t capacity,
                 std::string& out) {
    std::string directive = "%" + insert.flags + amountText(insert.width, values, capacity, false);
    if (insert.precision.from != Amount::From::None) {
        const std::string precision = amountText(insert.precision, values, capacity, true);
        if (!precision.empty()) {
            directive += "." + precision;
        }
    }
    directive += insert.length;
    directive += insert.conversion;

    // The printf format here is never text of the message: it is rebuilt from parts checked against the one
    // conversion the argument's kind allows. That check stands in for the compiler's, which needs a literal.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const auto print = [&](char* buffer, std::size_t size) -> int {
        const bool isUnsigned = std::string_view("ouxX").find(insert.conversion) != std::string_view::npos;
        switch (insert.conversion) {
        case 's':
            return std::snprintf(buffer, size, directive.c_str(), value.string != nullptr ? value.string : "(null)");
        case 'p':
            return std::snprintf(buffer, size, directive.c_str(), value.pointer);
        default:
            break;
        }
        if (insert.length == "ll") {
            return isUnsigned
                       ? std::snprintf(buffer, size, directive.c_str(), static_cast<unsigned long long>(value.integer))
                       : std::snprintf(buffer, size, directive.c_str(), value.integer);
        }
        if (insert.length == "l") {
            const long number = static_cast<long>(value.integer);
            return isUnsigned ? std::snprintf(buffer, size, directive.c_str(), static_cast<unsigned long>(number))
                              : std::snprintf(buffer, size, directive.c_str(), number);
        }
        const int number = static_cast<int>(value.integer);
        return isUnsigned ? std::snprintf(buffer, size, directive.c_str(), static_cast<unsigned>(number))
                          : std::snprintf(buffer, size, directive.c_str(), number);
    };
#pragma GCC diagnostic pop
    const int length = print(nullptr, 0);
    if (length < 0 || out.size() + static_cast<std::size_t>(length) >= capacity) {
        return false;
    }
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(length) + 1);
    print(out.data() + at, static_cast<std::size_t>(length) + 1);
    out.resize(at + static_cast<std::size_t>(length));
    return true;
}

} // namespace

bool formatMessage(std::string_view format, va_list* args, std::size_t capacity, std::string& result,
                   std::string& error) {
    Parsed parsed;
    if (!Parser(format, parsed, error).parse()) {
        return false;
    }
    if (parsed.highest > 0 && args == nullptr) {
        error = "the format has inserts but no arguments were given";
        return false;
    }
    for (int argument = 1; argument <= parsed.highest; ++argument) {
        if (parsed.kinds[static_cast<std::size_t>(argument)] == Kind::None) {
            error = "the format uses %" + std::to_string(parsed.highest) + " but not %" + std::to_string(argument) +
                    ", so the arguments after it cannot be found";
            return false;
        }
    }

    std::vector<Value> values(static_cast<std::size_t>(parsed.highest) + 1);
    if (parsed.highest > 0) {
        va_list list;
        va_copy(list, *args);
        for (int argument = 1; argument <= parsed.highest; ++argument) {
            Value& value = values[static_cast<std::size_t>(argument)];
            switch (parsed.kinds[static_cast<std::size_t>(argument)]) {
            case Kind::Int:
                value.integer = va_arg(list, int);
                break;
            case Kind::Long:
                value.integer = va_arg(list, long);
                break;
            case Kind::LongLong:
                value.integer = va_arg(list, long long);
                break;
            case Kind::String:
                value.string = va_arg(list, const char*);
                break;
            case Kind::Pointer:
                value.pointer = va_arg(list, void*);
                break;
            case Kind::None:
                break;
            }
        }
        va_end(list);
    }

    std::string out;
    for (const Piece& piece : parsed.pieces) {
        bool fits = false;
        if (const auto* text = std::get_if<std::string>(&piece)) {
            out += *text;
            fits = out.size() < capacity;
        } else {
            const Insert& insert = std::get<Insert>(piece);
            fits = printInsert(insert, values[static_cast<std::size_t>(insert.argument)], values, capacity, out);
        }
        if (!fits) {
            error = "the message is longer than " + std::to_string(capacity > 0 ? capacity - 1 : 0) + " characters";
            return false;
        }
    }
    result = std::move(out);
    return true;
}

} // namespace plat
