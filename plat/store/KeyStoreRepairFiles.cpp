// The repair's files: each change is made by one call that either happens whole or not at all (a rename, a removal),
// or is written through before the rename that makes it count.
#include "plat/store/KeyStoreRepairFiles.h"

#include "plat/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::repairfiles {

namespace {

// The function that setChangeObserver stores and changed() calls after each change on the disk
// made here; while it is null, nothing is called.
ChangeObserver gObserver = nullptr;

// Every aside name is the store's name, this infix and the time in seconds, so leftBehind finds a
// store's repair files by the store's file name followed by this infix.
constexpr const char* kAsideInfix = ".damaged-";
constexpr const char* kBuilding = ".repairing";
constexpr const char* kWhole = ".repaired";
constexpr const char* kUntold = ".untold";
// The first word of a mark; any other word, "none" included, reads as nothing kept.
constexpr std::string_view kKeptWord = "kept";
constexpr std::string_view kNoneKeptWord = "none";

// "a.db" gives ".", "/a.db" gives "/", and "x/a.db" gives "x", so the folder of a file at the root
// is never the empty string.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Which file a path names, links not followed: its device and inode, which no rename changes, and its size and time of
// last change, which nothing changes while the damaged file waits for its repair. The file system gives a deleted
// file's inode to the next file made at once, a store put back from a backup say, which must not take the repair.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
    // The defaulted equality compares all five fields, so a file with the same device and inode
    // but another size or change time is a different file.
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a link, a folder or anything else that is not a regular file
    // has no identity, and belongsAt never matches it.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                        static_cast<std::uint64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
                        static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

// A mark's text is a word, "kept" or "none", and the damaged store's identity. A mark without the whole of it (as
// earlier versions wrote it: no identity, or the device and inode alone) names no store.
struct Mark {
    bool kept = false;
    std::optional<FileIdentity> damaged;
};

Mark readMark(const std::string& path) {
    // A few bytes are all a mark of this program holds.
    char contents[160] = {};
    // O_NOFOLLOW refuses a link at the mark's name, and O_NONBLOCK keeps the open from waiting on
    // a fifo. A mark that cannot be opened reads as not kept and naming no store.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    // There is one read of at most 160 bytes. A failed read (-1) counts as no bytes, and anything
    // past the first 160 bytes is never seen.
    const ssize_t got = ::read(fd, contents, sizeof contents);
    ::close(fd);
    std::istringstream text(std::string(contents, static_cast<size_t>(std::max<ssize_t>(got, 0))));
    std::string word;
    FileIdentity identity;
    Mark mark;
    text >> word >> identity.device >> identity.inode >> identity.size >> identity.changedSeconds >>
        identity.changedNanoseconds;
    mark.kept = word == kKeptWord;
    // The stream fails at the first field that does not parse, so the mark names a store only when
    // all five numbers parsed. A mark reading "kept" with no numbers still says kept.
    if (text) {
        mark.damaged = identity;
    }
    return mark;
}

} // namespace

void setChangeObserver(ChangeObserver observer) {
    gObserver = observer;
}

void changed() {
    if (gObserver != nullptr) {
        gObserver();
    }
}

std::string freeAsideName(const std::string& path) {
    // The base name is "<store>.damaged-<seconds>", and later tries add "-1" up to "-99".
    const std::string base = path + kAsideInfix + std::to_string(static_cast<long long>(std::time(nullptr)));
    constexpr int kTries = 100;
    for (int i = 0; i < kTries; ++i) {
        const std::string aside = i == 0 ? base : base + "-" + std::to_string(i);
        bool taken = false;
        // A name counts as taken when the aside, any of its three repair files or any companion of
        // it exists, so no leftover of an earlier repair is ever taken over.
        for (const std::string& name : {aside, buildingName(aside), wholeName(aside), untoldName(aside)}) {
            taken = taken || fs::entryKind(name) != fs::EntryKind::Missing;
        }
        for (const std::string_view companion : kCompanionSuffixes) {
            taken = taken || fs::entryKind(aside + std::string(companion)) != fs::EntryKind::Missing;
        }
        if (!taken) {
            return aside;
        }
    }
    return {};
}

std::string buildingName(const std::string& aside) {
    return aside + kBuilding;
}

std::string wholeName(const std::string& aside) {
    return aside + kWhole;
}

std::string untoldName(const std::string& aside) {
    return aside + kUntold;
}

