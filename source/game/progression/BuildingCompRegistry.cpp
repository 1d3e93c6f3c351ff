// BuildingCompRegistry. A save writes the new pictures beside the old ones, commits the key store with the list of
// pictures that belong to it, and only then renames the new pictures into place and removes the old ones; the list
// stays in the key until that is done, so the next restore can finish it.
#include "game/progression/BuildingCompRegistry.h"

#include "data/BufferReader.h"
#include "data/ClassNameOf.h"
#include "data/DataSet.h"
#include "data/PrintLog.h"
#include "engine/Engine.h"
#include "engine/Exception.h"
#include "engine/PersistKey.h"
#include "engine/PersistSave.h"
#include "engine/Surface.h"
#include "engine/Text.h"
#include "game/IGameAppServices.h"
#include "game/progression/IGameMode.h"
#include "game/progression/PictureFolder.h"
#include "game/shell/UserName.h"
#include "game/shell/UserPictures.h"
#include "game/shell/VelmarisUserData.h"
#include "plat/FileSystem.h"
#include "tools/Theme.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Names of values in the registry's persist key. kOldStore is a child key whose values each hold
// one picture as PNG bytes.
constexpr const char* kValues = "values";
constexpr const char* kWreaths = "buildingwreaths";
constexpr const char* kAddSurfs = "addsurfs";
constexpr const char* kOldStore = "^comps";
// The keys whose pictures a committed save has not finished putting in place.
constexpr const char* kPendingPictures = "pendingpictures";
// No stored text is a lone control character.
constexpr const char* kNothingPending = "\x01";
// The anchor given to every picture loaded from the old store or from the picture folder.
constexpr int kCentre = 1;

// The scope whose surrounding save installs the pictures, or null.
BuildingCompRegistry::InstallAfterCommit* s_installAfterCommit = nullptr;

// Example: "user/story/a/" becomes "user/story/a", and a folder with no slash at the end is
// returned unchanged. getFolder ends its result with a slash, but PictureFolder is always given
// the folder without one.
std::string withoutSlash(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
}

// Example: {"a", "hb"} gives "a,hb". An empty set gives an empty string, which differs from
// kNothingPending, so a save that keeps no picture still records a pending list.
std::string joinKeys(const std::set<std::string>& keys) {
    std::string text;
    for (const std::string& key : keys) {
        text += (text.empty() ? "" : ",") + key;
    }
    return text;
}

// Picture keys hold no commas, and their case is kept.
std::set<std::string> splitKeys(const std::string& text) {
    // Empty pieces are skipped. Example: "a,,b" gives {"a", "b"}, and an empty text gives an empty
    // set; the last piece ends at the text's end because the failed find is clamped to the size.
    std::set<std::string> keys;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(',', start), text.size());
        if (end > start) {
            keys.insert(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return keys;
}

template <typename Map>
void eraseFromChapter(Map& map, int first) {
    // Entries are visited in the map's key order. Everything from the first entry whose chapter
    // index is at least first onwards is erased. Example: for keys "a", "b", "c", "d" with first
    // 2, this erases "c" and "d".
    for (auto entry = map.begin(); entry != map.end(); ++entry) {
        if (BuildingCompRegistry::chapterIndex(entry->first) >= first) {
            map.erase(entry, map.end());
            return;
        }
    }
}

} // namespace

BuildingCompRegistry::BuildingCompRegistry(BuildingCompRegistryFactory* factory, engine::PersistKey* key)
    : VelmarisPersistedClassInstance<BuildingCompRegistryFactory>(factory, key) {}

BuildingCompRegistry::~BuildingCompRegistry() = default;

std::string BuildingCompRegistry::makeSafeName(const std::string& name) {
    return username::escapeForFolder(name);
}

int BuildingCompRegistry::chapterIndex(const std::string& name) {
    // Only ASCII capitals are lowered. Examples: "hB" gives 1, "c" gives 2 and "H" gives 7. Any
    // name of other length, such as "hero", gives INT_MAX and so sorts after every chapter.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : static_cast<int>(c); };
    if (name.size() == 2 && lower(name[0]) == 'h') {
        return lower(name[1]) - 'a';
    }
    if (name.size() == 1) {
        return lower(name[0]) - 'a';
    }
    return INT_MAX;
}

