// A crash after any single write of a save: the process ends right after write k, for every k of a world-point
// save, a statistics save, a map save and a save of the building pictures (whose files count as writes too); a
// restart then finds every group of values wholly as it was or wholly as it became, its digest matching, and the
// picture folder holding the whole old set of pictures or the whole new one, never a part-written file.
#include "data/DataSet.h"
#include "dxdriver/EngineSurface.h"
#include "dxdriver/RegistryKey.h"
#include "engine/PersistKey.h"
#include "engine/Ref.h"
#include "game/progression/BuildingCompRegistry.h"
#include "game/progression/GameStats.h"
#include "game/progression/PictureFolder.h"
#include "game/progression/VelmarisMap.h"
#include "game/progression/WorldPointRegistry.h"
#include "plat/FileSystem.h"
#include "tests/game/progression/MapFixture.h"
#include "tests/game/progression/ProgressionTestSupport.h"
#include "tests/game/shell/ShellTestEngine.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/HeadlessRender.h"
#include "tools/Theme.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::Ref;
using shelltest::StoreShellEngine;

// Old is the state prepare wrote, New is the state the operation aims for, and Torn is anything
// else, such as a mix of both, a digest that does not match, or an extra file; runProgressionSweep
// fails on Torn at every k.
enum class ProgressionSeen { Old, New, Torn };

// The three steps runProgressionSweep takes for each k: prepare in this process on a fresh folder,
// operation in a child that may end at write k, and inspect on a restart in this process.
struct ProgressionSweep {
    // Writes the state before the operation.
    std::function<void(StoreShellEngine&)> prepare;
    // The operation, in the child; it may end the process at any write.
    std::function<void(StoreShellEngine&)> operation;
    // What a restart finds.
    std::function<ProgressionSeen(StoreShellEngine&)> inspect;
};

// The engine whose writes the picture folder's changes join.
StoreShellEngine* gCountingEngine = nullptr;

// This is the observer SweepEngine installs on PictureFolder. Each change to the picture folder
// counts as one write of the live engine, so crashAfter can also end the child between picture
// files. It does nothing while no SweepEngine exists.
void countPictureChange() {
    if (gCountingEngine) {
        gCountingEngine->countWrite();
    }
}

// A failed open is reported as a test failure with the store's own error text, and the empty store
// is still returned to the caller.
std::shared_ptr<plat::KeyStore> openProgressionStore(const std::string& path) {
    plat::KeyStore::OpenResult opened = plat::KeyStore::open(path);
    if (!opened.store) {
        ADD_FAILURE() << opened.error;
    }
    return opened.store;
}

// Every engine of a sweep shares one data folder, as the runs of the program share the user's.
class FolderEngine : public StoreShellEngine {
public:
    FolderEngine(std::shared_ptr<plat::KeyStore> store, std::string folder)
        : StoreShellEngine(std::move(store)), m_folder(std::move(folder)) {}
    // Every engine built on the same folder string finds the same picture files, across prepare,
    // the child and the restart.
    std::string getDataFolder() override { return m_folder; }

private:
    std::string m_folder;
};

// Links one engine to the global write counter for its lifetime. gCountingEngine is a single
// pointer, so a second live SweepEngine would take it over, and destroying either one clears it.
// runProgressionSweep keeps them apart: the prepare engine is scoped in a block, and the
// operation's engine lives in the child process.
struct SweepEngine {
    SweepEngine(const std::string& storePath, const std::string& dataFolder)
        : engine(openProgressionStore(storePath), dataFolder) {
        gCountingEngine = &engine;
        PictureFolder::setChangeObserver(&countPictureChange);
    }
    ~SweepEngine() {
        // The destructor body runs before the member engine is destroyed, so no picture change
        // during its teardown can reach a dead engine.
        PictureFolder::setChangeObserver(nullptr);
        gCountingEngine = nullptr;
    }
    FolderEngine engine;
};

