// The data folder under the XDG data home.
#include "plat/DataFolder.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace plat {

namespace {

// An environment folder counts only when it is absolute; the XDG rules say to ignore relative ones.
std::string absoluteEnv(const char* name) {
    // An unset variable and one holding a relative path both give an empty string, which callers
    // read as unknown.
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

std::string homeFolder() {
    std::string home = absoluteEnv("HOME");
    if (!home.empty()) {
        return home;
    }
    // sysconf gives -1 when the system sets no limit, so the buffer then falls back to 16384
    // bytes.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 with found left null when the user has no entry; only an absolute home
    // from it counts.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

} // namespace

PathResult dataHome() {
    std::string base = absoluteEnv("XDG_DATA_HOME");
    if (base.empty()) {
        const std::string home = homeFolder();
        if (home.empty()) {
            return {{}, "no data home: neither XDG_DATA_HOME nor a home folder is known"};
        }
        base = home + "/.local/share";
    }
    // Trailing slashes go, but a lone "/" is kept: "/data//" becomes "/data", and "/" stays "/".
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    return {base, {}};
}

PathResult dataFolder(std::string_view company, std::string_view product) {
    // Both names are checked before any folder is looked up or made.
    if (!fs::isSingleName(company)) {
        return {{}, "company folder name \"" + std::string(company) + "\" is not a single plain folder name"};
    }
    if (!fs::isSingleName(product)) {
        return {{}, "product folder name \"" + std::string(product) + "\" is not a single plain folder name"};
    }
    const PathResult base = dataHome();
    if (!base.ok()) {
        return base;
    }
    std::string folder = base.path + "/" + std::string(company) + "/" + std::string(product);
    std::string error;
    if (!fs::createFolders(folder, &error)) {
        return {{}, error};
    }
    // The trailing "/" is added only to the result, after the folders exist.
    return {folder + "/", {}};
}

} // namespace plat
