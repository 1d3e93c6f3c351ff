// The game started on the settings store of a player who finished the story, damaged since the last start
// (run-game-stages.sh runs these after the story's end, in its home): a page of the file overwritten with noise, first
// the keys' table, then the first page of the keys' index; then a single byte, an index entry's row id, then a page's
// type byte; then one number of the database header each, the layout version one bit off, the layout version 0 and the
// schema format one bit off, each started on twice. Each start on damage moves the file aside as it was found and says
// so once, naming it and saying what could be kept, and the player comes back with hero mode open; the start after it
// says nothing, and finds the store with this layout's header again.
#include "plat/store/KeyStore.h"
#include "tests/app/GameOnX.h"
#include "tests/support/StoreDamage.h"

#include <cstdint>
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

    // What the title shows of the player once a start reaches it.
    struct Player {
        bool entryShown = true;
        std::string name;
        bool heroModeUnlocked = false;
    };

    // Queues the steps that read the player on the title into seen.
    void readThePlayer(Player& seen) {
        steps.push_back(onTitle);
        steps.push_back(waitFrames(10));
        steps.push_back([&seen](VelmarisApp& app) {
            seen.entryShown = app.isScreenShown(app.getUserManager()->getEntryScreen());
            seen.name = getCurrentUserName();
            seen.heroModeUnlocked = app.getUserData() != nullptr && app.getUserData()->heroModeUnlocked;
            return true;
        });
    }

    // The title greets the story's player again, with hero mode open, instead of asking for a name. The name is the
    // folded one that the keys' index holds.
    static void expectThePlayerBack(const Player& seen) {
        EXPECT_FALSE(seen.entryShown) << "the start asked for a name again";
        EXPECT_EQ(seen.name, "wren");
        EXPECT_TRUE(seen.heroModeUnlocked);
    }

    // Starts on the damaged store: the player is told once that the game goes on with what could still be read, and
    // comes back.
    void checkThePlayerComesBack(const std::string& path) {
        Player seen;
        readThePlayer(seen);
        startAndCheck(path, "; the game goes on with what could still be read from it.");
        expectThePlayerBack(seen);
    }

    // Starts on the repaired store: nothing is told, the player comes back, and the store on the disk has this
    // layout's header.
    void checkTheRepairStands(const std::string& path) {
        Player seen;
        readThePlayer(seen);
        quitThroughTheDialog();
        testing::internal::CaptureStderr();
        const int status = run();
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 0);
        EXPECT_EQ(failedAt, static_cast<std::size_t>(-1)) << "stuck at step " << failedAt;
        EXPECT_EQ(told.find("The settings"), std::string::npos) << "told again: " << told;
        expectThePlayerBack(seen);
        EXPECT_EQ(testsupport::headerNumber(path, testsupport::kUserVersionAt), 1u);
        EXPECT_EQ(testsupport::headerNumber(path, testsupport::kSchemaFormatAt), 4u);
    }

    // One number of the store's header changed, the store left whole otherwise, and the start on it.
    void checkAHeaderNumber(std::uint64_t at, std::uint32_t number) {
        const std::string path = storePath();
        ASSERT_EQ(testsupport::headerNumber(path, testsupport::kUserVersionAt), 1u);
        ASSERT_TRUE(testsupport::setHeaderNumber(path, at, number)) << path;
        checkThePlayerComesBack(path);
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

// The worst case: the keys' table overwritten, which every value depends on for its key. Every key comes back through
// the keys' index, under its folded name, and with them every value.
TEST_F(DamagedStoreOnXTest, AFinishedStorysDamagedStoreKeepsThePlayerAndHeroMode) {
    if (getenv("QUILLAMOOR_GAME_STAGE") == nullptr) {
        GTEST_SKIP() << "run by run-game-stages.sh after the story's end";
    }
    const std::string path = storePath();
    const int keysPage = testsupport::rootPage(path, "keys");
    ASSERT_GT(keysPage, 1);
    ASSERT_TRUE(testsupport::damagePage(path, keysPage)) << path;
    checkThePlayerComesBack(path);
}

TEST_F(DamagedStoreOnXTest, ADamagedStoreAtAnIndexPageIsMovedAsideAndThePlayerComesBackWithTheirProgress) {
    if (getenv("QUILLAMOOR_GAME_STAGE") == nullptr) {
        GTEST_SKIP() << "run by run-game-stages.sh after the start on a finished story's damaged store";
    }
    const std::string path = storePath();
    const int page = testsupport::rootPage(path, "sqlite_autoindex_keys_1");
    ASSERT_GT(page, 1);
    ASSERT_TRUE(testsupport::damagePage(path, page)) << path;
    checkThePlayerComesBack(path);
}

// One byte of the keys' index: the row id of the "Software" key's entry set to 0, which names no row. Every key and
// value is whole on its page, and all of it is kept, under its own key.
TEST_F(DamagedStoreOnXTest, AnIndexEntryNamingNoRowCostsNoKey) {
    if (getenv("QUILLAMOOR_GAME_STAGE") == nullptr) {
        GTEST_SKIP() << "run by run-game-stages.sh after the starts on a finished story's damaged store";
    }
    const std::string path = storePath();
    const std::uint64_t at = testsupport::entryRowIdAt(path, "sqlite_autoindex_keys_1", "software");
    ASSERT_GT(at, 0u);
    ASSERT_TRUE(testsupport::overwrite(path, at, std::string(1, '\0'))) << path;
    checkThePlayerComesBack(path);
}

// The type byte of the page that holds hero mode's value made an index leaf's: the page's rows are whole, and hero mode
// stays open.
TEST_F(DamagedStoreOnXTest, ADamagedPageTypeByteCostsNoneOfThePagesRows) {
    if (getenv("QUILLAMOOR_GAME_STAGE") == nullptr) {
        GTEST_SKIP() << "run by run-game-stages.sh after the starts on a finished story's damaged store";
    }
    const std::string path = storePath();
    const int page = testsupport::pageOfRow(path, "heromodeunlocked");
    ASSERT_GT(page, 1);
    ASSERT_TRUE(testsupport::overwrite(path, (page - 1) * testsupport::kStorePageSize, "\x0a")) << path;
    checkThePlayerComesBack(path);
}

// The header's layout version one bit off, as a newer layout's would read; then 0, as a new file's; then the schema
// format one bit off, which SQLite refuses to read at all. The tables are this layout's: damage, repaired once.
TEST_F(DamagedStoreOnXTest, AHeaderLayoutVersionOneBitOffIsRepaired) {
    if (getenv("QUILLAMOOR_GAME_STAGE") == nullptr) {
        GTEST_SKIP() << "run by run-game-stages.sh after the starts on a finished story's damaged store";
    }
    checkAHeaderNumber(testsupport::kUserVersionAt, 0x01000001);
}

TEST_F(DamagedStoreOnXTest, AHeaderLayoutVersionOfZeroIsRepaired) {
    if (getenv("QUILLAMOOR_GAME_STAGE") == nullptr) {
        GTEST_SKIP() << "run by run-game-stages.sh after the starts on a finished story's damaged store";
    }
    checkAHeaderNumber(testsupport::kUserVersionAt, 0);
}

TEST_F(DamagedStoreOnXTest, AHeaderSchemaFormatOneBitOffIsRepaired) {
    if (getenv("QUILLAMOOR_GAME_STAGE") == nullptr) {
        GTEST_SKIP() << "run by run-game-stages.sh after the starts on a finished story's damaged store";
    }
    checkAHeaderNumber(testsupport::kSchemaFormatAt, 5);
}

// The start after each repair of the header.
TEST_F(DamagedStoreOnXTest, TheRepairedHeaderStartsWithoutAWord) {
    if (getenv("QUILLAMOOR_GAME_STAGE") == nullptr) {
        GTEST_SKIP() << "run by run-game-stages.sh after a start on a damaged header";
    }
    checkTheRepairStands(storePath());
}

} // namespace