std::string BuildingCompRegistry::getFolder() const {
    engine::PersistKey* const key = getPersistKey();
    const std::string userFolder = userPictureFolder(getCurrentUserName());
    // Without a persist key or a user picture folder there is no folder. Callers treat the empty
    // result as meaning that pictures are neither written nor read.
    if (!key || userFolder.empty()) {
        return std::string();
    }
    const std::string folder =
        userFolder + "/" + (IGameMode::isTimedMode() ? "hero" : "story") + "/" + makeSafeName(key->getName());
    std::string error;
    // A failure is only logged: the path is still returned, and the picture writes that follow are
    // left to fail on their own.
    if (!plat::fs::createFolders(folder, &error)) {
        printLog("The picture folder cannot be made: %s\n", error.c_str());
    }
    return folder + "/";
}

void BuildingCompRegistry::addToTheme(const std::string& key, engine::Surface* picture) const {
    IGameAppServices* const services = IGameAppServices::getInstance();
    Theme* const theme = services ? services->getCustomTheme() : nullptr;
    if (theme && picture) {
        theme->addSurface(kThemePrefix + key, picture);
    }
}

bool BuildingCompRegistry::setComposite(const std::string& key, engine::Surface* picture, const std::string& wreath,
                                        int value) {
    const std::string lower = engine::toLowerCopy(key);
    // A lower value never replaces a stored one, while an equal or higher value does. The key is
    // lower-cased before the lookup, so keys differing only in case share one entry.
    if (const auto stored = m_values.find(lower); stored != m_values.end() && value < stored->second) {
        return false;
    }
    m_images[lower] = picture;
    m_wreaths[lower] = wreath;
    m_values[lower] = value;
    // Each accepted composite is saved at once, pictures included. The theme hears of it only
    // after registerImages has run.
    save();
    if (m_registered) {
        addToTheme(lower, picture);
    }
    return true;
}

engine::Surface* BuildingCompRegistry::getComposite(const std::string& key, std::string& wreath, int& value) {
    const std::string lower = engine::toLowerCopy(key);
    const auto image = m_images.find(lower);
    // When no picture is stored, wreath and value are left untouched. A picture with no wreath
    // gives an empty text, and one with no value gives 0.
    if (image == m_images.end()) {
        return nullptr;
    }
    const auto text = m_wreaths.find(lower);
    wreath = text != m_wreaths.end() ? text->second : std::string();
    const auto stored = m_values.find(lower);
    value = stored != m_values.end() ? stored->second : 0;
    return image->second.get();
}

int BuildingCompRegistry::listKeys(std::set<std::string>& keys) const {
    for (const auto& [key, picture] : m_images) {
        keys.insert(key);
    }
    // The count is of this registry's own pictures, not the size of the caller's set, which may
    // already hold other keys.
    return static_cast<int>(m_images.size());
}

void BuildingCompRegistry::registerImages() {
    if (m_registered) {
        return;
    }
    // The flag is set before the loop. Pictures that setComposite, readOldStore or restore add
    // later reach the theme on their own.
    m_registered = true;
    for (const auto& [key, picture] : m_images) {
        addToTheme(key, picture.get());
    }
}

void BuildingCompRegistry::copyFrom(const BuildingCompRegistry& other) {
    // Only the maps are taken: nothing is saved or added to the theme here.
    m_images = other.m_images;
    m_wreaths = other.m_wreaths;
    m_values = other.m_values;
}

void BuildingCompRegistry::truncateFrom(const std::string& chapter) {
    const int first = chapterIndex(chapter);
    eraseFromChapter(m_images, first);
    eraseFromChapter(m_wreaths, first);
    eraseFromChapter(m_values, first);
}

