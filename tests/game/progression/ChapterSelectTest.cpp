// The chapter select after a game, on the fixture story: the first chapter is played to its end and the game is
// ended in the second; the next start of the mode runs on the application's own play state, whose frames bring the
// chapter-select map in, and the chapter picked on it starts with the earlier chapter's building and bonus statue
// carried into the game's own map. Left without a chapter, the map takes the player back to the title.
#include "data/DataAccess.h"
#include "engine/Random.h"
#include "game/progression/BuildingCompRegistry.h"
#include "game/progression/GameMode.h"
#include "game/progression/MapKeypoint.h"
#include "game/progression/VelmarisChapter.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/progression/VelmarisJournal.h"
#include "game/progression/VelmarisMap.h"
#include "game/shell/VelmarisApp.h"
#include "tests/game/progression/StoryGameFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace storytest {
namespace {

constexpr unsigned kChapterSelectSeed = 2026;

std::string mapState(VelmarisMap& map) {
    return map.getState() ? map.getState()->getDebugName() : "none";
}

// Chapter a won level by level, its outro's journal and the map between the chapters clicked through, until the
// first level of b plays.
void playIntoTheSecondChapter(StoryRun& run) {
    for (int level = 0; level < 3; ++level) {
        ASSERT_TRUE(run.winLevel()) << run.chapterState();
    }
    int frames = 0;
    ASSERT_TRUE(run.runUntil([&] {
        if (++frames % 5 == 0) {
            run.game()->getJournal()->fireAction("ok");
        }
        return run.gameState() == "Map";
    })) << run.gameState();
    VelmarisMap* const map = run.game()->getInGameMap();
    ASSERT_TRUE(run.runUntil([&] { return map->getState() == &map->postMoveDelayState; })) << mapState(*map);
    map->onButton("ok");
    ASSERT_TRUE(run.runUntil([&] { return run.chapterState() == "LevelPlay"; })) << run.gameState();
    ASSERT_EQ(run.chapter()->getName(), "b");
}

TEST(ChapterSelectTest, AfterAnEndedGameTheMapFadesInAndThePickStartsThatChapterWithWhatCameBefore) {
    engine::srand(kChapterSelectSeed);
    testsupport::TempFolder folder;
    StoryRun run(folder / "store.sqlite3", folder / "data");
    run.startStory();
    playIntoTheSecondChapter(run);
    if (HasFatalFailure()) {
        return;
    }
    // The player ends the game; the application lets the mode go on its way back to the title.
    run.game()->endGame();
    run.mode = nullptr;

    // The title's story button on the application, whose play state runs every frame from here on.
    const engine::Ref<VelmarisAppClass> appClass(new VelmarisAppClass());
    const engine::Ref<VelmarisApp> app(new VelmarisApp(appClass.get(), nullptr));
    ASSERT_TRUE(app->startGameMode(false));
    run.mode = app->getGameMode();
    run.play = [&app](float dt) { app->playState.update(dt); };
    VelmarisMap* const select = run.mode->getChapterSelectMap();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->getShownKeypoints(), (std::set<std::string>{"mill", "tower"}));

    ASSERT_TRUE(run.runUntil([&] { return select->getState() == &select->showingState; }, 50)) << mapState(*select);
    EXPECT_EQ(run.mode->getState(), &run.mode->chapterSelectState);
    EXPECT_EQ(select->getOpacity(), 1.0f);
    EXPECT_EQ(run.game(), nullptr) << "no game runs while the player chooses";

    // The figure walks to the tower; a quick second click on it there picks its chapter.
    select->onButton("tower_select");
    ASSERT_TRUE(run.runUntil([&] { return select->getState() == &select->showingState; })) << mapState(*select);
    select->onButton("tower_select");
    select->onButton("tower_select");
    ASSERT_TRUE(run.runUntil([&] { return run.chapterState() == "LevelPlay"; })) << run.gameState();
    EXPECT_EQ(run.chapter()->getName(), "b");
    EXPECT_EQ(run.chapter()->getCurrentLevelName(), "l3");
    EXPECT_EQ(run.game()->getCurrentBonusLevel(), "y");
    EXPECT_LE(select->getOpacity(), 0.0f) << "the chapter select faded out behind the game";

    // The game's own map stands as far as the game reached before: a's building and the orchard's statue.
    VelmarisMap* const inGame = run.game()->getInGameMap();
    ASSERT_NE(inGame, nullptr);
    MapKeypoint* const mill = inGame->findKeypoint("mill");
    ASSERT_NE(mill, nullptr);
    ASSERT_NE(mill->getState(), nullptr);
    EXPECT_TRUE(mill->getState()->isDone());
    std::string wreath;
    int value = 0;
    ASSERT_NE(inGame->getBuildingRegistry(), nullptr);
    EXPECT_NE(inGame->getBuildingRegistry()->getComposite("a", wreath, value), nullptr);
    EXPECT_EQ(inGame->getBonusLevels(), (std::set<std::string>{"orchard"}));
}

// Back on the title as a cancelled quit leaves it: the host clears a quit request and shows the main menu once, and
// the mode ends once the map has faded out, with no game.
TEST(ChapterSelectTest, LeavingTheMapWithoutAChapterCancelsAQuitAndEndsTheMode) {
    testsupport::TempFolder folder;
    StoryRun run(folder / "store.sqlite3", folder / "data");
    run.mode = restoreInstance<GameMode, GameModeClass>("storymode", "story", DataAccess::kUserRoot);
    ASSERT_TRUE(run.mode);
    run.mode->setAlwaysChapterSelect(true);
    run.mode->start();
    VelmarisMap* const select = run.mode->getChapterSelectMap();
    ASSERT_NE(select, nullptr);
    // The application's play state: the chapter-select map's frame, then the mode's.
    run.play = [&](float dt) {
        select->update(dt);
        run.mode->update(dt);
    };
    ASSERT_TRUE(run.runUntil([&] { return select->getState() == &select->showingState; }, 50)) << mapState(*select);
    ASSERT_EQ(run.mode->getState(), &run.mode->chapterSelectState);

    select->onButton("returntomain");
    ASSERT_TRUE(run.runUntil([&] { return run.mode->getState() == &run.mode->killState; })) << mapState(*select);
    EXPECT_EQ(run.host.quitCancels, 1);
    EXPECT_EQ(run.host.titles, std::vector<bool>{false});
    EXPECT_LE(select->getOpacity(), 0.0f);
    EXPECT_EQ(run.game(), nullptr);
}

} // namespace
} // namespace storytest
