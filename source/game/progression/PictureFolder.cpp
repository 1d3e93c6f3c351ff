// PictureFolder. Only the file layer of the platform touches the disk here; pictures are encoded and decoded in
// memory, so a file is opened once, without following links, and never read past the size checked.
#include "game/progression/PictureFolder.h"

#include "data/BufferReader.h"
#include "data/PrintLog.h"
#include "engine/Engine.h"
#include "engine/Exception.h"
#include "engine/Object.h"
#include "engine/Surface.h"
#include "engine/Writer.h"
#include "plat/File.h"
#include "plat/FileSystem.h"

#include <cstdint>
#include <utility>

namespace {

constexpr const char* kPictureSuffix = ".png";
constexpr const char* kTempSuffix = ".png.tmp";
// The longest key isSafeKey accepts.
constexpr size_t kMaxKeyLength = 200;
// renameAside tries "<name>.bad", then "<name>.bad1" up to "<name>.bad99".
constexpr int kMaxAsideNames = 100;

// One observer is shared by every PictureFolder; it is called after each change on disk.
PictureFolder::ChangeObserver s_changeObserver = nullptr;

void changed() {
    if (s_changeObserver) {
        s_changeObserver();
    }
}

// With ignoringCase the comparison folds only ASCII letters.
bool endsWith(const std::string& text, const std::string& suffix, bool ignoringCase) {
    if (text.size() < suffix.size()) {
        return false;
    }
    const std::string_view end(text.data() + text.size() - suffix.size(), suffix.size());
    return ignoringCase ? plat::fs::equalsIgnoringAsciiCase(end, suffix) : end == suffix;
}

// The key of a picture file's name, or empty when it is no picture file.
std::string pictureKey(const std::string& name) {
    // 4 is the length of ".png". The match ignores case, so "Tower.PNG" gives the key "Tower".
    return endsWith(name, kPictureSuffix, true) ? name.substr(0, name.size() - 4) : std::string();
}

std::string tempKey(const std::string& name) {
    // 8 is the length of ".png.tmp". The suffix is matched exactly, as writeTemp writes it.
    return endsWith(name, kTempSuffix, false) ? name.substr(0, name.size() - 8) : std::string();
}

// Every pending name, also one whose key is empty (".png.tmp" alone): no save writes such a name, so it is
// only ever left over, and goes with the others.
bool isTempName(const std::string& name) {
    return endsWith(name, kTempSuffix, false);
}

// The encoder's output, gathered in memory so that the file is written in one piece.
class ByteWriter : public engine::Object, public engine::Writer {
public:
    void close() override {}
    // Appending to memory cannot fail short, so the full count is always reported.
    int write(const void* data, unsigned count) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + count);
        return static_cast<int>(count);
    }
    void flush() override {}
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace

PictureFolder::PictureFolder(std::string folder) : m_folder(std::move(folder)) {}

void PictureFolder::setChangeObserver(ChangeObserver observer) {
    s_changeObserver = observer;
}

// Only ASCII letters of either case, digits, '_' and '-' pass. With no '/', '\\' or '.',
// pathOf(key + suffix) always names a file directly inside the folder.
bool PictureFolder::isSafeKey(const std::string& key) {
    if (key.empty() || key.size() > kMaxKeyLength) {
        return false;
    }
    for (const char c : key) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_' && c != '-') {
            return false;
        }
    }
    return true;
}

std::vector<PictureFolder::Entry> PictureFolder::list() const {
    std::vector<Entry> entries;
    if (m_folder.empty()) {
        return entries;
    }
    std::vector<plat::fs::FolderEntry> found;
    std::string error;
    if (!plat::fs::listFolder(m_folder, found, &error)) {
        // A folder that is not there yet simply holds no pictures.
        if (plat::fs::entryKind(m_folder) != plat::fs::EntryKind::Missing) {
            printLog("The picture folder cannot be read: %s\n", error.c_str());
        }
        return entries;
    }
    for (const plat::fs::FolderEntry& entry : found) {
        // isFile is true only for regular files, so readAll and install pass over links, folders
        // and other kinds.
        entries.push_back({entry.name, entry.kind == plat::fs::EntryKind::File});
        if (entry.kind == plat::fs::EntryKind::Link && !pictureKey(entry.name).empty()) {
            printLog("Picture %s skipped: it is a link\n", pathOf(entry.name).c_str());
        }
    }
    return entries;
}

void PictureFolder::renameAside(const std::string& name) {
    std::string error;
    for (int attempt = 0; attempt < kMaxAsideNames; ++attempt) {
        const std::string aside = name + ".bad" + (attempt == 0 ? std::string() : std::to_string(attempt));
        // renameNoReplace never overwrites an earlier aside file. If all 100 names fail, only the
        // last error is logged and the file stays where it was.
        if (plat::fs::renameNoReplace(pathOf(name), pathOf(aside), &error)) {
            printLog("The damaged picture was kept as %s\n", pathOf(aside).c_str());
            changed();
            return;
        }
    }
    printLog("The damaged picture %s could not be put aside: %s\n", pathOf(name).c_str(), error.c_str());
}

bool PictureFolder::removeFile(const std::string& name) {
    std::string error;
    if (!plat::fs::removeFile(pathOf(name), &error)) {
        printLog("Failed to delete file %s: %s\n", pathOf(name).c_str(), error.c_str());
        return false;
    }
    // The observer is told only when a file was actually removed.
    changed();
    return true;
}

