// Data path resolution and folder creation over POSIX.
#include "plat/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plat::fs {

namespace {

// Only A to Z are folded, so other bytes compare as they are and the result never depends on the
// locale.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// The first entry of folder (in byte order, so the answer does not depend on the directory's order) that
// equals name without regard to case; empty when there is none or the folder cannot be read.
std::string findIgnoringCase(const std::string& folder, std::string_view name) {
    // An empty folder stands for the current directory, which is what resolveDataPath passes when
    // root is empty.
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir) {
        return {};
    }
    std::string best;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view candidate = entry->d_name;
        // Keeps the smallest match: with both "DATA" and "Data" present, a search for "data" gives
        // "DATA", as 'A' sorts before 'a'.
        if (equalsIgnoringAsciiCase(candidate, name) && (best.empty() || candidate < best)) {
            best = candidate;
        }
    }
    return best;
}

} // namespace

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // The size test comes first, so std::equal never reads past the end of b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

std::string toSlashes(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

bool isSingleName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") {
        return false;
    }
    // Neither '/' nor '\\' is in the allowed set, so an accepted name cannot reach into another
    // folder.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '_' || c == '-';
    });
}

PathResult resolveDataPath(std::string_view root, std::string_view dataPath) {
    // open() would stop at a NUL and so read another file than the one checked here.
    if (dataPath.find('\0') != std::string_view::npos || root.find('\0') != std::string_view::npos) {
        return {{}, "path holds a NUL byte"};
    }
    const std::string path = toSlashes(dataPath);
    // Checked after toSlashes, so "\\maps" is refused as well as "/maps".
    if (!path.empty() && path.front() == '/') {
        return {{}, "absolute path refused"};
    }
    if (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':') {
        return {{}, "path with a drive letter refused"};
    }

    std::vector<std::string_view> components;
    // Running until start passes the size makes the last component count too. Empty components
    // (from "//" or a trailing "/") and "." are dropped. Example: "Maps\\.\\Town.map" gives Maps
    // and Town.map.
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string_view component = std::string_view(path).substr(start, end - start);
        // ".." is refused wherever it stands, even where it would stay under root.
        if (component == "..") {
            return {{}, "\"..\" in path refused"};
        }
        if (!component.empty() && component != ".") {
            components.push_back(component);
        }
        start = end + 1;
    }
    if (components.empty()) {
        return {{}, "empty path"};
    }

    std::string resolved(root);
    // An empty root stays empty, so the result is relative to the current directory.
    if (!resolved.empty() && resolved.back() != '/') {
        resolved += '/';
    }
    // Once a component is found in neither way, nothing below it can exist, so the later
    // components skip both lookups.
    bool searching = true;
    for (size_t i = 0; i < components.size(); ++i) {
        const std::string_view component = components[i];
        const std::string folder = resolved;
        std::string name(component);
        if (searching) {
            struct stat info {};
            // The exact name is tried first with lstat, so an exact entry, even a link that points
            // nowhere, wins over a case match. Example: root "game" and "maps\\Town.MAP", with
            // game/Maps/town.map on disk, resolves to "game/Maps/town.map".
            if (lstat((folder + name).c_str(), &info) != 0) {
                name = findIgnoringCase(folder, component);
                if (name.empty()) {
                    name = component;
                    searching = false;
                }
            }
        }
        resolved = folder + name;
        if (i + 1 < components.size()) {
            resolved += '/';
        }
    }
    return {resolved, {}};
}

bool exists(const std::string& path) {
    struct stat info {};
    // stat follows links, so a link that points nowhere counts as missing.
    return stat(path.c_str(), &info) == 0;
}

