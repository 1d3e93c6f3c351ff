// The small text format shared by the sound, music, animation and font descriptions: one statement a line,
// words separated by blanks, "key=value" options after the leading words, "#" at the start of a word
// beginning a comment.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace assetgen {

struct Statement {
    std::string file;
    int line = 0;
    std::vector<std::string> words;             // the leading words, before any option
    std::map<std::string, std::string> options; // key=value pairs

    // Errors name the file and the line of this statement.
    [[noreturn]] void fail(const std::string& message) const;
    // The option as a number within [low, high], or fallback when absent.
    double number(const std::string& key, double fallback, double low, double high) const;
    std::string text(const std::string& key, const std::string& fallback) const;
    bool has(const std::string& key) const { return options.count(key) != 0; }
    // Word index as a number within [low, high].
    double wordNumber(size_t index, double low, double high) const;
    // Fails on any option not in the list, so a misspelt key is never ignored.
    void allowOnly(const std::vector<std::string>& keys) const;
};

// Reads a description file; a missing file is an error naming it.
std::vector<Statement> readDescription(const std::string& path, const std::string& shownName);

// A number in the C locale, or fails.
double parseNumber(const Statement& at, const std::string& text);

// A frequency in hertz from a note name ("A4", "C#5", "Bb3") or a plain number; fails on anything else.
double parsePitch(const Statement& at, const std::string& text);
// The MIDI number of a note name (C4 = 60); -1 when text is no note name.
int noteNumber(const std::string& text);

} // namespace assetgen
