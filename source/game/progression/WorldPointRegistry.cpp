// WorldPointRegistry. Groups are only ever dropped whole: a group the content no longer names is left out when
// the store is read, and the save that follows rewrites "wps" without it.
#include "game/progression/WorldPointRegistry.h"

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/PrintLog.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/Engine.h"
#include "engine/PersistKey.h"
#include "engine/PersistSave.h"
#include "engine/Ref.h"
#include "engine/Text.h"

#include <cstdint>
#include <set>
#include <vector>

namespace {

constexpr const char* kGroupsKey = "wps";

engine::Ref<engine::PersistKey> openChild(engine::PersistKey* parent, const std::string& name) {
    return engine::Ref<engine::PersistKey>(engine::gEngine ? engine::gEngine->openChildPersistKey(parent, name)
                                                           : nullptr);
}

// The names of the chapters the loaded content has, lower case. Empty when the data system has none loaded:
// nothing is then known to be stale, and every group is kept.
std::set<std::string> knownChapters() {
    std::set<std::string> names;
    DataAccess* const access = DataAccess::peekInstance();
    if (!access) {
        return names;
    }
    std::vector<engine::Ref<IBaseDataItem>> items;
    access->findItems(items, classNameOf<VelmarisChapterClass>() + " / ", "");
    for (const engine::Ref<IBaseDataItem>& item : items) {
        if (const auto* chapter = dynamic_cast<VelmarisChapterClass*>(item.get())) {
            names.insert(engine::toLowerCopy(chapter->name));
        }
    }
    return names;
}

// Sums wrap as 32-bit integers do, without the undefined overflow of signed arithmetic.
int addWrapping(int a, int b) {
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int sumOf(const WorldPointRegistry::Group& group) {
    int sum = 0;
    for (const auto& [name, points] : group) {
        sum = addWrapping(sum, points);
    }
    return sum;
}

} // namespace

WorldPointRegistry::WorldPointRegistry(WorldPointRegistryFactory* factory, engine::PersistKey* key)
    : VelmarisPersistedClassInstance<WorldPointRegistryFactory>(factory, key) {
    load();
    save();
}

WorldPointRegistry::~WorldPointRegistry() = default;

void WorldPointRegistry::load() {
    engine::PersistKey* const key = getPersistKey();
    if (!key) {
        return;
    }
    const engine::Ref<engine::PersistKey> groupsKey = openChild(key, kGroupsKey);
    if (!groupsKey) {
        return;
    }
    std::vector<std::string> groupNames;
    groupsKey->listSubKeys(groupNames);
    const std::set<std::string> chapters = knownChapters();
    for (const std::string& groupName : groupNames) {
        if (!chapters.empty() && chapters.count(engine::toLowerCopy(groupName)) == 0) {
            printLog("World points of the chapter \"%s\" skipped: the content has no such chapter\n",
                     groupName.c_str());
            continue;
        }
        const engine::Ref<engine::PersistKey> groupKey = openChild(groupsKey.get(), groupName);
        if (!groupKey) {
            continue;
        }
        std::vector<std::string> entries;
        groupKey->listValues(entries);
        for (const std::string& entry : entries) {
            const int points = groupKey->getInt(entry, 0);
            if (points > 0) {
                m_groups[groupName][entry] = points;
            }
        }
    }
}

void WorldPointRegistry::save() {
    engine::PersistKey* const key = getPersistKey();
    if (!key) {
        return;
    }
    engine::PersistSave save(key);
    key->deleteSubKey(kGroupsKey, true);
    const engine::Ref<engine::PersistKey> groupsKey = openChild(key, kGroupsKey);
    if (!groupsKey) {
        printLog("The world points could not be saved: the key \"%s\" cannot be opened\n", kGroupsKey);
        return;
    }
    for (const auto& [groupName, group] : m_groups) {
        const engine::Ref<engine::PersistKey> groupKey = openChild(groupsKey.get(), groupName);
        // A group asked for but not yet earned in is kept too, though no entry would make its key.
        if (!groupKey || !groupKey->createIfMissing()) {
            printLog("The world points of \"%s\" could not be saved\n", groupName.c_str());
            return;
        }
        for (const auto& [entry, points] : group) {
            groupKey->setInt(entry, points);
        }
    }
    if (!save.commit()) {
        printLog("The world points could not be saved; the store keeps the earlier ones\n");
    }
}

WorldPointRegistry::Group& WorldPointRegistry::getGroup(const std::string& name) {
    return m_groups[name];
}

int WorldPointRegistry::getGroupPoints(const std::string& name) const {
    const auto group = m_groups.find(name);
    return group == m_groups.end() ? 0 : sumOf(group->second);
}

int WorldPointRegistry::getTotalPoints() const {
    int total = 0;
    for (const auto& [name, group] : m_groups) {
        total = addWrapping(total, sumOf(group));
    }
    return total;
}

AbstractClassInstance* WorldPointRegistryFactory::createInstance(engine::PersistKey* key) {
    return new WorldPointRegistry(this, key);
}

void WorldPointRegistryFactory::addDefaultTo(DataSet& set) {
    set.addItem(classNameOf<WorldPointRegistryFactory>() + " / " + kDefaultItemName, new WorldPointRegistryFactory());
}