// Pictures are added to the map, or replace an entry under the same key; the map is not cleared
// first.
void PictureFolder::readAll(std::map<std::string, engine::Ref<engine::Surface>>& pictures) {
    for (const Entry& entry : list()) {
        const std::string key = pictureKey(entry.name);
        if (key.empty() || !entry.isFile) {
            continue;
        }
        const std::string path = pathOf(entry.name);
        if (!isSafeKey(key)) {
            printLog("Picture %s skipped: its name is not a picture key\n", path.c_str());
            continue;
        }
        plat::File file;
        // Links are refused again on opening, so an entry that became a link after listing is
        // still not followed.
        if (!file.openRead(path, plat::File::Links::Refuse)) {
            printLog("Failed to open file %s: %s\n", path.c_str(), file.errorText().c_str());
            continue;
        }
        const std::int64_t size = file.size();
        // An oversized file is skipped but left in place; it is not renamed aside.
        if (size > kMaxFileBytes) {
            printLog("Picture %s skipped: %lld bytes is more than a picture holds\n", path.c_str(),
                     static_cast<long long>(size));
            continue;
        }
        // A negative size becomes an empty buffer. An empty file, an error or a short read leaves
        // whole false, which leads to the damaged branch and renameAside.
        std::vector<uint8_t> bytes(static_cast<size_t>(size > 0 ? size : 0));
        const bool whole = size > 0 && file.read(bytes.data(), bytes.size()) == size;
        file.close();
        engine::Ref<engine::Surface> picture;
        if (whole && engine::gEngine) {
            picture = engine::gEngine->createSurface(0, 0);
            try {
                // Counted: the decoder holds a reference to its stream.
                const engine::Ref<BufferReader> reader(
                    new BufferReader(bytes.data(), static_cast<unsigned>(bytes.size())));
                picture->loadPng(reader.get());
            } catch (const engine::Exception& e) {
                printLog("Picture %s does not decode: %s\n", path.c_str(), e.what());
                picture = nullptr;
            }
        }
        // A decoded picture with no width or height counts as damaged, the same as one that failed
        // to decode.
        if (!picture || picture->getWidth() <= 0 || picture->getHeight() <= 0) {
            printLog("Picture %s is damaged or empty\n", path.c_str());
            renameAside(entry.name);
            continue;
        }
        // The key keeps the file name's case, as pictureKey returned it.
        pictures[key] = picture;
    }
}

bool PictureFolder::writeTemp(const std::string& key, engine::Surface* picture) {
    if (m_folder.empty() || !picture) {
        return false;
    }
    if (!isSafeKey(key)) {
        printLog("The picture of \"%s\" is not saved: the key is no safe file name\n", key.c_str());
        return false;
    }
    // The picture is encoded before any file is created, so an encoding failure leaves the folder
    // untouched.
    const engine::Ref<ByteWriter> encoded(new ByteWriter());
    try {
        picture->saveAsPng(encoded.get());
    } catch (const engine::Exception& e) {
        printLog("The picture of \"%s\" cannot be encoded: %s\n", key.c_str(), e.what());
        return false;
    }
    const std::string name = key + kTempSuffix;
    plat::File file;
    bool written = file.create(pathOf(name), plat::File::Links::Refuse);
    if (written) {
        // The observer fires as soon as the file exists, before any bytes are written.
        changed();
        written = file.write(encoded->bytes().data(), encoded->bytes().size()) && file.sync();
    }
    // The first error is kept. The close error is used only when nothing failed before it.
    std::string error = file.errorText();
    // close runs even after a failed write or sync; a failed close also fails the save.
    written = file.close() && written;
    if (error.empty()) {
        error = file.errorText();
    }
    if (!written) {
        printLog("The picture %s cannot be written, it stays in memory: %s\n", pathOf(name).c_str(), error.c_str());
        std::string ignored;
        // The partial temp file is removed; a failure to remove it is ignored.
        if (plat::fs::removeFile(pathOf(name), &ignored)) {
            changed();
        }
        return false;
    }
    changed();
    return true;
}

// Worked case: keep {a}, with a.png, a.png.tmp, b.png and b.png.tmp on disk. a.png.tmp replaces
// a.png, the folder is synced, and then b.png and b.png.tmp are removed. A kept key with no temp
// file keeps its old picture.
bool PictureFolder::install(const std::set<std::string>& keep) {
    if (m_folder.empty()) {
        return true;
    }
    bool ok = true;
    // This listing is taken before any rename; temp files of keys outside keep are left here for
    // the second pass.
    std::vector<Entry> entries = list();
    for (const Entry& entry : entries) {
        const std::string key = tempKey(entry.name);
        if (key.empty() || !entry.isFile || keep.count(key) == 0) {
            continue;
        }
        std::string error;
        // The replacing rename puts the new picture in the place of the old one in a single step.
        if (!plat::fs::renameReplace(pathOf(entry.name), pathOf(key + kPictureSuffix), &error)) {
            printLog("The picture of \"%s\" cannot be put in place: %s\n", key.c_str(), error.c_str());
            ok = false;
            continue;
        }
        changed();
    }
    std::string error;
    // The folder is synced so that the renames are recorded on disk before anything is deleted.
    if (!plat::fs::syncFolder(m_folder, &error)) {
        printLog("%s\n", error.c_str());
        ok = false;
    }
    // Only now, with every new picture in place, do the ones no longer wanted go.
    for (const Entry& entry : list()) {
        const std::string key = pictureKey(entry.name);
        const bool stalePicture = !key.empty() && keep.count(key) == 0;
        // A temp file whose rename failed is also removed here, and the old picture of its key
        // stays.
        const bool strayTemp = isTempName(entry.name);
        if ((stalePicture || strayTemp) && !removeFile(entry.name)) {
            ok = false;
        }
    }
    return ok;
}

void PictureFolder::discardTemps() {
    for (const Entry& entry : list()) {
        // A failed removal is only logged, through removeFile; there is no result to report.
        if (isTempName(entry.name)) {
            removeFile(entry.name);
        }
    }
}
