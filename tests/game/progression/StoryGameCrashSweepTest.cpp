// A crash after any single write of a finished level's save and of a chapter's end, on a real key store and data
// folder with the fixture story's real chapter, building and picture folders: the process ends right after write k
// of the frame that ends the level, for every k; a restart (which answers the stored game's question with
// "continue") then finds the key store and the player's folder exactly as a restart finds them when the level never
// ended or when it ended whole, every digest matching: statistics, world points, the building's pieces and the
// composite pictures agree. Each sweep is split into a few ctest entries, each crashing at every few writes, so that
// no entry runs for minutes on a slow machine.
#include "engine/PersistKey.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "game/progression/BuildingCompRegistry.h"
#include "tests/game/progression/StoreDump.h"
#include "tests/game/progression/StoryGameFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace storytest {
namespace {

constexpr unsigned kSeed = 7;
// The entries a sweep is split into: entry p crashes after the writes p + 1, p + 1 + kParts, p + 1 + 2 kParts...
constexpr int kParts = 3;

struct StorySweep {
    // Levels won before the level that the operation ends.
    int levelsBefore;
    // Clicks on that level before the one that wins it.
    int clicksBefore;
    // Which of the kParts entries of the sweep this is.
    int part;
};

// The program restarted on the store: the stored game continued up to its level in play.
bool restart(StoryRun& run) {
    run.startStory();
    return run.runUntil([&] {
        if (run.mode->getState() == &run.mode->checkNewGameState && run.mode->checkNewGameState.getScreen()) {
            run.mode->checkNewGameState.getScreen()->actionSignal.emit("continuegame");
        }
        return run.chapterState() == "LevelPlay";
    });
}

// Runs body in a child that ends without any destructor, as a killed program would; its exit status.
int inChild(const std::function<int()>& body) {
    testsupport::ChildProcess child([&](int) {
        engine::srand(kSeed);
        return body();
    });
    const testsupport::ChildProcess::Result result = child.finish(300000);
    EXPECT_TRUE(result.exited) << result.errors;
    if (result.exited && result.exitCode != 0 && result.exitCode != shelltest::StoreShellEngine::kCrashExit) {
        ADD_FAILURE() << "the run ended with " << result.exitCode << ":\n" << result.errors;
    }
    return result.exited ? result.exitCode : -1;
}

void copyFolder(const std::string& from, const std::string& to) {
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

// What a restart finds: the store, and the player's folder once the picture stores have been read again (which
// finishes or undoes a save that a crash cut short, as the game mode and the running game do when they start).
std::string seenAfterRestart(const std::string& root) {
    {
        StoryEngine engine(root + "/store.sqlite3", root + "/data");
        const progressiontest::CurrentUser user("Alice");
        const engine::Ref<engine::PersistKey> app(engine.openAppPersistKey());
        const engine::Ref<engine::PersistKey> mode(engine.openChildPersistKey(app.get(), "gamemode:storymode"));
        const engine::Ref<engine::PersistKey> game(
            engine.openChildPersistKey(mode.get(), "velmarisgamemgr:currentgame"));
        const engine::Ref<BuildingCompRegistryFactory> factory(new BuildingCompRegistryFactory());
        for (const auto& [parent, name] : {std::pair{mode.get(), "buildingcompregistry:bestbuildings"},
                                           std::pair{game.get(), "buildingcompregistry:local"}}) {
            const engine::Ref<engine::PersistKey> key(engine.openChildPersistKey(parent, name));
            const engine::Ref<BuildingCompRegistry> pictures(
                dynamic_cast<BuildingCompRegistry*>(factory->createInstance(key.get())));
            pictures->restore(true);
        }
    }
    bool digests = false;
    const std::string seen = progressiontest::dumpStore(root + "/store.sqlite3", digests) + "--- folder\n" +
                             progressiontest::dumpFolder(root + "/data");
    EXPECT_TRUE(digests);
    return seen;
}

// Runs the sweep's part; returns the number of writes the level's last frame makes, as far as the part can tell (the
// first write after which it did not crash, less one).
int runStorySweep(const StorySweep& sweep) {
    testsupport::TempFolder prepared;
    const int status = inChild([&] {
        StoryRun run(prepared / "store.sqlite3", prepared / "data");
        run.startStory();
        for (int i = 0; i < sweep.levelsBefore; ++i) {
            if (!run.winLevel()) {
                return 1;
            }
        }
        return run.runUntil([&] { return run.chapterState() == "LevelPlay"; }) ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
    // Up to the level's last click; its writes are not counted.
    const auto enter = [&](StoryRun& run) {
        if (!restart(run)) {
            return false;
        }
        for (int i = 0; i < sweep.clicksBefore; ++i) {
            run.click();
            run.frame();
        }
        return run.chapterState() == "LevelPlay";
    };
    // The last click and the frame in which the level ends.
    const auto operation = [](StoryRun& run) {
        run.click();
        run.frame();
        return run.chapterState() != "LevelPlay" ? 0 : 3;
    };
    const auto runFrom = [&](const std::string& root, int crashAt) {
        return inChild([&] {
            StoryRun run(root + "/store.sqlite3", root + "/data");
            if (!enter(run)) {
                return 4;
            }
            if (crashAt > 0) {
                run.engine.crashAfter = run.engine.writes + crashAt;
            }
            return crashAt < 0 ? 0 : operation(run);
        });
    };

    testsupport::TempFolder beforeRun;
    copyFolder(prepared.path(), beforeRun / "run");
    EXPECT_EQ(runFrom(beforeRun / "run", -1), 0);
    const std::string before = seenAfterRestart(beforeRun / "run");
    testsupport::TempFolder afterRun;
    copyFolder(prepared.path(), afterRun / "run");
    EXPECT_EQ(runFrom(afterRun / "run", 0), 0);
    const std::string after = seenAfterRestart(afterRun / "run");
    EXPECT_NE(before, after);

    for (int k = sweep.part + 1; k < 400; k += kParts) {
        SCOPED_TRACE("crash after write " + std::to_string(k));
        testsupport::TempFolder folder;
        const std::string root = folder / "run";
        copyFolder(prepared.path(), root);
        const int exitCode = runFrom(root, k);
        const bool crashed = exitCode == shelltest::StoreShellEngine::kCrashExit;
        EXPECT_TRUE(crashed || exitCode == 0) << exitCode;
        const std::string seen = seenAfterRestart(root);
        EXPECT_TRUE(seen == before || seen == after) << seen;
        if (!crashed) {
            EXPECT_EQ(seen, after);
            return k - 1;
        }
    }
    ADD_FAILURE() << "the level's end never finished";
    return 0;
}

// The part of the sweep: one ctest entry each.
class StoryGameCrashSweepTest : public testing::TestWithParam<int> {};

TEST_P(StoryGameCrashSweepTest, AFinishedLevelLandsWhole) {
    EXPECT_GE(runStorySweep({0, 2, GetParam()}), 5);
}

TEST_P(StoryGameCrashSweepTest, AChaptersEndLandsWholeWithItsPictures) {
    EXPECT_GE(runStorySweep({2, 4, GetParam()}), 5);
}

INSTANTIATE_TEST_SUITE_P(Part1, StoryGameCrashSweepTest, testing::Values(0));
INSTANTIATE_TEST_SUITE_P(Part2, StoryGameCrashSweepTest, testing::Values(1));
INSTANTIATE_TEST_SUITE_P(Part3, StoryGameCrashSweepTest, testing::Values(2));

} // namespace
} // namespace storytest
