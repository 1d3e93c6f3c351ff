// The game started on a settings store that was damaged since the last start (run-game-stages.sh runs these after
// the first start, in its home): a page of the file overwritten with noise, first the second page, where the keys
// begin and nothing can be read past the damage, then the first page of an index, past which every key and value can
// still be read. Each start moves the file aside as it was found and says so once, naming it and saying what could be
// kept: after the first the title asks for a name as a first start does, after the second the player comes back with
// the progress the start before made.
#include "plat/KeyStore.h"
#include "tests/app/GameOnX.h"
#include "tests/support/StoreDamage.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace {

class DamagedStoreOnXTest : public gametest::GameOnXFixture {
protected:
    // Starts on the damaged store, runs the steps queued so far and quits through the title; the damaged file is then
    // the only aside one with that content, and the player was told of it once, with the outcome.
    void startAndCheck(const std::string& path, const std::string& outcome) {
        const std::string damaged = readAll(path);
        quitThroughTheDialog();
        testing::internal::CaptureStderr();
        const int status = run();
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 0);
        EXPECT_EQ(failedAt, static_cast<std::size_t>(-1)) << "stuck at step " << failedAt;
        const std::string notice =
            "The settings file " + path + " was damaged, so it has been moved to " + path + ".damaged-";
        const size_t at = told.find(notice);
        EXPECT_NE(at, std::string::npos) << told;
        EXPECT_EQ(told.find(notice, at + 1), std::string::npos) << "told once: " << told;
        EXPECT_NE(told.find(outcome, at), std::string::npos) << told;
        int aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
            const std::string file = entry.path().string();
            aside += file.find(".damaged-") != std::string::npos && file.find("-wal") == std::string::npos &&
                     file.find("-shm") == std::string::npos && readAll(file) == damaged;
        }
        EXPECT_EQ(aside, 1);
    }

    static std::string readAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static std::string storePath() {
        const plat::PathResult path = plat::KeyStore::defaultPath();
        EXPECT_TRUE(path.ok()) << path.error;
        return path.path;
    }
};

TEST_F(DamagedStoreOnXTest, ADamagedStoreAtPageTwoIsMovedAsideAndTheTitleAsksForAName) {
    if (getenv("QUILLAMOOR_GAME_STAGE") == nullptr) {
        GTEST_SKIP() << "run by run-game-stages.sh after the first start";
    }
    const std::string path = storePath();
    ASSERT_TRUE(testsupport::damagePage(path, 2)) << path;
    enterName("Ivy Stone");
    std::string shownName;
    steps.push_back([&](VelmarisApp& app) {
        shownName = getCurrentUserName();
        // Progress for the next start to find: hero mode open to this player.
        app.getUserData()->heroModeUnlocked = true;
        app.getUserData()->persist();
        return true;
    });
    startAndCheck(path, "; nothing in it could be read, so the game starts with new settings.");
    EXPECT_EQ(shownName, "Ivy Stone");
}

TEST_F(DamagedStoreOnXTest, ADamagedStoreAtAnIndexPageIsMovedAsideAndThePlayerComesBackWithTheirProgress) {
    if (getenv("QUILLAMOOR_GAME_STAGE") == nullptr) {
        GTEST_SKIP() << "run by run-game-stages.sh after the start on a damaged second page";
    }
    const std::string path = storePath();
    const int page = testsupport::rootPage(path, "sqlite_autoindex_keys_1");
    ASSERT_GT(page, 1);
    ASSERT_TRUE(testsupport::damagePage(path, page)) << path;
    bool entryShown = true;
    std::string shownName;
    bool heroModeUnlocked = false;
    steps.push_back(onTitle);
    steps.push_back(waitFrames(10));
    steps.push_back([&](VelmarisApp& app) {
        entryShown = app.isScreenShown(app.getUserManager()->getEntryScreen());
        shownName = getCurrentUserName();
        heroModeUnlocked = app.getUserData() != nullptr && app.getUserData()->heroModeUnlocked;
        return true;
    });
    startAndCheck(path, "; the game goes on with what could still be read from it.");
    EXPECT_FALSE(entryShown) << "the start asked for a name again";
    EXPECT_EQ(shownName, "Ivy Stone");
    EXPECT_TRUE(heroModeUnlocked);
}

} // namespace
