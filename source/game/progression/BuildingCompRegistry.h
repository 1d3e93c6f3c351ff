// BuildingCompRegistry: composite pictures of rebuilt buildings, one per chapter, with a wreath text and a value
// each. A game mode keeps the best of every chapter ("bestbuildings"), a running game its own ("local"); the map's
// keypoints show them. Values and texts live in the registry's persisted key, the pictures as PNG files in a folder
// per user, mode and store.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/IBaseDataItem.h"
#include "engine/Object.h"
#include "engine/Ref.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class BuildingCompRegistryFactory;
class DataSet;

namespace engine {
class Surface;
}

class BuildingCompRegistry : public engine::Object, public VelmarisPersistedClassInstance<BuildingCompRegistryFactory> {
public:
    // Theme names of the pictures: this prefix and the key.
    static constexpr const char* kThemePrefix = "__buildingcomp_";

    BuildingCompRegistry(BuildingCompRegistryFactory* factory, engine::PersistKey* key);
    ~BuildingCompRegistry() override;

    // Records the picture under the lower-cased key and saves, unless the key holds a higher value (false then);
    // an equal value replaces the picture. picture may be null: the key then keeps its text and value only.
    bool setComposite(const std::string& key, engine::Surface* picture, const std::string& wreath, int value);
    // The key's picture (null when it has none) with its text and value; outputs untouched for an unknown key.
    engine::Surface* getComposite(const std::string& key, std::string& wreath, int& value);
    // Adds every key of the pictures to keys; answers how many keys the pictures have.
    int listKeys(std::set<std::string>& keys) const;

    // Reads the values, the texts, the pictures of the old "^comps" store and of the folder. A save that a crash
    // cut short is finished (or undone) first, so the folder matches the key store.
    void restore(bool emptyFirst);
    // One save of the key store; the folder's pictures are replaced only once it has committed, and a kill at any
    // point leaves the old set of pictures or the new one. A picture that cannot be written stays in memory.
    void save();
    // Whether the key holds an earlier save of this registry.
    bool hasBeenSaved() const;

    // While one lives, the saves of every registry join a save around them: each writes its new pictures beside
    // the old ones and records them as pending, and they are put in place by finish once that save has committed
    // (or removed when it has not). A kill before the commit leaves the old pictures with the old key values.
    class InstallAfterCommit {
    public:
        InstallAfterCommit();
        ~InstallAfterCommit();
        InstallAfterCommit(const InstallAfterCommit&) = delete;
        InstallAfterCommit& operator=(const InstallAfterCommit&) = delete;
        // committed: whether the surrounding save was stored.
        void finish(bool committed);

    private:
        struct Pending {
            engine::Ref<BuildingCompRegistry> registry;
            std::set<std::string> keep;
        };
        std::vector<Pending> m_pending;
        InstallAfterCommit* m_outer;
        friend class BuildingCompRegistry;
    };
    // Names every picture in the application's custom theme, now and from then on; a second call does nothing.
    void registerImages();
    // The other's entries in place of these; the pictures are shared, not copied.
    void copyFrom(const BuildingCompRegistry& other);
    // Removes, in each of the three tables, the first key at or past the chapter's place and every key after it.
    void truncateFrom(const std::string& chapter);
    // The picture folder, made (0700) when missing, with a trailing "/"; empty when the engine has no data folder
    // or there is no current user.
    std::string getFolder() const;

    // Letters, digits and blanks stay; any other byte becomes "#", its signed value printed unsigned, "#".
    static std::string makeSafeName(const std::string& name);
    // "h" and a letter, or a single letter: that letter's place from "a"; any other name 2147483647.
    static int chapterIndex(const std::string& name);

    const std::map<std::string, engine::Ref<engine::Surface>>& getImages() const { return m_images; }
    const std::map<std::string, std::string>& getWreaths() const { return m_wreaths; }
    const std::map<std::string, int>& getValues() const { return m_values; }
    bool isRegistered() const { return m_registered; }

private:
    void addToTheme(const std::string& key, engine::Surface* picture) const;
    void readOldStore();
    // Completes a save that committed but did not install its pictures, or removes the pictures of one that never
    // committed.
    void finishInterruptedSave(const std::string& folder);
    // Puts the pictures of a committed save in place and forgets them as pending.
    void installPictures(const std::set<std::string>& keep);

    std::map<std::string, engine::Ref<engine::Surface>> m_images;
    std::map<std::string, std::string> m_wreaths;
    std::map<std::string, int> m_values;
    bool m_registered = false;
};

// The data class "__default" of the registries; the game mode adds one to the root data set.
class BuildingCompRegistryFactory : public engine::Object, public IBaseDataClass {
public:
    static constexpr const char* kDefaultItemName = "__default";

    AbstractClassInstance* createInstance(engine::PersistKey* key) override;
    // Stores a new factory in set as the item "__default" of this class.
    static void addDefaultTo(DataSet& set);
};
