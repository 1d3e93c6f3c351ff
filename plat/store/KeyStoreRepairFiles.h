// The files a repair of a damaged key store keeps beside it, all in the store's folder, so that a kill at any moment
// leaves the damaged store in its place or the repair whole: their names, writes through to the disk, and the step
// that puts a whole repair in the damaged store's place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat::repairfiles {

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
// The mark that the player has not been told of the repair yet; it holds kKeptMark when anything was kept.
std::string untoldName(const std::string& aside);
inline constexpr std::string_view kKeptMark = "kept";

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
// Whether the mark of an untold repair says that anything was kept.
bool markSaysKept(const std::string& mark);

// Puts the whole repair of the store at path, waiting at wholeName(aside), in its place. The damaged store and its
// journal files go to aside first, each only where it still is, so that a repair a kill cut short anywhere in here is
// finished the same way; its log must go, or SQLite would read it into the repaired store.
bool installRepair(const std::string& path, const std::string& aside, std::string& error);

} // namespace plat::repairfiles
