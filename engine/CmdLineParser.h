// The process command line split into named options: "-name" or "/name", optionally followed by
// ":value" or ':"quoted value"'. Everything that is not an option is skipped.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace engine {

class CmdLineParser {
public:
    CmdLineParser() = default;
    virtual ~CmdLineParser() = default;

    // Replaces the options with those of commandLine; a null commandLine leaves everything as it was.
    void parse(const char* commandLine);

    // The value of the named option (the empty text for an option given without value), or null
    // when it is absent. Names are matched without regard to ASCII case.
    const std::string* findOption(const char* name) const;
    // True when the option is present with a non-empty value.
    bool hasOptionValue(const char* name) const;
    // findOption's value as C text, or null; valid until the next parse.
    const char* getOptionValue(const char* name) const;

    // The last command line given to parse, unchanged.
    const std::string& text() const { return m_text; }
    // Every option by lower-cased name.
    const std::map<std::string, std::string>& options() const { return m_options; }

private:
    void store(std::string_view name, std::string_view value);

    std::string m_text;
    std::map<std::string, std::string> m_options;
};

} // namespace engine
