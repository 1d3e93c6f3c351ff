// The scratch folder of a fuzz target that works on files, and reading a file back whole.
#pragma once

#include "fuzz/FuzzInput.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>

// The folders "/tmp/<target>.<pid>.*" of earlier runs whose process is gone: a run that ends in a sanitizer's report
// or the fuzzer's time-out never reaches its own clean-up.
inline void fuzzRemoveAbandonedFolders(const std::string& target) {
    namespace fs = std::filesystem;
    const std::string prefix = target + ".";
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/tmp", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) {
            continue;
        }
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (pid <= 0 || *end != '.' || pid == ::getpid()) {
            continue;
        }
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
        }
    }
}

// A folder of its own under /tmp for the whole run of target (one target a program), removed at exit and when a
// check fails.
inline const std::filesystem::path& fuzzRunFolder(const char* target) {
    static const std::filesystem::path folder = [target] {
        fuzzRemoveAbandonedFolders(target);
        static std::string name;
        name = std::string("/tmp/") + target + "." + std::to_string(::getpid()) + ".XXXXXX";
        fuzzCheck(::mkdtemp(name.data()) != nullptr, target, "no temporary folder");
        static const auto remove = [] {
            std::error_code ignored;
            std::filesystem::remove_all(name, ignored);
        };
        std::atexit(remove);
        gFuzzBeforeAbort = remove;
        return std::filesystem::path(name);
    }();
    return folder;
}

inline std::string fuzzReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