// Runs the sweep; returns the number of writes the operation makes.
int runProgressionSweep(const ProgressionSweep& sweep) {
    // Counts the values of k at which the child crashed. At the first k the operation survives,
    // this equals k - 1, the operation's number of writes. For example, four writes crash at k = 1
    // to 4, finish at k = 5, and return 4.
    int writes = 0;
    // An operation still crashing at k = 199 is reported below as never finishing.
    for (int k = 1; k < 200; ++k) {
        SCOPED_TRACE("crash after write " + std::to_string(k));
        // A new temporary folder for each k, so no store or picture file carries over from one k
        // to the next.
        testsupport::TempFolder folder;
        const std::string path = folder / "store.sqlite3";
        const std::string data = folder / "data";
        {
            // This engine is destroyed at the end of the block, before the child opens the same
            // store and folder.
            SweepEngine run(path, data);
            sweep.prepare(run.engine);
        }
        // Only the child dies at write k. Returning 0 is its exit code when the operation finishes
        // before reaching write k.
        testsupport::ChildProcess child([&](int) {
            SweepEngine run(path, data);
            run.engine.crashAfter = k;
            sweep.operation(run.engine);
            return 0;
        });
        const testsupport::ChildProcess::Result result = child.finish();
        EXPECT_TRUE(result.exited) << result.errors;
        const bool crashed = result.exitCode == StoreShellEngine::kCrashExit;
        // A non-zero exit code other than kCrashExit means the operation failed in another way.
        EXPECT_TRUE(crashed || result.exitCode == 0) << result.exitCode << result.errors;

        // A fresh engine over the same store and folder, as the next start of the program would
        // open them.
        SweepEngine restart(path, data);
        const ProgressionSeen seen = sweep.inspect(restart.engine);
        EXPECT_NE(seen, ProgressionSeen::Torn);
        // The first k the operation survives must show the whole new state, and the sweep ends
        // there.
        if (!crashed) {
            EXPECT_EQ(seen, ProgressionSeen::New);
            return writes;
        }
        ++writes;
    }
    ADD_FAILURE() << "the operation never finished";
    return writes;
}

// Opens name below the application's persisted key, the parent of every group these tests read.
Ref<engine::PersistKey> appChild(StoreShellEngine& engine, const std::string& name) {
    const Ref<engine::PersistKey> app(engine.openAppPersistKey());
    return Ref<engine::PersistKey>(engine.openChildPersistKey(app.get(), name));
}

// The key's digest matches its values as they are stored; a key that does not exist has nothing to match.
bool digestMatches(StoreShellEngine& engine, const std::string& keyName) {
    plat::KeyStore& store = *engine.store;
    plat::KeyStore::KeyId key = plat::KeyStore::kNoKey;
    const auto root = store.hive(plat::KeyStore::Hive::CurrentUser);
    const plat::KeyStore::Status status =
        store.openKey(root, std::string("Software\\") + shelltest::kAppPath + "\\" + keyName, key);
    // A key that was never written has no digest to disagree with.
    if (status == plat::KeyStore::Status::NotFound) {
        return true;
    }
    plat::KeyStore::Value digest;
    const auto expected = dxdriver::RegistryKey::computeVerifyDigest(store, key);
    // Without a stored digest, the key matches only when computeVerifyDigest also yields none.
    if (store.queryValue(key, "__verify", digest) != plat::KeyStore::Status::Ok) {
        return !expected;
    }
    // Otherwise the stored digest must equal the computed one byte for byte.
    return expected && digest.data == std::vector<uint8_t>(expected->begin(), expected->end());
}

using Groups = std::map<std::string, std::map<std::string, int>>;

// Reads the points straight from the store under wps/<group>/<entry>, not through the registry.
// This way a half-applied save is not hidden by the registry's own reading.
Groups storedWorldPoints(StoreShellEngine& engine) {
    Groups groups;
    const Ref<engine::PersistKey> wps(
        engine.openChildPersistKey(appChild(engine, "worldpointregistry:wps").get(), "wps"));
    std::vector<std::string> names;
    wps->listSubKeys(names);
    for (const std::string& name : names) {
        const Ref<engine::PersistKey> group(engine.openChildPersistKey(wps.get(), name));
        std::vector<std::string> entries;
        group->listValues(entries);
        // Creates the group even when it holds no entries, so an emptied group appears as an empty
        // map; inspect drops such groups.
        groups[name];
        for (const std::string& entry : entries) {
            groups[name][entry] = group->getInt(entry, -1);
        }
    }
    return groups;
}

Ref<WorldPointRegistry> restoreWorldPoints(StoreShellEngine& engine) {
    const Ref<WorldPointRegistryFactory> factory(new WorldPointRegistryFactory());
    return Ref<WorldPointRegistry>(
        dynamic_cast<WorldPointRegistry*>(factory->createInstance(appChild(engine, "worldpointregistry:wps").get())));
}

