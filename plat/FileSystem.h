// The file layer's paths and folders: Windows-style data paths made safe and found without regard to letter case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A path, or the reason none could be given; the caller decides how to report it.
struct PathResult {
    std::string path;
    std::string error;

    bool ok() const { return error.empty(); }
};

namespace fs {

// Every "\" becomes "/".
std::string toSlashes(std::string_view path);

// True when name is one harmless path component: 1 to 255 ASCII letters, digits, blanks, ".", "_" or "-",
// and neither "." nor "..".
bool isSingleName(std::string_view name);

// Equal but for the letter case of ASCII letters.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// The path that dataPath, written for a Windows file system, names under root (empty root: the current
// directory). Refuses absolute paths, drive letters, ".." components and NUL bytes. Each component is taken
// as written when it exists so, else the first (in byte order) that matches it without regard to ASCII case;
// components past the first one found in neither way are kept as written, so a missing file still gets the
// path it would have.
PathResult resolveDataPath(std::string_view root, std::string_view dataPath);

// True for an existing file or folder (links followed).
bool exists(const std::string& path);
// The size of a regular file; nothing for a folder or a missing file.
std::optional<std::uint64_t> fileSize(const std::string& path);
// Creates the folder and its missing parents, each new one with mode 0700; folders that exist are left as
// they are. False with the reason in error when a part cannot be made or is not a folder.
bool createFolders(const std::string& path, std::string* error = nullptr);

// What a path names, links not followed.
enum class EntryKind { Missing, File, Folder, Link, Other };
EntryKind entryKind(const std::string& path);

struct FolderEntry {
    std::string name;
    EntryKind kind = EntryKind::Missing;
};
// The entries of a folder but "." and "..", sorted by name, each kind taken without following links. A link
// at path itself is refused. False with the reason in error when the folder cannot be read.
bool listFolder(const std::string& path, std::vector<FolderEntry>& entries, std::string* error = nullptr);

// Renames a file or folder, never replacing anything at to. False with the reason in error; errorCode (when
// given) then holds the errno value, EXDEV when the two lie on different file systems.
bool renameNoReplace(const std::string& from, const std::string& to, std::string* error = nullptr,
                     int* errorCode = nullptr);
// Renames a file over whatever file is at to, in one step: a reader sees the old file or the new one, never
// neither. False with the reason in error.
bool renameReplace(const std::string& from, const std::string& to, std::string* error = nullptr);
// Writes the folder's entries (names made, renamed or removed in it) through to the disk; false with the reason
// in error.
bool syncFolder(const std::string& path, std::string* error = nullptr);
// Removes a file or a link (never a folder); false with the reason in error.
bool removeFile(const std::string& path, std::string* error = nullptr);

// The system's text for an errno value.
std::string errorText(int error);

} // namespace fs
} // namespace plat