void BuildingCompRegistry::finishInterruptedSave(const std::string& folder) {
    engine::PersistKey* const key = getPersistKey();
    if (!key || folder.empty()) {
        return;
    }
    PictureFolder pictures(withoutSlash(folder));
    const std::string pending = key->getString(kPendingPictures, kNothingPending);
    // No list means the last save either finished installing or never committed, so any leftover
    // temporary files belong to no save and are discarded.
    if (pending == kNothingPending) {
        pictures.discardTemps();
        return;
    }
    // If installing fails, the list stays in the key and the next restore or save tries again.
    if (!pictures.install(splitKeys(pending))) {
        return;
    }
    // Removing the list is its own committed save, so a crash before this point repeats only the
    // install.
    engine::PersistSave save(key);
    key->deleteValue(kPendingPictures);
    key->updateVerifyDigest();
    save.commit();
}

void BuildingCompRegistry::readOldStore() {
    engine::PersistKey* const key = getPersistKey();
    const engine::Ref<engine::PersistKey> oldStore(
        engine::gEngine ? engine::gEngine->openChildPersistKey(key, kOldStore) : nullptr);
    if (!oldStore) {
        return;
    }
    std::vector<std::string> names;
    oldStore->listValues(names);
    for (const std::string& name : names) {
        // Asking with no buffer returns the stored size. Empty values and values over the picture
        // folder's file limit are skipped before anything is decoded.
        const int size = oldStore->getBinary(name, nullptr, 0);
        if (size <= 0 || size > PictureFolder::kMaxFileBytes) {
            continue;
        }
        // Counted: the decoder holds a reference to its stream.
        const engine::Ref<PersistKeyReader> reader(new PersistKeyReader(oldStore.get(), name));
        engine::Ref<engine::Surface> picture(engine::gEngine->createSurface(0, 0));
        try {
            // A value that fails to decode is logged and skipped, and the remaining values are
            // still read.
            picture->loadPng(reader.get());
        } catch (const engine::Exception& e) {
            printLog("The stored picture \"%s\" does not decode: %s\n", name.c_str(), e.what());
            continue;
        }
        if (picture->getWidth() <= 0 || picture->getHeight() <= 0) {
            continue;
        }
        // Old-store pictures come with no wreath or value. save deletes the old store, so after
        // one save these pictures live only in the picture folder.
        picture->setAnchor(kCentre);
        m_images[name] = picture;
        if (m_registered) {
            addToTheme(name, picture.get());
        }
    }
}

void BuildingCompRegistry::restore(bool emptyFirst) {
    const std::string folder = getFolder();
    // Any committed but uninstalled save is finished first, so the folder read below sees the
    // pictures that save kept.
    finishInterruptedSave(folder);
    if (emptyFirst) {
        // Values are not cleared here; the stored maps are read over whatever m_values holds.
        m_images.clear();
        m_wreaths.clear();
    }
    engine::PersistKey* const key = getPersistKey();
    if (!key) {
        return;
    }
    key->readIntMap(kValues, m_values);
    key->readStringMap(kWreaths, m_wreaths);
    // The old store is read before the folder, so a folder picture replaces an old-store picture
    // with the same name.
    readOldStore();
    std::map<std::string, engine::Ref<engine::Surface>> pictures;
    PictureFolder(withoutSlash(folder)).readAll(pictures);
    for (const auto& [name, picture] : pictures) {
        picture->setAnchor(kCentre);
        m_images[name] = picture;
        if (m_registered) {
            addToTheme(name, picture.get());
        }
    }
}

