// The scratch folder of a fuzz target that works on files, and reading a file back whole.
#pragma once

#include "fuzz/FuzzInput.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

// A folder of its own under /tmp for the whole run of target (one target a program), removed at exit.
inline const std::filesystem::path& fuzzRunFolder(const char* target) {
    static const std::filesystem::path folder = [target] {
        static std::string name;
        name = std::string("/tmp/") + target + ".XXXXXX";
        fuzzCheck(::mkdtemp(name.data()) != nullptr, target, "no temporary folder");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(name, ignored);
        });
        return std::filesystem::path(name);
    }();
    return folder;
}

inline std::string fuzzReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
