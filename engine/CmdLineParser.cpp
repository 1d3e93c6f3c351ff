// The command-line grammar of the engine's start-up switches.
#include "engine/CmdLineParser.h"

#include "engine/Text.h"

#include <string_view>

namespace engine {

// Finds the next '-' or '/' anywhere in the rest, even inside a word, and reads a name up to a
// blank or ':'. For example, "-W:640 /Full" stores "w" with "640", continues at "/Full", and then
// stores "full" with no value.
void CmdLineParser::parse(const char* commandLine) {
    if (commandLine == nullptr) {
        return;
    }
    m_text = commandLine;
    m_options.clear();

    // The program's text is single-byte CP1252, so scanning bytes never splits a character.
    std::string_view rest = m_text;
    constexpr std::string_view kBlanks = " \t";
    constexpr std::string_view kNameEnds = " \t:";
    while (!rest.empty()) {
        const size_t marker = rest.find_first_of("-/");
        // A marker that is the last byte has no name after it, so scanning ends.
        if (marker == std::string_view::npos || marker + 1 == rest.size()) {
            return;
        }
        const std::string_view fromName = rest.substr(marker + 1);
        const size_t nameEnd = fromName.find_first_of(kNameEnds);
        if (nameEnd == std::string_view::npos) {
            store(fromName, {});
            return;
        }
        const std::string_view name = fromName.substr(0, nameEnd);
        // A name ended by a blank, or by a ':' that ends the text, is stored without a value. This
        // check also guarantees that the value read below is non-empty, so front() has a byte to
        // read.
        if (fromName[nameEnd] != ':' || nameEnd + 1 == fromName.size()) {
            store(name, {});
            rest = fromName.substr(nameEnd + 1);
            continue;
        }

        std::string_view value = fromName.substr(nameEnd + 1);
        size_t valueEnd;
        // A quoted value runs to the next quote. When that quote is missing, the value runs to the
        // end of the text.
        if (value.front() == '"') {
            value.remove_prefix(1);
            valueEnd = value.find('"');
        } else {
            valueEnd = value.find_first_of(kBlanks);
        }
        if (valueEnd == std::string_view::npos) {
            store(name, value);
            return;
        }
        store(name, value.substr(0, valueEnd));
        // Resumes after the closing quote or blank that ended the value.
        rest = value.substr(valueEnd + 1);
    }
}

void CmdLineParser::store(std::string_view name, std::string_view value) {
    // A bare marker such as "- " or "-:x" yields an empty name. Nothing is stored for it, and its
    // value is dropped.
    if (name.empty()) {
        return;
    }
    // try_emplace keeps the first value when a name is given twice.
    m_options.try_emplace(asciiToLower(std::string(name)), value);
}

const std::string* CmdLineParser::findOption(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    // The query is lower-cased as well, so "-FULL" is found by "full".
    const auto found = m_options.find(asciiToLower(name));
    return found == m_options.end() ? nullptr : &found->second;
}

bool CmdLineParser::hasOptionValue(const char* name) const {
    const std::string* value = findOption(name);
    return value != nullptr && !value->empty();
}

const char* CmdLineParser::getOptionValue(const char* name) const {
    const std::string* value = findOption(name);
    return value == nullptr ? nullptr : value->c_str();
}

} // namespace engine
