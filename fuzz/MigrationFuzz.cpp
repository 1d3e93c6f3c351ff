// Fuzz target for data migration: the input builds the folder an older version left (files with their bytes,
// folders, links to a file and to a folder elsewhere, named pipes) and perhaps a target that holds files
// already, then the folder is migrated as at start-up. Whatever was left there, nothing outside the target
// changes (no link is followed), a file already in the target is kept, and every file copied is whole.
#include "dxdriver/DataMigration.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kTarget = "fuzz_migration";

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The input's path made one to three plain components, or empty.
fs::path relativePath(const std::string& text) {
    fs::path path;
    int components = 0;
    for (const auto& part : fs::path(text)) {
        const std::string name = part.string().substr(0, 40);
        if (name.empty() || name == "/" || name == "." || name == ".." || ++components > 3) {
            continue;
        }
        path /= name;
    }
    return path;
}

// Everything below folder, without following links: relative path to its bytes (files) or kind.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string key = fs::relative(entry.path(), folder).string();
        entries[key] = entry.is_symlink()        ? "link"
                       : entry.is_regular_file() ? fuzzReadFile(entry.path())
                       : entry.is_directory()    ? "folder"
                                                 : "other";
    }
    return entries;
}

// Whether a folder on the way from old to relative's parent is a link.
bool throughLink(const fs::path& old, const fs::path& relative) {
    fs::path folder = old;
    for (const auto& part : relative.parent_path()) {
        folder /= part;
        if (fs::is_symlink(fs::symlink_status(folder))) {
            return true;
        }
    }
    return false;
}

void makeEntry(FuzzInput& input, const fs::path& old, const fs::path& target, const fs::path& outside,
               std::map<std::string, std::string>& sourceFiles) {
    const int kind = input.takeByte() % 5;
    const fs::path relative = relativePath(input.takeText());
    const std::string bytes = input.takeBlock();
    const bool alreadyThere = input.takeByte() % 4 == 0;
    const fs::path path = old / relative;
    if (relative.empty() || fs::exists(fs::symlink_status(path))) {
        return;
    }
    // A parent that is one of the links made before would put the entry, and the folders made for it, outside:
    // the check is for the migration's changes there, not the input's own.
    if (throughLink(old, relative)) {
        return;
    }
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) {
        return;
    }
    switch (kind) {
    case 0:
        writeFile(path, bytes);
        sourceFiles[relative.string()] = bytes;
        if (alreadyThere) {
            fs::create_directories((target / relative).parent_path(), error);
            if (!error) {
                writeFile(target / relative, "kept");
            }
        }
        break;
    case 1:
        fs::create_directory(path, error);
        break;
    case 2:
        fs::create_symlink(outside / "secret", path, error);
        break;
    case 3:
        fs::create_directory_symlink(outside / "room", path, error);
        break;
    default:
        ::mkfifo(path.c_str(), 0600);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path root = fuzzRunFolder(kTarget) / "case";
    fs::remove_all(root);
    const fs::path old = root / "old";
    const fs::path target = root / "data" / "users";
    const fs::path outside = root / "outside";
    fs::create_directories(old);
    fs::create_directories(outside / "room");
    writeFile(outside / "secret", "secret");
    writeFile(outside / "room" / "inner", "inner");
    const std::map<std::string, std::string> outsideBefore = snapshot(outside);

    FuzzInput input(data, size);
    // A target that is already there, even empty, makes the migration copy rather than move.
    if (input.takeByte() % 2 == 1) {
        fs::create_directories(target);
    }
    std::map<std::string, std::string> sourceFiles;
    for (int count = 0; count < 12 && !input.empty(); ++count) {
        makeEntry(input, old, target, outside, sourceFiles);
    }
    const std::map<std::string, std::string> targetBefore = fs::exists(target) ? snapshot(target)
                                                                               : std::map<std::string, std::string>{};

    dxdriver::DataMigration migration([](const std::string&) {});
    migration.migrate(old.string(), target.string());

    fuzzCheck(snapshot(outside) == outsideBefore, kTarget, "something outside the target changed");
    if (!fs::exists(target)) {
        return 0;
    }
    for (const auto& [relative, bytes] : snapshot(target)) {
        const auto before = targetBefore.find(relative);
        if (before != targetBefore.end()) {
            fuzzCheck(bytes == before->second, kTarget, "a file already in the target was changed");
            continue;
        }
        const auto source = sourceFiles.find(relative);
        if (source != sourceFiles.end()) {
            fuzzCheck(bytes == source->second, kTarget, "a migrated file is not whole");
        }
    }
    return 0;
}
