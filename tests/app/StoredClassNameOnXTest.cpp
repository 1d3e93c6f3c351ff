// The game started on the store of a player who has made progress, after a stored class name was changed so that it
// names no class of its kind: one letter of the untimed high-score table's ("untimed" -> "untiled"), or the player's
// record's ("nother"). run-game-stages.sh runs these in one home, one start each: the player's first start, then for
// each damage a start on the damaged store and one more after it. Each start reaches the title without a fatal report;
// the key that named no class starts over from its default class and everything else the player had is still there.
#include "game/shell/VelmarisOptions.h"
#include "plat/store/KeyStore.h"
#include "tests/app/GameOnX.h"
#include "tools/HighScoreScreen.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr const char* kPlayer = "Ivy Stone";
constexpr int kTimedScore = 424242;
constexpr int kUntimedScore = 313131;

// Changes, as a hand editing the file would, the class name from into to where a key whose name matches the glob
// pattern keys holds it; the file stays a sound database. The number of values changed, or -1 when the store could not
// be written.
int rewriteStoredClassName(const std::string& path, const std::string& keys, const std::string& from,
                           const std::string& to) {
    sqlite3* db = nullptr;
    int changed = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* update = nullptr;
        sqlite3_prepare_v2(db,
                           "UPDATE vals SET data = ?2 WHERE CAST(name AS TEXT) = 'classname' AND data = ?1 AND key IN "
                           "(SELECT id FROM keys WHERE CAST(name AS TEXT) GLOB ?3)",
                           -1, &update, nullptr);
        // Text is stored with its terminating zero.
        sqlite3_bind_blob(update, 1, from.c_str(), static_cast<int>(from.size() + 1), SQLITE_TRANSIENT);
        sqlite3_bind_blob(update, 2, to.c_str(), static_cast<int>(to.size() + 1), SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 3, keys.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(update) == SQLITE_DONE) {
            changed = sqlite3_changes(db);
        }
        sqlite3_finalize(update);
    }
    sqlite3_close(db);
    return changed;
}

// Whether a table holds the score under the player's name.
bool holds(const HighScoreScreen* table, int score) {
    if (table == nullptr) {
        return false;
    }
    const auto found = table->getTable().find(score);
    if (found == table->getTable().end()) {
        return false;
    }
    for (const std::string& user : found->second) {
        if (user == kPlayer) {
            return true;
        }
    }
    return false;
}

// What a start finds of the player's progress once it is on the title.
struct Progress {
    bool entryShown = true;
    std::string name;
    bool musicEnabled = true;
    bool heroModeUnlocked = false;
    bool timedScore = false;
    bool untimedScore = false;
    std::string untimedClass;
    bool storyGameKept = false;
};

class StoredClassNameOnXTest : public gametest::GameOnXFixture {
protected:
    // Starts, reads the player's progress on the title and quits through the title; true when the start ran.
    bool startAndRead(Progress& seen) {
        steps.push_back(onTitle);
        steps.push_back(waitFrames(10));
        steps.push_back([this, &seen](VelmarisApp& app) {
            seen.entryShown = app.isScreenShown(app.getUserManager()->getEntryScreen());
            seen.name = getCurrentUserName();
            seen.musicEnabled = app.getOptions()->getMusicEnabled();
            seen.heroModeUnlocked = app.getUserData() != nullptr && app.getUserData()->heroModeUnlocked;
            seen.timedScore = holds(app.getTimedHighScores(), kTimedScore);
            seen.untimedScore = holds(app.getUntimedHighScores(), kUntimedScore);
            seen.untimedClass = app.getUntimedHighScores()->getDataClass()->name;
            seen.storyGameKept = storyGameKept();
            return true;
        });
        quitThroughTheDialog();
        if (std::getenv("QUILLAMOOR_GAME_STAGE") == nullptr) {
            return false;
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(), 0);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(failedAt, static_cast<std::size_t>(-1)) << "stuck at step " << failedAt;
        EXPECT_EQ(told.find("FATAL ERROR"), std::string::npos) << told;
        return true;
    }