TEST(ProgressionCrashSweepTest, AWorldPointSaveLandsWhole) {
    // The operation raises a_roof from 10 to 15, empties b and adds c, so one save must change,
    // remove and create groups together.
    const Groups before{{"a", {{"a_roof", 10}, {"wall", 20}}}, {"b", {{"gate", 5}}}};
    const Groups after{{"a", {{"a_roof", 15}, {"wall", 20}}}, {"c", {{"well", 7}}}};
    const ProgressionSweep sweep{
        [&](StoreShellEngine& engine) {
            const Ref<WorldPointRegistry> points = restoreWorldPoints(engine);
            for (const auto& [group, entries] : before) {
                points->getGroup(group) = entries;
            }
            points->save();
        },
        [&](StoreShellEngine& engine) {
            const Ref<WorldPointRegistry> points = restoreWorldPoints(engine);
            points->getGroup("a")["a_roof"] = 15;
            points->getGroup("b").clear();
            points->getGroup("c")["well"] = 7;
            points->save();
        },
        [&](StoreShellEngine& engine) {
            Groups stored = storedWorldPoints(engine);
            // A group left without points by the change is written empty, and reads as no group.
            std::erase_if(stored, [](const auto& group) { return group.second.empty(); });
            return stored == before  ? ProgressionSeen::Old
                   : stored == after ? ProgressionSeen::New
                                     : ProgressionSeen::Torn;
        },
    };
    // Requires at least four crash points inside the operation.
    EXPECT_GE(runProgressionSweep(sweep), 4);
}

TEST(ProgressionCrashSweepTest, AStatisticsSaveLandsWhole) {
    const Ref<GameStatsClass> statsClass(new GameStatsClass());
    statsClass->name = "std";
    // One stat of each kind, so a save covers each way a value is combined.
    statsClass->statKinds = {{"coins", StatKind::Accumulate}, {"best", StatKind::Max}, {"fastest", StatKind::Min}};
    const auto restore = [&](StoreShellEngine& engine) {
        return Ref<GameStats>(
            dynamic_cast<GameStats*>(GameStats::create(*statsClass, appChild(engine, "gamestats:global").get())));
    };
    using Values = std::map<std::string, int>;
    // As every restore writes the values back, what the operation starts from is the store after one.
    Values before;
    const Values after{{"best", 7000}, {"coins", 3750}, {"fastest", 42000}};
    const ProgressionSweep sweep{
        [&](StoreShellEngine& engine) {
            const Ref<GameStats> stats = restore(engine);
            // Stored values are thousandths: 1.5 is stored as 1500, as checked below.
            stats->addValue("coins", 1.5f);
            stats->persist();
            // The second restore writes the values back once more, so before is read from the
            // store exactly as the child will find it.
            restore(engine);
            before.clear();
            appChild(engine, "gamestats:global")->readIntMap(GameStats::kValueMap, before);
            EXPECT_EQ(before.at("coins"), 1500);
        },
        [&](StoreShellEngine& engine) {
            const Ref<GameStats> stats = restore(engine);
            stats->addValue("coins", 2.25f);
            stats->addValue("best", 7.0f);
            // Starting from coins 1500: coins become 1500 + 2250 = 3750, best 7000 and fastest
            // 42000, which is after.
            stats->addValue("fastest", 42.0f);
            stats->persist();
        },
        [&](StoreShellEngine& engine) {
            Values stored;
            appChild(engine, "gamestats:global")->readIntMap(GameStats::kValueMap, stored);
            // Both the group's key and its value-map subkey must carry matching digests.
            if (!digestMatches(engine, "gamestats:global") || !digestMatches(engine, "gamestats:global\\^valuemap")) {
                return ProgressionSeen::Torn;
            }
            return stored == before  ? ProgressionSeen::Old
                   : stored == after ? ProgressionSeen::New
                                     : ProgressionSeen::Torn;
        },
    };
    EXPECT_GE(runProgressionSweep(sweep), 2);
}

TEST(ProgressionCrashSweepTest, AMapSaveLandsWhole) {
    // The fixture world's map, restored from the store's key in each run.
    const auto withMap = [](StoreShellEngine& engine, const std::function<void(VelmarisMap&)>& body) {
        const Ref<Theme> theme(new Theme());
        const Ref<DataSet> maps(new DataSet("maps", 0));
        progressiontest::loadMapWorld(engine, *theme, *maps);
        testsupport::FakeVelmarisApp app(theme.get());
        auto* const mapClass = dynamic_cast<VelmarisMapClass*>(maps->findItem("velmarismapclass / chapterselect"));
        const Ref<VelmarisMap> map(
            dynamic_cast<VelmarisMap*>(VelmarisMap::create(*mapClass, appChild(engine, "velmarismap:global").get())));
        body(*map);
    };
    const ProgressionSweep sweep{
        [&](StoreShellEngine& engine) { withMap(engine, [](VelmarisMap& map) { map.showKeypoint("mill"); }); },
        [&](StoreShellEngine& engine) { withMap(engine, [](VelmarisMap& map) { map.showKeypoint("tower"); }); },
        [&](StoreShellEngine& engine) {
            const std::string shown = appChild(engine, "velmarismap:global")->getString("showkeypoints", "");
            if (!digestMatches(engine, "velmarismap:global")) {
                return ProgressionSeen::Torn;
            }
            // The prepared map shows mill; the operation adds tower to the comma-joined list.
            return shown == "mill"         ? ProgressionSeen::Old
                   : shown == "mill,tower" ? ProgressionSeen::New
                                           : ProgressionSeen::Torn;
        },
    };
    EXPECT_GE(runProgressionSweep(sweep), 2);
}

