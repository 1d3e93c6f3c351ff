// The world points in keys held in memory: only positive points are read, a restore rewrites the store in its
// canonical form, sums by group and in all, and groups of chapters the content no longer has are dropped; and the
// progression stores restored through the data system as the game restores them.
#include "game/progression/WorldPointRegistry.h"

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/PersistKey.h"
#include "engine/Ref.h"
#include "game/progression/BuildingCompRegistry.h"
#include "game/progression/GameStats.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using engine::Ref;
using Stored = std::map<std::string, std::map<std::string, int>>;

// The registry's key sits under the app key as "worldpointregistry:wps". Its groups live under a
// child "wps" of that key, one sub key per group with an int per entry.
class WorldPointRegistryTest : public testing::Test {
protected:
    Ref<engine::PersistKey> child(engine::PersistKey* parent, const std::string& name) {
        return Ref<engine::PersistKey>(m_engine.openChildPersistKey(parent, name));
    }

    // Writes groups into the store where the registry reads them, adding to what is already there.
    void store(const Stored& groups) {
        const Ref<engine::PersistKey> wps = child(m_key.get(), "wps");
        for (const auto& [group, entries] : groups) {
            const Ref<engine::PersistKey> groupKey = child(wps.get(), group);
            for (const auto& [name, points] : entries) {
                groupKey->setInt(name, points);
            }
        }
    }

    // What the store holds now, every value as written.
    Stored stored() {
        Stored groups;
        const Ref<engine::PersistKey> wps = child(m_key.get(), "wps");
        std::vector<std::string> names;
        wps->listSubKeys(names);
        for (const std::string& group : names) {
            const Ref<engine::PersistKey> groupKey = child(wps.get(), group);
            std::vector<std::string> entries;
            groupKey->listValues(entries);
            // Touching the group first keeps a group without values as an empty map, so an empty
            // key shows in the result.
            groups[group];
            for (const std::string& entry : entries) {
                groups[group][entry] = groupKey->getInt(entry, -999);
            }
        }
        return groups;
    }

    // Each call makes a new registry on the same key, so it reads whatever the store holds at that
    // moment.
    Ref<WorldPointRegistry> restore() {
        return Ref<WorldPointRegistry>(dynamic_cast<WorldPointRegistry*>(m_factory->createInstance(m_key.get())));
    }

    testsupport::TestEngine m_engine;
    Ref<engine::PersistKey> m_app{m_engine.openAppPersistKey()};
    Ref<engine::PersistKey> m_key{child(m_app.get(), "worldpointregistry:wps")};
    Ref<WorldPointRegistryFactory> m_factory{new WorldPointRegistryFactory()};
};

TEST_F(WorldPointRegistryTest, OnlyPositivePointsAreReadAndTheRestoreRewritesTheStore) {
    // Group "a" has one positive entry among a zero and a negative one; "empty" has none.
    store({{"a", {{"a_roof", 5}, {"none", 0}, {"less", -3}}}, {"empty", {{"zero", 0}, {"minus", -1}}}});
    const Ref<WorldPointRegistry> registry = restore();
    ASSERT_NE(registry.get(), nullptr);
    // A restored registry counts 1000 points available.
    EXPECT_EQ(registry->pointsAvailable, 1000);
    EXPECT_EQ(registry->getGroups(), Stored({{"a", {{"a_roof", 5}}}}));
    EXPECT_EQ(registry->getGroupPoints("a"), 5);
    // The group without positive points is gone from the store, and so are the dropped entries.
    EXPECT_EQ(stored(), Stored({{"a", {{"a_roof", 5}}}}));
}

TEST_F(WorldPointRegistryTest, SumsByGroupAndInAllWithoutMakingGroups) {
    const Ref<WorldPointRegistry> registry = restore();
    // "a" sums 10 + 20 = 30, and the total adds b's 5 for 35.
    registry->getGroup("a") = {{"x", 10}, {"y", 20}};
    registry->getGroup("b")["z"] = 5;
    EXPECT_EQ(registry->getGroupPoints("a"), 30);
    EXPECT_EQ(registry->getTotalPoints(), 35);
    // Summing an unknown group gives zero and makes no group.
    EXPECT_EQ(registry->getGroupPoints("unknown"), 0);
    EXPECT_EQ(registry->getGroups().count("unknown"), 0u);

    // Zero and negative points are saved as they are, and left out when the store is read again.
    registry->getGroup("b")["gone"] = -4;
    registry->save();
    EXPECT_EQ(stored(), Stored({{"a", {{"x", 10}, {"y", 20}}}, {"b", {{"gone", -4}, {"z", 5}}}}));
    EXPECT_EQ(restore()->getGroups(), Stored({{"a", {{"x", 10}, {"y", 20}}}, {"b", {{"z", 5}}}}));
}

TEST_F(WorldPointRegistryTest, AGroupAskedForIsMadeAndSavedAsAnEmptyKeyWhileOneOnlySummedIsNot) {
    const Ref<WorldPointRegistry> registry = restore();
    // Summing "summed" leaves nothing to save, while asking for "asked" makes it, and it is saved
    // as a key without values.
    EXPECT_EQ(registry->getGroupPoints("summed"), 0);
    EXPECT_TRUE(registry->getGroup("asked").empty());
    registry->save();
    EXPECT_EQ(stored(), Stored({{"asked", {}}}));
    // Read back, the empty group is the same as none.
    EXPECT_TRUE(restore()->getGroups().empty());
}

