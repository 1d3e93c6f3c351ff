// PictureFolder: the PNG files of one folder of composite building pictures, one "<key>.png" per key. A picture is
// written as "<key>.png.tmp", synced, and only then renamed into place, so a file in the folder is always whole;
// files are read only when they are regular files of a bounded size.
#pragma once

#include "engine/Ref.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {
class Surface;
}

class PictureFolder {
public:
    // Larger files are skipped unread: no composite picture comes near this.
    static constexpr long long kMaxFileBytes = 8LL * 1024 * 1024;

    // folder is the path without a trailing "/"; empty for no folder, where nothing is read or written.
    explicit PictureFolder(std::string folder);

    // A key names a file: 1 to 200 characters that are, lower-cased, "a" to "z", digits, "_" or "-".
    static bool isSafeKey(const std::string& key);

    // The pictures of the folder's "*.png" files by key (the file name less ".png", its case kept). Links, folders,
    // unsafe names and oversized files are skipped with a log line; a file that does not decode is logged and
    // renamed aside ("<name>.bad", never deleted).
    void readAll(std::map<std::string, engine::Ref<engine::Surface>>& pictures);
    // Encodes the picture into "<key>.png.tmp" and syncs it; false, with a log line and no file left, when it cannot
    // (an unsafe key, a full disk, a folder that is not writable).
    bool writeTemp(const std::string& key, engine::Surface* picture);
    // Renames the written "<key>.png.tmp" of each key of keep into place, then removes every "*.png" whose key is
    // not in keep and every other "*.png.tmp". False when any step failed (each is logged).
    bool install(const std::set<std::string>& keep);
    // Removes every "*.png.tmp": what a save left that never reached the key store.
    void discardTemps();

    const std::string& getPath() const { return m_folder; }

    // Called after every change on disk (a file written, renamed or removed); a crash test ends the process
    // there. None by default.
    using ChangeObserver = void (*)();
    static void setChangeObserver(ChangeObserver observer);

private:
    struct Entry {
        std::string name;
        bool isFile = false;
    };
    std::vector<Entry> list() const;
    std::string pathOf(const std::string& name) const { return m_folder + "/" + name; }
    void renameAside(const std::string& name);
    bool removeFile(const std::string& name);

    std::string m_folder;
};
