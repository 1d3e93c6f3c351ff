// Fuzz target for the command line: the input is an argument vector (arguments ended by zero bytes), joined as
// the program joins it and parsed as the engine parses it. Every option found names itself as found, and a
// lone "-name:value" argument with a plain name comes back with its value.
#include "engine/CmdLineParser.h"
#include "fuzz/FuzzInput.h"
#include "plat/Process.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr const char* kTarget = "fuzz_cmdline";

bool isPlainName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0;
    });
}

// A lone argument "-name:value" or "-name": the option the parser must find in it.
void checkLoneOption(const engine::CmdLineParser& parser, const std::string& arg) {
    if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) {
        return;
    }
    const size_t colon = arg.find(':');
    const std::string name = arg.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
    if (!isPlainName(name)) {
        return;
    }
    const std::string* value = parser.findOption(name.c_str());
    fuzzCheck(value != nullptr, kTarget, "an option given alone was not found");
    if (colon == std::string::npos) {
        return;
    }
    std::string expected = arg.substr(colon + 1);
    // The join drops quotes, which the parser could not read back.
    std::erase(expected, '"');
    // An unquoted value ends at a blank; the join quotes a value that holds one.
    fuzzCheck(*value == expected, kTarget, "a lone option's value changed on its way through");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    std::vector<std::string> args{"quillamoor"};
    while (!input.empty() && args.size() < 16) {
        args.push_back(input.takeText());
    }
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    const std::string line = plat::joinCommandLine(static_cast<int>(argv.size()), argv.data());
    engine::CmdLineParser parser;
    parser.parse(line.c_str());
    fuzzCheck(parser.text() == line, kTarget, "the parser did not keep the line");
    for (const auto& [name, value] : parser.options()) {
        fuzzCheck(!name.empty(), kTarget, "an option without a name");
        const std::string* found = parser.findOption(name.c_str());
        fuzzCheck(found != nullptr && *found == value, kTarget, "an option does not find itself");
        fuzzCheck(parser.hasOptionValue(name.c_str()) == !value.empty(), kTarget, "hasOptionValue disagrees");
    }
    if (args.size() == 2) {
        checkLoneOption(parser, args[1]);
    }
    return 0;
}
