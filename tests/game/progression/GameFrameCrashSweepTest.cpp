// A crash after any single write of the running game's save points, on a real key store: the process ends right
// after write k of a finished level, advanceChapter, gameOver and newGame, for every k; a restart then finds every
// key below the game mode exactly as it was before the operation or exactly as it is after it, each digest
// matching, so the continue question appears exactly when a finished level was stored.
#include "data/DataAccess.h"
#include "engine/PersistSave.h"
#include "engine/Ref.h"
#include "game/progression/GameMode.h"
#include "plat/store/KeyStore.h"
#include "tests/game/progression/GameMgrFixture.h"
#include "tests/game/progression/StoreDump.h"
#include "tests/game/shell/ShellTestEngine.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::Ref;
using progressiontest::dumpStore;
using shelltest::StoreShellEngine;

std::shared_ptr<plat::KeyStore> openStore(const std::string& path) {
    plat::KeyStore::OpenResult opened = plat::KeyStore::open(path);
    if (!opened.store) {
        ADD_FAILURE() << opened.error;
    }
    return opened.store;
}

// One run of the program on the store: the engine, the game's data, the application's fakes and the story mode.
struct GameRun {
    explicit GameRun(const std::string& path) : engine(openStore(path)), world(engine) {
        appKey = engine.openAppPersistKey();
        DataAccess::instance()->setPersistRoot(DataAccess::kUserRoot, appKey.get());
        m_host.slideFrames = 0;
    }
    ~GameRun() {
        mode = nullptr;
        DataAccess::instance()->setPersistRoot(DataAccess::kUserRoot, nullptr);
    }

    // The story mode restored and its game playing in the current chapter.
    VelmarisGameMgr& play() {
        mode = restoreInstance<GameMode, GameModeClass>("storymode", "story", DataAccess::kUserRoot);
        mode->start();
        mode->setState(&mode->playState);
        for (int i = 0; i < 5; ++i) {
            mode->update(0.1f);
        }
        return *mode->getGame();
    }
    testsupport::FakeChapter& chapter() {
        return *dynamic_cast<testsupport::FakeChapter*>(mode->getGame()->getChapter());
    }

    // A finished level as the chapter stores it: its place, the game and the mode's "continuing", in one save.
    void finishLevel() {
        VelmarisGameMgr& game = *mode->getGame();
        engine::PersistSave save(game.getPersistKey());
        chapter().finishLevel();
        game.saveAll();
        mode->setContinuing(chapter().getName());
        save.commit();
    }

    StoreShellEngine engine;
    GameWorld world;
    Ref<engine::PersistKey> appKey;
    Ref<GameMode> mode;
    testsupport::FakeVelmarisApp m_app;
    testsupport::FakeGameAppServices m_services;
    testsupport::FakeGameFrameHost m_host;
};

struct Sweep {
    // Writes the state before the operation.
    std::function<void(GameRun&)> prepare;
    // The program's restart up to the operation; its writes are not counted.
    std::function<void(GameRun&)> enter;
    // The save point, in the child; it may end the process at any write.
    std::function<void(GameRun&)> operation;
};

// The prepared store copied whole (with its journal files), so each crash starts from the same bytes.
void copyStore(const std::string& fromFolder, const std::string& toFolder) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::ifstream in(fromFolder + "/store.sqlite3" + suffix, std::ios::binary);
        if (in) {
            std::ofstream(toFolder + "/store.sqlite3" + suffix, std::ios::binary) << in.rdbuf();
        }
    }
}

// The store before the operation, and after it, from runs without a crash.
int runSweep(const Sweep& sweep) {
    testsupport::TempFolder prepared;
    {
        GameRun run(prepared / "store.sqlite3");
        sweep.prepare(run);
    }
    testsupport::TempFolder reference;
    const std::string referencePath = reference / "store.sqlite3";
    copyStore(prepared.path(), reference.path());
    bool digests = false;
    const std::string before = dumpStore(referencePath, digests);
    EXPECT_TRUE(digests);
    {
        GameRun run(referencePath);
        sweep.enter(run);
        sweep.operation(run);
    }
    const std::string after = dumpStore(referencePath, digests);
    EXPECT_TRUE(digests);
    EXPECT_NE(before, after);

    int writes = 0;
    for (int k = 1; k < 300; ++k) {
        SCOPED_TRACE("crash after write " + std::to_string(k));
        testsupport::TempFolder folder;
        const std::string path = folder / "store.sqlite3";
        copyStore(prepared.path(), folder.path());
        testsupport::ChildProcess child([&](int) {
            GameRun run(path);
            sweep.enter(run);
            run.engine.crashAfter = run.engine.writes + k;
            sweep.operation(run);
            return 0;
        });
        const testsupport::ChildProcess::Result result = child.finish();
        EXPECT_TRUE(result.exited) << result.errors;
        const bool crashed = result.exitCode == StoreShellEngine::kCrashExit;
        EXPECT_TRUE(crashed || result.exitCode == 0) << result.exitCode << result.errors;
        const std::string seen = dumpStore(path, digests);
        EXPECT_TRUE(digests);
        EXPECT_TRUE(seen == before || seen == after) << seen;
        if (!crashed) {
            EXPECT_EQ(seen, after);
            return writes;
        }
        ++writes;
    }
    ADD_FAILURE() << "the operation never finished";
    return writes;
}

// A game in its first chapter with one level finished, so that it is stored and continued.
void playOneLevel(GameRun& run) {
    run.play();
    run.mode->getGame()->addScore(400);
    run.finishLevel();
}

void enterPlay(GameRun& run) {
    run.play();
}

TEST(GameFrameCrashSweepTest, AFinishedLevelLandsWhole) {
    const Sweep sweep{playOneLevel, enterPlay, [](GameRun& run) {
                          run.mode->getGame()->addScore(100);
                          run.finishLevel();
                      }};
    EXPECT_GE(runSweep(sweep), 10);
}

TEST(GameFrameCrashSweepTest, AdvancingAChapterLandsWhole) {
    const Sweep sweep{playOneLevel, enterPlay, [](GameRun& run) {
                          run.chapter().success = true;
                          run.mode->getGame()->advanceChapter();
                      }};
    EXPECT_GE(runSweep(sweep), 5);
}

TEST(GameFrameCrashSweepTest, AGameOverLandsWhole) {
    const Sweep sweep{playOneLevel, enterPlay, [](GameRun& run) { run.mode->getGame()->gameOver(); }};
    EXPECT_GE(runSweep(sweep), 10);
}

TEST(GameFrameCrashSweepTest, ANewGameLandsWhole) {
    const Sweep sweep{playOneLevel,
                      [](GameRun& run) {
                          run.mode =
                              restoreInstance<GameMode, GameModeClass>("storymode", "story", DataAccess::kUserRoot);
                      },
                      [](GameRun& run) { run.mode->newGame(); }};
    EXPECT_GE(runSweep(sweep), 5);
}

} // namespace
} // namespace gametest