TEST_F(WorldPointRegistryTest, ALoadReplacesEntriesOfTheSameNameAndKeepsTheOthers) {
    const Ref<WorldPointRegistry> registry = restore();
    registry->getGroup("a") = {{"x", 1}, {"kept", 2}};
    // After the registry was filled, the store gets a new "x" for "a" and a group "b".
    store({{"a", {{"x", 7}}}, {"b", {{"y", 3}}}});
    // Loading replaces "x" with the stored 7, keeps "kept", which the store lacks, and adds "b".
    registry->load();
    EXPECT_EQ(registry->getGroups(), Stored({{"a", {{"kept", 2}, {"x", 7}}}, {"b", {{"y", 3}}}}));
}

TEST_F(WorldPointRegistryTest, GroupsOfChaptersTheContentNoLongerHasAreSkippedAndDropped) {
    // The content set knows chapters "a" and "b" only.
    m_engine.setLooseFiles(true);
    m_engine.addFile("config/datasets.xml", "<velmarisdata/>");
    const Ref<DataSet> content(new DataSet("content", 0));
    for (const char* name : {"a", "b"}) {
        Ref<VelmarisChapterClass> chapter(new VelmarisChapterClass());
        chapter->name = name;
        content->addItem(classNameOf<VelmarisChapterClass>() + " / " + name, chapter.get());
    }
    DataAccess::instance()->pushDataSet(content.get(), "");
    store({{"a", {{"x", 1}}}, {"b", {{"y", 2}}}, {"gone", {{"z", 3}}}});
    const Ref<WorldPointRegistry> registry = restore();
    // The data access is reset right after the restore, the step that consults the content.
    DataAccess::resetInstance();
    // "gone" is left out of the registry, logged and removed from the store.
    EXPECT_EQ(registry->getGroups(), Stored({{"a", {{"x", 1}}}, {"b", {{"y", 2}}}}));
    EXPECT_NE(m_engine.log.find("World points of the chapter \"gone\" skipped"), std::string::npos) << m_engine.log;
    EXPECT_EQ(stored().count("gone"), 0u);
}

TEST_F(WorldPointRegistryTest, WithoutAKeyNothingIsReadOrWritten) {
    // A registry made with no key.
    const Ref<WorldPointRegistry> registry(dynamic_cast<WorldPointRegistry*>(m_factory->createInstance(nullptr)));
    registry->getGroup("a")["x"] = 3;
    registry->save();
    EXPECT_EQ(registry->getTotalPoints(), 3);
    // Its points still sum in memory to 3, but saving leaves the fixture's store empty.
    EXPECT_TRUE(stored().empty());
}

} // namespace

namespace {

// As the game mode and the game manager restore them: by instance name, under a persist root, through the data
// classes the game mode adds and the factories the game registers.
TEST(ProgressionRestoreTest, TheStoresAreRestoredThroughTheDataSystem) {
    testsupport::TestEngine engine;
    engine.setLooseFiles(true);
    engine.addFile("config/datasets.xml", "<velmarisdata/>");
    // GameStats registers its factory and the two registries add their default classes. A
    // GameStats class "std" counts "coins" by accumulation.
    GameStats::registerFactory();
    const Ref<DataSet> classes(new DataSet("classes", 0));
    WorldPointRegistryFactory::addDefaultTo(*classes);
    BuildingCompRegistryFactory::addDefaultTo(*classes);
    const Ref<GameStatsClass> stats(new GameStatsClass());
    stats->statKinds["coins"] = StatKind::Accumulate;
    classes->addItem(classNameOf<GameStatsClass>() + " / std", stats.get());
    DataAccess* const access = DataAccess::instance();
    access->pushDataSet(classes.get(), "");
    const Ref<engine::PersistKey> app(engine.openAppPersistKey());
    access->setPersistRoot(DataAccess::kModeRoot, app.get());

    // Each store is restored by instance name and class name under the mode root.
    const Ref<WorldPointRegistry> points(
        restoreInstance<WorldPointRegistry, WorldPointRegistryFactory>("wps", "__default", DataAccess::kModeRoot));
    const Ref<BuildingCompRegistry> best(restoreInstance<BuildingCompRegistry, BuildingCompRegistryFactory>(
        "bestbuildings", "__default", DataAccess::kModeRoot));
    const Ref<GameStats> global(restoreInstance<GameStats, GameStatsClass>("global", "std", DataAccess::kModeRoot));
    ASSERT_NE(points.get(), nullptr);
    ASSERT_NE(best.get(), nullptr);
    ASSERT_NE(global.get(), nullptr);
    // Each restored key is named after its class in lower case, then a colon and its instance
    // name.
    EXPECT_EQ(points->getPersistKey()->getName(), "worldpointregistry:wps");
    EXPECT_EQ(best->getPersistKey()->getName(), "buildingcompregistry:bestbuildings");
    EXPECT_EQ(global->getPersistKey()->getName(), "gamestats:global");
    // A fresh stat reads zero.
    EXPECT_EQ(global->getValue("coins"), 0.0f);
    // Root and data access are reset so later tests start without them.
    access->setPersistRoot(DataAccess::kModeRoot, nullptr);
    DataAccess::resetInstance();
}

} // namespace