    // The story's game, begun on the first start, is still kept under the player's story mode.
    bool storyGameKept() {
        const engine::Ref<engine::PersistKey> user(
            engine.openAppSubPersistKey((std::string("users\\") + kPlayer).c_str()));
        const engine::Ref<engine::PersistKey> story(engine.openChildPersistKey(user.get(), "gamemode:storymode"));
        std::vector<std::string> games;
        return story && story->isOpen() && story->listSubKeys(games) && !games.empty();
    }

    static std::string storePath() {
        const plat::PathResult path = plat::KeyStore::defaultPath();
        EXPECT_TRUE(path.ok()) << path.error;
        return path.path;
    }

    // Everything but what the damaged key held is as the first start left it.
    static void expectTheRestKept(const Progress& seen) {
        EXPECT_FALSE(seen.entryShown) << "the start asked for a name again";
        EXPECT_EQ(seen.name, kPlayer);
        EXPECT_FALSE(seen.musicEnabled);
        EXPECT_TRUE(seen.timedScore);
        EXPECT_TRUE(seen.storyGameKept);
        EXPECT_EQ(seen.untimedClass, "untimed");
    }
};

// The first start: a name, music off, hero mode open, a score in each table and the story begun.
TEST_F(StoredClassNameOnXTest, StoredClassNamePlayerMakesProgress) {
    enterName(kPlayer);
    steps.push_back([](VelmarisApp& app) {
        app.getOptions()->setMusicEnabled(false);
        app.getUserData()->heroModeUnlocked = true;
        app.getUserData()->persist();
        app.getTimedHighScores()->addScore(kTimedScore, kPlayer);
        app.getUntimedHighScores()->addScore(kUntimedScore, kPlayer);
        return true;
    });
    FirstLevel level;
    playIntoTheFirstLevel(level);
    returnToTitleAndQuit();
    if (std::getenv("QUILLAMOOR_GAME_STAGE") == nullptr) {
        GTEST_SKIP() << "run by run-game-stages.sh, which gives the starts one home";
    }
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(failedAt, static_cast<std::size_t>(-1)) << "stuck at step " << failedAt;
}

// One letter of the untimed table's class: the table starts over from its defaults; the rest is kept.
TEST_F(StoredClassNameOnXTest, StoredClassNameOfTheUntimedTableNamesNoClass) {
    if (std::getenv("QUILLAMOOR_GAME_STAGE") != nullptr) {
        ASSERT_EQ(rewriteStoredClassName(storePath(), "highscorescreen:*", "untimed", "untiled"), 1);
    }
    Progress seen;
    if (!startAndRead(seen)) {
        GTEST_SKIP() << "run by run-game-stages.sh after the player's first start";
    }
    expectTheRestKept(seen);
    EXPECT_TRUE(seen.heroModeUnlocked);
    EXPECT_FALSE(seen.untimedScore) << "the table whose class was gone kept its rows";
}

TEST_F(StoredClassNameOnXTest, StoredClassNameStartsAgainAfterTheUntimedTable) {
    Progress seen;
    if (!startAndRead(seen)) {
        GTEST_SKIP() << "run by run-game-stages.sh after the start on the damaged table";
    }
    expectTheRestKept(seen);
    EXPECT_TRUE(seen.heroModeUnlocked);
}

// The player's record names another class: it starts over (hero mode locked again); the rest is kept.
TEST_F(StoredClassNameOnXTest, StoredClassNameOfThePlayersDataNamesNoClass) {
    if (std::getenv("QUILLAMOOR_GAME_STAGE") != nullptr) {
        ASSERT_EQ(rewriteStoredClassName(storePath(), "velmarisuserdata:*", VelmarisUserDataFactory::kDefaultItemName,
                                         "nother"),
                  1);
    }
    Progress seen;
    if (!startAndRead(seen)) {
        GTEST_SKIP() << "run by run-game-stages.sh after the player's first start";
    }
    expectTheRestKept(seen);
    EXPECT_FALSE(seen.heroModeUnlocked) << "the record whose class was gone kept its values";
}

TEST_F(StoredClassNameOnXTest, StoredClassNameStartsAgainAfterThePlayersData) {
    Progress seen;
    if (!startAndRead(seen)) {
        GTEST_SKIP() << "run by run-game-stages.sh after the start on the damaged record";
    }
    expectTheRestKept(seen);
    EXPECT_FALSE(seen.heroModeUnlocked);
}

} // namespace