void BuildingCompRegistry::save() {
    engine::PersistKey* const key = getPersistKey();
    if (!key) {
        return;
    }
    const std::string folder = getFolder();
    // Finishing an earlier save first keeps its temporary files from being confused with the ones
    // written below.
    finishInterruptedSave(folder);
    PictureFolder pictures(withoutSlash(folder));
    std::set<std::string> keep;
    for (const auto& [name, picture] : m_images) {
        if (!picture || folder.empty()) {
            continue;
        }
        if (!PictureFolder::isSafeKey(name)) {
            printLog("The picture of \"%s\" is not saved: the key is no safe file name\n", name.c_str());
            continue;
        }
        // A picture that cannot be written keeps its older file, if it has one.
        pictures.writeTemp(name, picture.get());
        // The name is kept even when its write fails, so the install step leaves that picture's
        // older file in place.
        keep.insert(name);
    }

    engine::PersistSave save(key);
    key->setInt(kAddSurfs, m_registered ? 1 : 0);
    key->writeIntMap(kValues, m_values);
    key->writeStringMap(kWreaths, m_wreaths);
    // After a commit, old-store pictures are kept only as files in the picture folder.
    key->deleteSubKey(kOldStore, true);
    if (!folder.empty()) {
        // Written inside the same commit as the maps, so the store never lists values without also
        // recording which pictures still have to be installed.
        key->setString(kPendingPictures, joinKeys(keep));
    }
    key->updateVerifyDigest();
    // A failed commit leaves the earlier key contents in force, so the new temporary files are
    // thrown away and the old pictures stay.
    if (!save.commit()) {
        printLog("The building pictures could not be saved; the store keeps the earlier ones\n");
        pictures.discardTemps();
        return;
    }
    if (folder.empty()) {
        return;
    }
    // Inside an InstallAfterCommit scope, renaming waits until that scope reports whether its own
    // save committed. The registry is held by reference until then.
    if (s_installAfterCommit) {
        s_installAfterCommit->m_pending.push_back({engine::Ref<BuildingCompRegistry>(this), keep});
        return;
    }
    installPictures(keep);
}

bool BuildingCompRegistry::hasBeenSaved() const {
    engine::PersistKey* const key = getPersistKey();
    // Only save writes kAddSurfs, as 0 or 1, so the default of -1 means this key has never been
    // saved.
    return key && key->getInt(kAddSurfs, -1) >= 0;
}

void BuildingCompRegistry::installPictures(const std::set<std::string>& keep) {
    engine::PersistKey* const key = getPersistKey();
    PictureFolder pictures(withoutSlash(getFolder()));
    // The pending list is cleared only after a successful install; a failed one leaves it for
    // finishInterruptedSave.
    if (key && pictures.install(keep)) {
        engine::PersistSave done(key);
        key->deleteValue(kPendingPictures);
        key->updateVerifyDigest();
        done.commit();
    }
}

// Scopes nest: each remembers the one it replaced and becomes the innermost scope that save defers
// to.
BuildingCompRegistry::InstallAfterCommit::InstallAfterCommit() : m_outer(s_installAfterCommit) {
    s_installAfterCommit = this;
}

BuildingCompRegistry::InstallAfterCommit::~InstallAfterCommit() {
    // A scope left without calling finish counts as uncommitted, so its deferred pictures are
    // discarded.
    if (s_installAfterCommit == this) {
        finish(false);
    }
}

void BuildingCompRegistry::InstallAfterCommit::finish(bool committed) {
    // Only the innermost scope acts: a call on an outer scope, or a second call on this one, does
    // nothing.
    if (s_installAfterCommit != this) {
        return;
    }
    // The outer scope is restored before the work runs, so saves started by the installs
    // themselves are not deferred into this scope again.
    s_installAfterCommit = m_outer;
    std::vector<Pending> pending;
    pending.swap(m_pending);
    for (const Pending& entry : pending) {
        if (committed) {
            entry.registry->installPictures(entry.keep);
        } else {
            // Without a commit the key never listed these pictures, so their temporary files are
            // deleted and the installed pictures stay as they were.
            PictureFolder(withoutSlash(entry.registry->getFolder())).discardTemps();
        }
    }
}

AbstractClassInstance* BuildingCompRegistryFactory::createInstance(engine::PersistKey* key) {
    return new BuildingCompRegistry(this, key);
}

void BuildingCompRegistryFactory::addDefaultTo(DataSet& set) {
    // The default item is registered under the class name joined to kDefaultItemName with " / ".
    set.addItem(classNameOf<BuildingCompRegistryFactory>() + " / " + kDefaultItemName,
                new BuildingCompRegistryFactory());
}
