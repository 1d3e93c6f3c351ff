// WorldPointRegistry: a game mode's world points, the best points each chapter's levels awarded for the building
// ranks reached, grouped by chapter. Kept in the child key "wps" of its persisted key, one key per group.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/IBaseDataItem.h"
#include "data/classes/ApplicationClasses.h"
#include "engine/Object.h"

#include <map>
#include <string>

class DataSet;
class WorldPointRegistryFactory;

class WorldPointRegistry : public engine::Object, public VelmarisPersistedClassInstance<WorldPointRegistryFactory> {
public:
    // World-point name -> points.
    using Group = std::map<std::string, int>;

    // Loads the store and writes it straight back, so a restore leaves it in its canonical form.
    WorldPointRegistry(WorldPointRegistryFactory* factory, engine::PersistKey* key);
    ~WorldPointRegistry() override;

    // Adds the stored groups' positive points, replacing entries of the same names. A group named after a
    // chapter the content no longer has is skipped with a log line, and so dropped at the next save.
    void load();
    // One save of the key store: the old "wps" and the new one never mix, whatever ends the process.
    void save();

    // The group, made empty when there is none.
    Group& getGroup(const std::string& name);
    // 0 for an unknown group, which is not made.
    int getGroupPoints(const std::string& name) const;
    int getTotalPoints() const;
    const std::map<std::string, Group>& getGroups() const { return m_groups; }

    // The denominator of the world-completion percentage.
    const int pointsAvailable = VelmarisGameMgrClass::kWorldPointsCounted;

private:
    std::map<std::string, Group> m_groups;
};

// The data class "__default" of the registries; the game mode adds one to the root data set.
class WorldPointRegistryFactory : public engine::Object, public IBaseDataClass {
public:
    static constexpr const char* kDefaultItemName = "__default";

    AbstractClassInstance* createInstance(engine::PersistKey* key) override;
    // Stores a new factory in set as the item "__default" of this class.
    static void addDefaultTo(DataSet& set);
};
