// The files beside a key store: those SQLite keeps with it, and those a repair of a damaged store keeps in the store's
// folder, so that a kill at any moment leaves the damaged store in its place or the repair whole: their names, writes
// through to the disk, and the step that puts a whole repair in the damaged store's place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat::repairfiles {

// What SQLite keeps beside a store under the store's name and one of these endings: its write-ahead log, the log's
// index, and a rollback journal. Each goes wherever the store goes.
inline constexpr std::string_view kLogSuffix = "-wal";
inline constexpr std::string_view kCompanionSuffixes[] = {kLogSuffix, "-shm", "-journal"};

// Called after each change on the disk made here, or told by changed(); none by default.
using ChangeObserver = void (*)();
void setChangeObserver(ChangeObserver observer);
void changed();

// The damaged store goes to its aside name, "<store>.damaged-<time>" with "-<n>" added where that is taken, its
// journal files with it. A name beside the store at path that no file of a repair has yet; empty when every one is.
std::string freeAsideName(const std::string& path);
// The repaired store while it is built. Left by a kill, it is removed, and the damaged store, still in its place, is
// repaired again.
std::string buildingName(const std::string& aside);
// The repaired store once whole on the disk. Left by a kill, it takes the damaged store's place at the next start.
std::string wholeName(const std::string& aside);
// The mark that the player has not been told of the repair yet. It says whether anything was kept, and which file the
// damaged store was, so that the repair is put in place of that store alone.
std::string untoldName(const std::string& aside);

// What repairs that a kill cut short left beside the store at path: the aside names of repairs half built, of whole
// ones not yet in place, and of untold ones.
struct LeftBehind {
    std::vector<std::string> building;
    std::vector<std::string> whole;
    std::vector<std::string> untold;
};
LeftBehind leftBehind(const std::string& path);

// Writes the file at path through to the disk; create makes it, new and private, with contents.
bool writeThrough(const std::string& path, bool create, std::string_view contents, std::string& error);
// Writes the entries of the folder holding path through to the disk.
bool syncFolderOf(const std::string& path, std::string& error);
// Renames, never over anything at to.
bool moveTo(const std::string& from, const std::string& to, std::string& error);
void removeIfThere(const std::string& path);
// Removes a store a kill left half built at file, with its journal files.
void removeUnfinished(const std::string& file);
// Writes the mark of the repair of the damaged store at path, to be moved to aside, through to the disk.
bool writeMark(const std::string& path, const std::string& aside, bool kept, std::string& error);
// Whether the mark of an untold repair says that anything was kept.
bool markSaysKept(const std::string& mark);
// Whether the whole repair waiting at wholeName(aside) belongs in the place of the store at path: its mark is there,
// and names the file there, or the file at aside where the repair had moved it before a kill. A repair that does not
// (a file copied there, left from another store, or from a damaged store since replaced by another file, even one
// given its inode) must never take the place of the store at path.
bool belongsAt(const std::string& path, const std::string& aside);

// Puts the whole repair of the store at path, waiting at wholeName(aside), in its place. The damaged store and its
// companion files go to aside first, each only where it still is, so that a repair a kill cut short anywhere in here is
// finished the same way; its log must go, or SQLite would read it into the repaired store.
bool installRepair(const std::string& path, const std::string& aside, std::string& error);

} // namespace plat::repairfiles