std::optional<std::uint64_t> fileSize(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

bool createFolders(const std::string& path, std::string* error) {
    const auto fail = [&](const std::string& part, int code) {
        if (error != nullptr) {
            *error = "cannot create folder \"" + part + "\": " + errorText(code);
        }
        return false;
    };
    if (path.empty()) {
        return fail(path, ENOENT);
    }
    // Each prefix that ends before a "/", then the whole path.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        // The search starts at 1, so a leading "/" makes no empty part. A part ending in "/" is
        // skipped because it names the folder before it. Example: "a//b/" tries "a" and then
        // "a//b".
        if (!part.empty() && part.back() != '/') {
            if (mkdir(part.c_str(), 0700) != 0) {
                const int code = errno;
                struct stat info {};
                if (code != EEXIST) {
                    return fail(part, code);
                }
                // An existing entry is accepted only when stat, following links, shows a folder; a
                // file at that name gives ENOTDIR.
                if (stat(part.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
                    return fail(part, ENOTDIR);
                }
            }
        }
        if (end == std::string::npos) {
            return true;
        }
    }
}

EntryKind entryKind(const std::string& path) {
    struct stat info {};
    // lstat reports a link as Link rather than as what it points to.
    if (lstat(path.c_str(), &info) != 0) {
        return EntryKind::Missing;
    }
    if (S_ISREG(info.st_mode)) {
        return EntryKind::File;
    }
    if (S_ISDIR(info.st_mode)) {
        return EntryKind::Folder;
    }
    return S_ISLNK(info.st_mode) ? EntryKind::Link : EntryKind::Other;
}

bool listFolder(const std::string& path, std::vector<FolderEntry>& entries, std::string* error) {
    entries.clear();
    const auto fail = [&](int code) {
        if (error != nullptr) {
            *error = "cannot list folder \"" + path + "\": " + errorText(code);
        }
        return false;
    };
    // O_NOFOLLOW refuses a link at path, and O_DIRECTORY refuses anything that is not a folder.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return fail(errno);
    }
    // The folder's descriptor now belongs to dir.
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd));
    if (!dir) {
        const int code = errno;
        // fdopendir failed, so the descriptor was never handed over and must be closed here.
        close(fd);
        return fail(code);
    }
    // readdir returns null both at the end and on an error, and only errno tells the two apart. So
    // errno is cleared before each call, including after entryKind, whose lstat may have set it.
    errno = 0;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            entries.push_back({std::string(name), entryKind(path + "/" + std::string(name))});
        }
        errno = 0;
    }
    if (errno != 0) {
        return fail(errno);
    }
    // Sorting in byte order keeps the list independent of the order the folder returns its entries
    // in.
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
}

bool renameNoReplace(const std::string& from, const std::string& to, std::string* error, int* errorCode) {
    // RENAME_NOREPLACE makes the check and the move one step, so an entry that appears at to in
    // between is not replaced.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    const int code = errno;
    if (error != nullptr) {
        *error = "cannot move \"" + from + "\" to \"" + to + "\": " + errorText(code);
    }
    if (errorCode != nullptr) {
        *errorCode = code;
    }
    return false;
}

bool renameReplace(const std::string& from, const std::string& to, std::string* error) {
    if (rename(from.c_str(), to.c_str()) == 0) {
        return true;
    }
    const int code = errno;
    if (error != nullptr) {
        *error = "cannot move \"" + from + "\" to \"" + to + "\": " + errorText(code);
    }
    return false;
}

bool syncFolder(const std::string& path, std::string* error) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // code keeps the first failure; the result of close is not checked.
    int code = 0;
    if (fd < 0) {
        code = errno;
    } else {
        if (fsync(fd) != 0) {
            code = errno;
        }
        close(fd);
    }
    if (code != 0 && error != nullptr) {
        *error = "cannot write the folder \"" + path + "\" through: " + errorText(code);
    }
    return code == 0;
}

bool removeFile(const std::string& path, std::string* error) {
    if (unlink(path.c_str()) == 0) {
        return true;
    }
    const int code = errno;
    if (error != nullptr) {
        *error = "cannot remove \"" + path + "\": " + errorText(code);
    }
    return false;
}

std::string errorText(int error) {
    // The text is copied into the returned string before buffer goes out of scope.
    char buffer[256];
    // The GNU strerror_r returns its text, which need not be the buffer.
    return strerror_r(error, buffer, sizeof buffer);
}

} // namespace plat::fs
