// LayoutSource: where a screen's layout name was read, and what becomes of a screen whose layout did not load:
// the player's only ways on stop the program naming the source and the file; screens the data may leave out are
// left out, with a line in the log.
#pragma once

#include <string>
#include <utility>

class ScreenLayout;

class LayoutSource {
public:
    // No source: only for layout names that are empty by the program's own choice.
    LayoutSource() = default;

    // A key of a data item: `GAME "std", KEY "ingamemenulayout"`.
    static LayoutSource key(const std::string& kind, const std::string& item, const std::string& key);
    // A file the program names itself for a screen of a data item: `CHAPTER "meadowford", SCREEN "askcontinue"`.
    static LayoutSource screen(const std::string& kind, const std::string& item, const std::string& screen);
    // The same source for a screen the data may leave out (its name may be empty).
    LayoutSource optional() const;

    const std::string& describe() const { return m_text; }
    bool isOptional() const { return m_optional; }

private:
    LayoutSource(std::string text, bool optional) : m_text(std::move(text)), m_optional(optional) {}

    std::string m_text;
    bool m_optional = false;
};

// True when the screen's layout loaded. Otherwise a required source stops the program with a fatal report naming
// the source and the file; an optional one writes a log line saying that the screen is left out and answers false.
bool checkLayout(const ScreenLayout& screen, const LayoutSource& source, const std::string& file);
