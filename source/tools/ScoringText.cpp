// The formatter of the amounts in scoring texts and splats: one pass over the format, the conversion spelled out by
// hand.
#include "tools/ScoringText.h"

#include "engine/Text.h"

#include <cstdlib>
#include <string_view>

namespace {

struct Conversion {
    bool leftAlign = false;
    bool zeroPad = false;
    char signChar = 0; // '+', ' ' or none
    int width = 0;
    // Characters of the conversion from its "%" on; 0 when the text there is no conversion we accept.
    size_t length = 0;
};

Conversion parseConversion(std::string_view text) {
    Conversion c;
    size_t i = 1;
    for (; i < text.size(); ++i) {
        const char flag = text[i];
        if (flag == '-') {
            c.leftAlign = true;
        } else if (flag == '0') {
            c.zeroPad = true;
        } else if (flag == '+') {
            c.signChar = '+';
        } else if (flag == ' ') {
            c.signChar = c.signChar ? c.signChar : ' ';
        } else if (flag != '#') {
            break;
        }
    }
    int digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (++digits > 3) {
            return Conversion();
        }
        c.width = c.width * 10 + (text[i] - '0');
    }
    if (i >= text.size() || (text[i] != 'd' && text[i] != 'i')) {
        return Conversion();
    }
    c.length = i + 1;
    return c;
}

std::string convert(const Conversion& c, int value) {
    // Through long long, so the lowest int has a magnitude to print. The digits are grouped as every number the
    // game shows is, so "+1,300" over a path reads as the score it joins; a zero fill goes before the groups.
    const long long wide = value;
    std::string digits;
    engine::formatNumber(digits, std::to_string(std::llabs(wide)));
    std::string sign = wide < 0 ? "-" : (c.signChar ? std::string(1, c.signChar) : std::string());
    const size_t used = sign.size() + digits.size();
    const size_t width = static_cast<size_t>(c.width);
    if (used >= width) {
        return sign + digits;
    }
    const std::string fill(width - used, c.leftAlign || !c.zeroPad ? ' ' : '0');
    if (c.leftAlign) {
        return sign + digits + fill;
    }
    return c.zeroPad ? sign + fill + digits : fill + sign + digits;
}

} // namespace

std::string formatScoringText(const std::string& format, int value) {
    std::string out;
    out.reserve(format.size() + 12);
    bool converted = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        const Conversion c = converted ? Conversion() : parseConversion(std::string_view(format).substr(i));
        if (c.length == 0) {
            out += '%';
            continue;
        }
        out += convert(c, value);
        converted = true;
        i += c.length - 1;
    }
    return out;
}
