// Reading the description files: statements, options, numbers and note names.
#include "devtools/assetgen/Description.h"

#include "devtools/assetgen/SourceError.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace assetgen {

// Every parse error is raised here, so each message names the statement's file and line.
void Statement::fail(const std::string& message) const {
    throw SourceError(file, line, message);
}

// A present option goes through parseNumber, so "outline=2x" fails as not a number before any
// range check. An absent key returns fallback, which is not checked against the range.
double Statement::number(const std::string& key, double fallback, double low, double high) const {
    const auto found = options.find(key);
    if (found == options.end()) {
        return fallback;
    }
    const double value = parseNumber(*this, found->second);
    if (value < low || value > high) {
        std::ostringstream out;
        out << "\"" << key << "\" must lie between " << low << " and " << high;
        fail(out.str());
    }
    return value;
}

std::string Statement::text(const std::string& key, const std::string& fallback) const {
    const auto found = options.find(key);
    return found == options.end() ? fallback : found->second;
}

// Index 0 is the statement's keyword, so wordNumber(2, 6, 128) reads the third word. A missing
// word fails, naming the keyword and the index.
double Statement::wordNumber(size_t index, double low, double high) const {
    if (index >= words.size()) {
        fail("\"" + words[0] + "\" needs " + std::to_string(index) + " value(s)");
    }
    const double value = parseNumber(*this, words[index]);
    if (value < low || value > high) {
        std::ostringstream out;
        out << "\"" << words[index] << "\" must lie between " << low << " and " << high;
        fail(out.str());
    }
    return value;
}

// Keys are compared exactly, so "Outline" is unknown where "outline" is allowed; with an empty
// list, any option fails.
void Statement::allowOnly(const std::vector<std::string>& keys) const {
    for (const auto& [key, value] : options) {
        bool known = false;
        for (const std::string& allowed : keys) {
            known = known || key == allowed;
        }
        if (!known) {
            fail("unknown option \"" + key + "\"");
        }
    }
}

// Lines are counted from 1, including blank and comment lines, so errors point at the line as an
// editor shows it. A blank or comment-only line is dropped; a line of options alone fails.
std::vector<Statement> readDescription(const std::string& path, const std::string& shownName) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw SourceError(shownName, 0, "cannot be read");
    }
    std::vector<Statement> statements;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        // A comment starts with a "#" at the start of a word; inside one it is a sharp ("C#5").
        for (size_t hash = text.find('#'); hash != std::string::npos; hash = text.find('#', hash + 1)) {
            if (hash == 0 || text[hash - 1] == ' ' || text[hash - 1] == '\t') {
                text.erase(hash);
                break;
            }
        }
        Statement statement{shownName, number, {}, {}};
        std::istringstream words(text);
        std::string word;
        // Words are split on whitespace, so the format has no quoting and a value cannot contain a
        // blank.
        while (words >> word) {
            const size_t equals = word.find('=');
            if (equals == std::string::npos) {
                // Once an option is seen, a bare word is an error, so words stays exactly the
                // leading part of the line.
                if (!statement.options.empty()) {
                    statement.fail("\"" + word + "\" follows the options; write it before them");
                }
                statement.words.push_back(word);
            } else if (equals == 0 || equals + 1 == word.size()) {
                statement.fail("\"" + word + "\" is not key=value");
            } else {
                // The split is at the first '=', so "a=b=c" gives key "a" and value "b=c"; a
                // repeated key keeps its last value.
                statement.options[word.substr(0, equals)] = word.substr(equals + 1);
            }
        }
        if (!statement.words.empty()) {
            statements.push_back(std::move(statement));
        } else if (!statement.options.empty()) {
            statement.fail("options without a statement");
        }
    }
    return statements;
}

double parseNumber(const Statement& at, const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    // from_chars does not depend on the locale and must use up the whole text, so "12px" fails;
    // inf and nan parse but are refused by isfinite.
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end || !std::isfinite(value)) {
        at.fail("\"" + text + "\" is not a number");
    }
    return value;
}

int noteNumber(const std::string& text) {
    // Semitones above C for each letter, indexed from 'A'.
    static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') {
        return -1;
    }
    int semitone = kSteps[text[0] - 'A'];
    size_t at = 1;
    // A sharp adds a semitone and a flat takes one away; "Cb4" gives -1 + (4+1)*12 = 59, the B
    // below C4.
    if (text[at] == '#') {
        ++semitone;
        ++at;
    } else if (text[at] == 'b') {
        --semitone;
        ++at;
    }
    // Exactly one octave digit from 0 to 8 must remain, so "C10" and "C#" both give -1.
    if (at + 1 != text.size() || text[at] < '0' || text[at] > '8') {
        return -1;
    }
    // "A4" gives (4+1)*12 + 9 = 69, and "C4" gives 60.
    return (text[at] - '0' + 1) * 12 + semitone;
}

double parsePitch(const Statement& at, const std::string& text) {
    const int note = noteNumber(text);
    if (note >= 0) {
        // Equal temperament around A4 = 440 Hz: "C5" is 72, giving 440·2^(3/12) ≈ 523.25 Hz.
        return 440.0 * std::pow(2.0, (note - 69) / 12.0);
    }
    const double hertz = parseNumber(at, text);
    // Only plain numbers are checked against 1 to 20000 Hz; a note name is accepted whatever
    // frequency it gives.
    if (hertz < 1 || hertz > 20000) {
        at.fail("\"" + text + "\" is no note name and no frequency from 1 to 20000 Hz");
    }
    return hertz;
}

} // namespace assetgen
