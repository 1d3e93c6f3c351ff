// Moving and copying old data into the data folder with the file layer's link-safe operations.
#include "dxdriver/DataMigration.h"

#include "plat/File.h"
#include "plat/FileSystem.h"

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

namespace dxdriver {

namespace {

// Files are copied through a buffer of this many bytes (64 KiB), made once per file and reused for
// every read.
constexpr std::size_t kCopyChunk = 64 * 1024;

// With either side empty there is no separator: join("", "b") is "b" and join("src", "") is "src",
// so the empty relative path of copyTree stands for the source folder itself.
std::string join(const std::string& folder, const std::string& relative) {
    if (folder.empty() || relative.empty()) {
        return folder + relative;
    }
    return folder + "/" + relative;
}

} // namespace

DataMigration::DataMigration(Log log) : m_log(std::move(log)) {}

// The count goes up even when no log function was given.
void DataMigration::fail(const std::string& line) {
    ++m_failures;
    if (m_log) {
        m_log(line);
    }
}

// A missing source is no failure: nothing is logged or counted. A move is tried first; only when
// it fails does copy run, which leaves the source in place.
void DataMigration::migrate(const std::string& source, const std::string& target) {
    const plat::fs::EntryKind kind = plat::fs::entryKind(source);
    if (kind == plat::fs::EntryKind::Missing) {
        return;
    }
    if (kind != plat::fs::EntryKind::File && kind != plat::fs::EntryKind::Folder) {
        fail("Not migrating \"" + source + "\": not a plain file or folder");
        return;
    }
    if (plat::fs::renameNoReplace(source, target)) {
        return;
    }
    copy(source, target);
}

void DataMigration::copy(const std::string& source, const std::string& target) {
    // The kind is read again here, so a source that disappeared after migrate looked at it is
    // skipped quietly.
    switch (plat::fs::entryKind(source)) {
    case plat::fs::EntryKind::Missing:
        return;
    case plat::fs::EntryKind::File:
        copyFile(source, target);
        return;
    case plat::fs::EntryKind::Folder:
        copyTree(source, target);
        return;
    default:
        fail("Not copying \"" + source + "\": not a plain file or folder");
        return;
    }
}

// Breadth first: each folder's subfolders join the back of the queue. A folder that cannot be
// listed or created is logged once and its whole subtree skipped, while the remaining folders
// still copy.
void DataMigration::copyTree(const std::string& source, const std::string& target) {
    // Folder paths relative to source, the empty path being source itself.
    std::deque<std::string> queue{std::string()};
    std::vector<plat::fs::FolderEntry> entries;
    while (!queue.empty()) {
        const std::string relative = std::move(queue.front());
        queue.pop_front();
        const std::string from = join(source, relative);
        const std::string to = join(target, relative);
        std::string error;
        // entries is reused for every folder; this call refills it before it is read.
        if (!plat::fs::listFolder(from, entries, &error)) {
            fail("Failed to copy " + from + ": " + error);
            continue;
        }
        if (!plat::fs::createFolders(to, &error)) {
            fail("Failed to copy " + from + ": " + error);
            continue;
        }
        for (const plat::fs::FolderEntry& entry : entries) {
            // The path stays relative to both roots: in folder "a" the entry "b" gives "a/b", and
            // at the root it gives just "b".
            const std::string child = join(relative, entry.name);
            if (entry.kind == plat::fs::EntryKind::Folder) {
                queue.push_back(child);
            } else if (entry.kind == plat::fs::EntryKind::File) {
                copyFile(join(source, child), join(target, child));
            } else {
                fail("Not copying \"" + join(source, child) + "\": not a plain file or folder");
            }
        }
    }
}

bool DataMigration::copyFile(const std::string& source, const std::string& target) {
    plat::File in;
    // The source is opened refusing links, so a link that took a file's place is not followed.
    if (!in.openRead(source, plat::File::Links::Refuse)) {
        fail("Failed to copy " + source + ": " + in.errorText());
        return false;
    }
    plat::File out;
    // The target must be new; a failure here leaves any existing file untouched.
    if (!out.createNew(target)) {
        fail("Failed to copy " + source + " to " + target + ": " + out.errorText());
        return false;
    }
    std::vector<char> buffer(kCopyChunk);
    std::string error;
    for (;;) {
        // A negative count is a read error and 0 is the end of the file.
        const std::int64_t got = in.read(buffer.data(), buffer.size());
        if (got < 0) {
            error = in.errorText();
            break;
        }
        if (got == 0) {
            // A copy counts as done only once close succeeds, so an error reported at close is
            // treated as a failed write.
            if (out.close()) {
                return true;
            }
            error = out.errorText();
            break;
        }
        if (!out.write(buffer.data(), static_cast<std::size_t>(got))) {
            error = out.errorText();
            break;
        }
    }
    // Every error after the target was created ends here: it is logged, closed and deleted, so no
    // partial copy is left behind.
    fail("Failed to copy " + source + " to " + target + ": " + error);
    out.close();
    plat::fs::removeFile(target);
    return false;
}

} // namespace dxdriver