// The pictures by key as a restart reads them (each by the stored pixel of its first corner), and the names in the
// folder.
struct PictureState {
    std::map<std::string, int> values;
    std::map<std::string, uint32_t> pictures;
    std::set<std::string> files;
    // The defaulted comparison requires all three maps to be equal.
    bool operator==(const PictureState&) const = default;
};

TEST(ProgressionCrashSweepTest, APictureSaveLeavesTheWholeOldOrTheWholeNewSet) {
    const auto restore = [](StoreShellEngine& engine) {
        const Ref<BuildingCompRegistryFactory> factory(new BuildingCompRegistryFactory());
        Ref<BuildingCompRegistry> registry(dynamic_cast<BuildingCompRegistry*>(
            factory->createInstance(appChild(engine, "buildingcompregistry:bestbuildings").get())));
        registry->restore(true);
        return registry;
    };
    // A solid 6 by 5 picture, so its first pixel alone identifies which one was stored.
    const auto picture = [](uint32_t pixel) { return testsupport::solidPicture(6, 5, pixel); };
    const PictureState before{{{"a", 1}, {"b", 1}}, {{"a", 0xffff0000u}, {"b", 0xff00ff00u}}, {"a.png", "b.png"}};
    // a changes pixel and value, b goes and c arrives, so the folder must lose b.png and gain
    // c.png within the same save.
    const PictureState after{{{"a", 2}, {"c", 1}}, {{"a", 0xff0000ffu}, {"c", 0xffffff00u}}, {"a.png", "c.png"}};
    const ProgressionSweep sweep{
        [&](StoreShellEngine& engine) {
            const progressiontest::CurrentUser user("Alice");
            const Ref<BuildingCompRegistry> registry = restore(engine);
            registry->setComposite("a", picture(0xffff0000u).get(), "", 1);
            registry->setComposite("b", picture(0xff00ff00u).get(), "", 1);
        },
        [&](StoreShellEngine& engine) {
            const progressiontest::CurrentUser user("Alice");
            const Ref<BuildingCompRegistry> registry = restore(engine);
            // The new set, made beside the store and taken over whole: one save.
            const Ref<BuildingCompRegistryFactory> factory(new BuildingCompRegistryFactory());
            const Ref<BuildingCompRegistry> wanted(
                dynamic_cast<BuildingCompRegistry*>(factory->createInstance(nullptr)));
            wanted->setComposite("a", picture(0xff0000ffu).get(), "", 2);
            wanted->setComposite("c", picture(0xffffff00u).get(), "", 1);
            registry->copyFrom(*wanted);
            registry->save();
        },
        [&](StoreShellEngine& engine) {
            const progressiontest::CurrentUser user("Alice");
            const Ref<BuildingCompRegistry> registry = restore(engine);
            PictureState state;
            state.values = registry->getValues();
            for (const auto& [key, surface] : registry->getImages()) {
                auto* const pixels = dynamic_cast<dxdriver::EngineSurface*>(surface.get());
                // A picture that is not an EngineSurface reads as 0, which matches neither set and
                // so counts as Torn.
                state.pictures[key] = pixels ? testsupport::pixelsOf(*pixels).front() : 0;
            }
            std::vector<plat::fs::FolderEntry> entries;
            plat::fs::listFolder(registry->getFolder(), entries);
            for (const auto& entry : entries) {
                state.files.insert(entry.name);
            }
            if (!digestMatches(engine, "buildingcompregistry:bestbuildings")) {
                return ProgressionSeen::Torn;
            }
            return state == before  ? ProgressionSeen::Old
                   : state == after ? ProgressionSeen::New
                                    : ProgressionSeen::Torn;
        },
    };
    // The threshold is higher than in the other tests because each picture file also counts as a
    // write.
    EXPECT_GE(runProgressionSweep(sweep), 12);
}

} // namespace