LeftBehind leftBehind(const std::string& path) {
    LeftBehind found;
    const std::string folder = folderOf(path);
    const size_t slash = path.rfind('/');
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + kAsideInfix;
    std::vector<fs::FolderEntry> entries;
    // A folder that cannot be listed gives three empty lists.
    if (!fs::listFolder(folder, entries)) {
        return found;
    }
    const auto add = [&](std::vector<std::string>& into, const std::string& name, const std::string& suffix) {
        // The suffix is cut off and the folder put back: "s.db.damaged-T-2.repairing-wal" gives
        // "<folder>/s.db.damaged-T-2". An aside is listed once however many of its files are
        // found.
        const std::string aside = folder + "/" + name.substr(0, name.size() - suffix.size());
        if (std::find(into.begin(), into.end(), aside) == into.end()) {
            into.push_back(aside);
        }
    };
    for (const fs::FolderEntry& entry : entries) {
        const std::string& name = entry.name;
        if (name.rfind(prefix, 0) != 0 || entry.kind != fs::EntryKind::File) {
            continue;
        }
        if (endsWith(name, kBuilding)) {
            add(found.building, name, kBuilding);
        }
        for (const std::string_view companion : kCompanionSuffixes) {
            if (endsWith(name, kBuilding + std::string(companion))) {
                add(found.building, name, kBuilding + std::string(companion));
            }
        }
        // Only the bare ".repaired" and ".untold" names are listed; a companion ending such as
        // ".repaired-wal" lists nothing.
        if (endsWith(name, kWhole)) {
            add(found.whole, name, kWhole);
        } else if (endsWith(name, kUntold)) {
            add(found.untold, name, kUntold);
        }
    }
    return found;
}

bool writeThrough(const std::string& path, bool create, std::string_view contents, std::string& error) {
    // With create, O_EXCL fails where anything at all is at path. Without create, the existing
    // file is opened only so that it can be synced.
    const int fd = create ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                          : ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // errno is taken after each step, so the error names the step that failed. A short write
    // counts as failed, and the fsync is then skipped.
    int code = errno;
    bool written = fd >= 0;
    if (written && create) {
        changed();
    }
    if (written && !contents.empty()) {
        written = ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
        code = errno;
        changed();
    }
    if (written) {
        written = ::fsync(fd) == 0;
        code = errno;
        changed();
    }
    if (fd >= 0) {
        ::close(fd);
    }
    if (!written) {
        error = "cannot write " + path + " through: " + fs::errorText(code);
    }
    return written;
}

bool syncFolderOf(const std::string& path, std::string& error) {
    // This makes the renames and creations in the folder last on the disk, as the file syncs of
    // writeThrough do not.
    const bool synced = fs::syncFolder(folderOf(path), &error);
    changed();
    return synced;
}

bool moveTo(const std::string& from, const std::string& to, std::string& error) {
    // renameNoReplace fails where anything is at to, and the observer hears only of a rename that
    // happened.
    if (!fs::renameNoReplace(from, to, &error)) {
        return false;
    }
    changed();
    return true;
}

void removeIfThere(const std::string& path) {
    // A missing path is nothing to do. A removal that fails is not reported, and the observer does
    // not hear of it.
    if (fs::entryKind(path) != fs::EntryKind::Missing && fs::removeFile(path)) {
        changed();
    }
}

void removeUnfinished(const std::string& file) {
    removeIfThere(file);
    for (const std::string_view companion : kCompanionSuffixes) {
        removeIfThere(file + std::string(companion));
    }
}

bool writeMark(const std::string& path, const std::string& aside, bool kept, std::string& error) {
    // The identity is taken from the store while it is still at path, before installRepair moves
    // it. Where no regular file is there, the mark has its word alone, and belongsAt never accepts
    // such a mark.
    const std::optional<FileIdentity> damaged = identityOf(path);
    std::string text(kept ? kKeptWord : kNoneKeptWord);
    if (damaged) {
        text += " " + std::to_string(damaged->device) + " " + std::to_string(damaged->inode) + " " +
                std::to_string(damaged->size) + " " + std::to_string(damaged->changedSeconds) + " " +
                std::to_string(damaged->changedNanoseconds);
    }
    return writeThrough(untoldName(aside), true, text, error);
}

bool markSaysKept(const std::string& mark) {
    return readMark(mark).kept;
}

bool belongsAt(const std::string& path, const std::string& aside) {
    const Mark mark = readMark(untoldName(aside));
    // Until the store has been moved aside, the file at path is checked; after that, the file at
    // aside is checked. A mark without an identity never matches.
    const std::string& damaged = fs::entryKind(path) != fs::EntryKind::Missing ? path : aside;
    return mark.damaged && identityOf(damaged) == mark.damaged;
}

bool installRepair(const std::string& path, const std::string& aside, std::string& error) {
    // Each file that is missing is skipped, so running this again after a kill finishes the moves
    // that are left.
    const auto moveAside = [&](std::string_view suffix) {
        const std::string from = path + std::string(suffix);
        return fs::entryKind(from) == fs::EntryKind::Missing || moveTo(from, aside + std::string(suffix), error);
    };
    // The store itself goes first, then its companions, so the log is gone from path before the
    // repair takes its place.
    if (!moveAside({})) {
        return false;
    }
    for (const std::string_view companion : kCompanionSuffixes) {
        if (!moveAside(companion)) {
            return false;
        }
    }
    // This rename fails where anything is already at path, so the repair never replaces a file
    // that turned up there. The folder is then synced so that the moves last.
    return moveTo(wholeName(aside), path, error) && syncFolderOf(path, error);
}

} // namespace plat::repairfiles
