// A crash after any single write of the story game's save points, on a real key store and data folder with the
// fixture story's real chapter, building, journal, picture folders and an untimed high-score table: the process ends
// right after write k of the save point, for every k; a restart (which answers the stored game's question with
// "continue") then finds the key store and the player's folder exactly as a restart finds them when the save point
// was never reached or when it ran whole, every digest matching. The save points: a finished level, a won bonus
// level with its coin statue, a second one that gilds the statue on the maps, a chapter's end (its advance, its journal
// pages and its statistics), the story's end, a game over and the high-score entry of a game the player ends at the
// continue question; a kill while hero mode starts leaves nothing that makes the next start differ from a clean one.
// Each sweep is split into a few ctest entries, each crashing at every few writes, so that no entry runs for minutes on
// a slow machine.
#include "engine/PersistKey.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "game/progression/BuildingCompRegistry.h"
#include "game/progression/GameStatsScreen.h"
#include "game/progression/VelmarisChapter.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/progression/VelmarisJournal.h"
#include "game/progression/VelmarisMap.h"
#include "tests/game/progression/StoreDump.h"
#include "tests/game/progression/StoryGameFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>

namespace storytest {
namespace {

constexpr unsigned kSeed = 7;
// The entries a sweep is split into: entry p crashes after the writes p + 1, p + 1 + kParts, p + 1 + 2 kParts...
constexpr int kParts = 3;
// Far above the writes of any save point: a sweep that reaches it never saw its save point finish.
constexpr int kMostWrites = 400;

using Step = std::function<bool(StoryRun&)>;

struct StorySweep {
    // From a fresh store, in a run of its own.
    Step prepare;
    // The program restarted on the prepared store, up to the save point; its writes are not counted.
    Step enter;
    // The save point.
    Step operation;
    // Read after the fixture story by every run (StoryRun's storyChanges), or none.
    const char* storyChanges = nullptr;
};

// The program restarted on the store: the stored game continued until done holds.
bool continueGame(StoryRun& run, const std::function<bool()>& done) {
    run.startStory();
    return run.runUntil([&] {
        if (run.mode->getState() == &run.mode->checkNewGameState && run.mode->checkNewGameState.getScreen()) {
            run.mode->checkNewGameState.getScreen()->actionSignal.emit("continuegame");
        }
        return done();
    });
}

bool continueToLevel(StoryRun& run) {
    return continueGame(run, [&] { return run.chapterState() == "LevelPlay"; });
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

std::string dumpRun(const std::string& root) {
    bool digests = false;
    const std::string seen = progressiontest::dumpStore(root + "/store.sqlite3", digests) + "--- folder\n" +
                             progressiontest::dumpFolder(root + "/data");
    EXPECT_TRUE(digests);
    return seen;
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
    return dumpRun(root);
}

// Runs one run of the program on root: the store, the player's folder and the high-score table the runs share.
int runOn(const std::string& root, const Step& body, const char* storyChanges = nullptr) {
    return inChild([&] {
        StoryRun run(root + "/store.sqlite3", root + "/data", storyChanges);
        run.keepHighScores();
        return body(run) ? 0 : 3;
    });
}

// The sweep's part: the store prepared once; then the save point entered from a restart on a copy of it, and ended
// right after write k. seen tells what a restart finds on a copy; changes, whether it differs once the save point
// ran. Returns the number of writes the save point makes, as far as the part can tell (the first write after which
// it did not crash, less one).
int runSweep(const StorySweep& sweep, int part, const std::function<std::string(const std::string&)>& seen,
             bool changes = true) {
    testsupport::TempFolder prepared;
    EXPECT_EQ(runOn(prepared.path(), sweep.prepare, sweep.storyChanges), 0);
    // crashAt 0: the save point runs whole; below 0: it is not run.
    const auto runFrom = [&](const std::string& root, int crashAt) {
        return runOn(
            root,
            [&](StoryRun& run) {
                if (!sweep.enter(run)) {
                    return false;
                }
                if (crashAt > 0) {
                    run.engine.crashAfter = run.engine.writes + crashAt;
                }
                return crashAt < 0 || sweep.operation(run);
            },
            sweep.storyChanges);
    };

    testsupport::TempFolder beforeRun;
    copyFolder(prepared.path(), beforeRun / "run");
    EXPECT_EQ(runFrom(beforeRun / "run", -1), 0);
    const std::string before = seen(beforeRun / "run");
    testsupport::TempFolder afterRun;
    copyFolder(prepared.path(), afterRun / "run");
    EXPECT_EQ(runFrom(afterRun / "run", 0), 0);
    const std::string after = seen(afterRun / "run");
    EXPECT_EQ(before != after, changes) << before;

    for (int k = part + 1; k < kMostWrites; k += kParts) {
        SCOPED_TRACE("crash after write " + std::to_string(k));
        testsupport::TempFolder folder;
        const std::string root = folder / "run";
        copyFolder(prepared.path(), root);
        const int exitCode = runFrom(root, k);
        const bool crashed = exitCode == shelltest::StoreShellEngine::kCrashExit;
        EXPECT_TRUE(crashed || exitCode == 0) << exitCode;
        const std::string found = seen(root);
        EXPECT_TRUE(found == before || found == after) << found;
        if (!crashed) {
            EXPECT_EQ(found, after);
            return k - 1;
        }
    }
    ADD_FAILURE() << "the save point never finished";
    return 0;
}

int runStorySweep(const StorySweep& sweep, int part) {
    return runSweep(sweep, part, seenAfterRestart);
}

bool winLevels(StoryRun& run, int levels) {
    run.startStory();
    for (int i = 0; i < levels; ++i) {
        if (!run.winLevel()) {
            return false;
        }
    }
    return true;
}

// The levels won, and the next one in play.
Step nextLevelAfter(int levels) {
    return [levels](StoryRun& run) {
        return winLevels(run, levels) && run.runUntil([&] { return run.chapterState() == "LevelPlay"; });
    };
}

// The last click on a level and the frame in which the level ends; the clicks before it are not counted.
StorySweep levelEnd(int levelsBefore, int clicksBefore) {
    return {nextLevelAfter(levelsBefore),
            [clicksBefore](StoryRun& run) {
                if (!continueToLevel(run)) {
                    return false;
                }
                for (int i = 0; i < clicksBefore; ++i) {
                    run.click();
                    run.frame();
                }
                return run.chapterState() == "LevelPlay";
            },
            [](StoryRun& run) {
                run.click();
                run.frame();
                return run.chapterState() != "LevelPlay";
            }};
}

// The journal's OK, every few frames, until done holds.
bool pressJournalOk(StoryRun& run, const std::function<bool()>& done) {
    int frames = 0;
    return run.runUntil([&] {
        if (++frames % 5 == 0) {
            run.game()->getJournal()->fireAction("ok");
        }
        return done();
    });
}

// A level lost by a right click, up to the continue question or, without continues, the game-over screen.
bool loseLevel(StoryRun& run) {
    run.game()->onRightMouseDown(engine::Vector2<int>(400, 300));
    return run.runUntil([&] { return run.chapterState() == "CheckContinue" || run.gameState() == "GameOver"; });
}

// The game stored at the chapter's last level, with its continue spent on a lost try: one more loss ends it.
bool enterWithoutContinues(StoryRun& run) {
    if (!continueToLevel(run) || !loseLevel(run) || run.chapterState() != "CheckContinue") {
        return false;
    }
    run.chapter()->checkContinueState.getScreen()->actionSignal.emit("ok");
    return run.runUntil([&] { return run.chapterState() == "LevelPlay"; }) && run.game()->getContinues() == 0;
}

bool backAtTheTitle(StoryRun& run) {
    return run.runUntil([&] { return run.sawEvent("title"); });
}

// Each suite holds the sweeps of one kind of save point; GetParam() is the part of each sweep it runs.
class StoryGameCrashSweepTest : public testing::TestWithParam<int> {};
class ChapterEndCrashSweepTest : public testing::TestWithParam<int> {};
class GameEndCrashSweepTest : public testing::TestWithParam<int> {};
class HeroModeStartCrashSweepTest : public testing::TestWithParam<int> {};
class BonusStatueCrashSweepTest : public testing::TestWithParam<int> {};

TEST_P(StoryGameCrashSweepTest, AFinishedLevelLandsWhole) {
    EXPECT_GE(runStorySweep(levelEnd(0, 2), GetParam()), 5);
}

TEST_P(StoryGameCrashSweepTest, AWonBonusLevelLandsWholeWithItsCoinStatue) {
    EXPECT_GE(runStorySweep(levelEnd(1, 0), GetParam()), 5);
}

TEST_P(StoryGameCrashSweepTest, AChaptersLastLevelLandsWholeWithItsPictures) {
    EXPECT_GE(runStorySweep(levelEnd(2, 4), GetParam()), 5);
}

// The chapter's second bonus level won (the fixture story changed to play its two one after the other): the statue the
// first raised on the maps is gilded, its second stage in place of its first, in the level's one save.
TEST_P(BonusStatueCrashSweepTest, AStatueGildedOnTheMapsLandsWholeWithItsLevel) {
    StorySweep sweep = levelEnd(2, 0);
    sweep.storyChanges = "config/gilded.xml";
    const Step winBonusLevel = sweep.operation;
    sweep.operation = [winBonusLevel](StoryRun& run) {
        if (!winBonusLevel(run)) {
            return false;
        }
        VelmarisMap* const select = run.mode->getChapterSelectMap();
        VelmarisMap* const inGame = run.game()->getInGameMap();
        return select && inGame && select->getBonusLevels().count("orchard_hard") == 1 &&
               inGame->getBonusLevels().count("orchard_hard") == 1;
    };
    EXPECT_GE(runStorySweep(sweep, GetParam()), 5);
}

// The statistics page counted and the journal closed by its OK: the chapter advances with its pages recorded as read
// and its statistics gone, and the map between the chapters opens.
TEST_P(ChapterEndCrashSweepTest, AChaptersEndLandsWholeWithItsJournalPages) {
    const StorySweep sweep{
        [](StoryRun& run) {
            return winLevels(run, 3) && run.runUntil([&] { return run.gameState() == "ChapterOutro"; });
        },
        [](StoryRun& run) {
            engine::Ref<GameStatsScreen> page;
            return continueGame(run,
                                [&] {
                                    page = run.game() ? run.game()->chapterOutroState.currentScreen : nullptr;
                                    return page && run.game()->getJournal()->isReady();
                                }) &&
                   pressJournalOk(run, [&] { return page->isFinished(); });
        },
        [](StoryRun& run) { return pressJournalOk(run, [&] { return run.gameState() == "Map"; }); }};
    EXPECT_GE(runStorySweep(sweep, GetParam()), 2);
}

// The story's last level won, and the player's kill waits for nothing more: past the last chapter the advance, the
// game's completion and its score entered land together.
TEST_P(ChapterEndCrashSweepTest, TheStorysEndLandsWholeWithItsScore) {
    const StorySweep sweep{
        [](StoryRun& run) {
            if (!winLevels(run, 3) || !pressJournalOk(run, [&] { return run.gameState() == "Map"; })) {
                return false;
            }
            VelmarisMap* const map = run.game()->getInGameMap();
            if (!run.runUntil([&] { return map->getState() == &map->postMoveDelayState; })) {
                return false;
            }
            map->onButton("ok");
            return run.winLevel();
        },
        [](StoryRun& run) { return continueGame(run, [&] { return run.chapterState() == "CheckHeroModeUnlock"; }); },
        backAtTheTitle};
    EXPECT_GE(runStorySweep(sweep, GetParam()), 5);
}

// The last continue spent, the level lost again: the game is over, its score entered, and the game-over screen
// leads back to the title.
TEST_P(GameEndCrashSweepTest, AGameOverLandsWholeWithItsScore) {
    const StorySweep sweep{nextLevelAfter(2), enterWithoutContinues, [](StoryRun& run) {
                               if (!loseLevel(run) || run.gameState() != "GameOver") {
                                   return false;
                               }
                               run.game()->gameOverState.getScreen()->actionSignal.emit("gameoverpost");
                               return backAtTheTitle(run);
                           }};
    EXPECT_GE(runStorySweep(sweep, GetParam()), 5);
}

// A lost level and "no" at the continue question: the score enters the table and the game ends, together.
TEST_P(GameEndCrashSweepTest, AScoreEnteredAtTheContinueQuestionLandsWithTheGamesEnd) {
    const StorySweep sweep{nextLevelAfter(2), continueToLevel, [](StoryRun& run) {
                               if (!loseLevel(run) || run.chapterState() != "CheckContinue") {
                                   return false;
                               }
                               run.chapter()->checkContinueState.getScreen()->actionSignal.emit("no");
                               return backAtTheTitle(run);
                           }};
    EXPECT_GE(runStorySweep(sweep, GetParam()), 5);
}

// Hero mode started beside a stored story game, up to its first level: whatever write a kill ends the start at, the
// next start of hero mode leaves the store and the folder exactly as a start that was never cut short.
TEST_P(HeroModeStartCrashSweepTest, AStartCutShortStartsAgainAsNew) {
    const auto startHero = [](StoryRun& run) {
        run.startHero();
        return run.runUntil([&] { return run.chapterState() == "LevelPlay"; });
    };
    const StorySweep sweep{nextLevelAfter(1), [](StoryRun&) { return true; }, startHero};
    // Most writes fall inside a save that the kill leaves uncommitted: the stored state repeats, and so does its start.
    std::map<std::string, std::string> started;
    const auto seenAfterNextStart = [&](const std::string& root) {
        const std::string stored = dumpRun(root);
        const auto known = started.find(stored);
        if (known != started.end()) {
            return known->second;
        }
        EXPECT_EQ(runOn(root, startHero), 0);
        return started[stored] = dumpRun(root);
    };
    EXPECT_GE(runSweep(sweep, GetParam(), seenAfterNextStart, false), 5);
}

// The parts of each suite, one ctest entry each: the sweeps of a kind run side by side.
#define SWEEP_PARTS(suite)                                                                                             \
    INSTANTIATE_TEST_SUITE_P(Writes1_4_7, suite, testing::Values(0));                                                  \
    INSTANTIATE_TEST_SUITE_P(Writes2_5_8, suite, testing::Values(1));                                                  \
    INSTANTIATE_TEST_SUITE_P(Writes3_6_9, suite, testing::Values(2))

SWEEP_PARTS(StoryGameCrashSweepTest);
SWEEP_PARTS(ChapterEndCrashSweepTest);
SWEEP_PARTS(GameEndCrashSweepTest);
SWEEP_PARTS(HeroModeStartCrashSweepTest);
SWEEP_PARTS(BonusStatueCrashSweepTest);

} // namespace
} // namespace storytest
