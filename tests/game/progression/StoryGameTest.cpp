// The story game played headless by scripted clicks from a fixed seed on the fixture story: the levels are won by
// clicks, the building plays each won tier, the bonus level's statue throws its coins before the next level, the
// chapter's composite picture lands as a PNG in the player's folder, the statistics page counts the chapter's
// coins, the map reveals the chapter's keypoint and the next chapter loads. A kill at a level's end followed by a
// restart continues at the next entry of the chapter.
#include "data/DataAccess.h"
#include "data/classes/ApplicationClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/Random.h"
#include "game/hud/ClickFrenzyMeter.h"
#include "game/hud/CoinScale.h"
#include "game/hud/VelmarisHUD.h"
#include "game/progression/BuildingCompRegistry.h"
#include "game/progression/GameStats.h"
#include "game/progression/GameStatsScreen.h"
#include "game/progression/VelmarisBuilding.h"
#include "game/progression/VelmarisChapter.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/progression/VelmarisJournal.h"
#include "game/progression/VelmarisMap.h"
#include "tests/data/DataTestSupport.h"
#include "tests/game/progression/StoryGameFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HeadlessRender.h"
#include "tests/support/TempFolder.h"
#include "tools/TextItem.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace storytest {
namespace {

using engine::Ref;

constexpr unsigned kStorySeed = 2026;

std::string eventsOf(const StoryRun& run) {
    std::string text;
    for (const std::string& event : run.events) {
        text += event + "\n";
    }
    return text;
}

// The game's HUD for the fixture story: a coin scale of two stacks, the frenzy meter and the continues counter with
// its splat (no event or splat of that name: the game shows it as an effect), without a timer.
const char* const kHudClasses = R"(<velmarisdata>
    <hudclass name="std" layoutfile="layouts/hud.xml" gametimerclass="" continuesplat="horseshoe"/>
    <clickfrenzymeter name="std" layout="layouts/frenzy.xml" numstars="3" minstarstoactivate="2"/>
    <coinscale name="std" layout="layouts/scale.xml" traygroup="tray" traylowerbound="lower">
        <stack layoutattach="left" compartmentsize="2"/>
        <stack layoutattach="right" compartmentsize="2"/>
    </coinscale>
</velmarisdata>)";

const char* const kHudLayout = R"(<screen><text name="goalText" font="pixel" x="680" y="560" string=""/>)"
                               R"(<text name="continues" font="pixel" x="20" y="60" string=""/>)"
                               R"(<group name="midassplatattach" x="30" y="50"/>)"
                               R"(<group name="scaleattach" x="700" y="480"/>)"
                               R"(<group name="clickfrenzymeterattach" x="20" y="540"/></screen>)";

const char* const kFrenzyLayout =
    R"(<screen><group name="normalslots"/><group name="frenzyslots"/>)"
    R"(<group name="bar_notready"/><group name="bar_ready"/><group name="bar_active"/>)"
    R"(<group name="button_notready"/><group name="button_ready"/><group name="button_active"/>)"
    R"(<group name="starslot0" x="0"/><group name="starslot1" x="24"/><group name="starslot2" x="48"/>)"
    R"(<group name="overflowstars" x="90"/></screen>)";

const char* const kScaleLayout = R"(<screen><group name="tray"><group name="left" x="-22"/>)"
                                 R"(<group name="right" x="22"/></group><group name="lower" y="50"/></screen>)";

void addHud(StoryRun& run) {
    run.engine.addFile("config/hud.xml", kHudClasses);
    run.engine.addFile("layouts/hud.xml", kHudLayout);
    run.engine.addFile("layouts/frenzy.xml", kFrenzyLayout);
    run.engine.addFile("layouts/scale.xml", kScaleLayout);
    ASSERT_EQ(datatest::readDataFile("config/hud.xml", run.classes.get()), "");
    VelmarisHUD::registerFactory();
    ClickFrenzyMeter::registerFactory();
    CoinScale::registerFactory();
    getDataClass<VelmarisGameMgrClass>("std")->hudClass = "std";
}

std::string hudText(VelmarisHUD& hud, const char* name) {
    TextItem* const item = hud.getScreen()->getTextItem(name, true);
    return item ? item->getString() : "(none)";
}

TEST(StoryGameTest, AChapterIsPlayedToItsEndAndTheNextChapterLoads) {
    engine::srand(kStorySeed);
    testsupport::TempFolder folder;
    StoryRun run(folder / "store.sqlite3", folder / "data");
    run.startStory();
    ASSERT_TRUE(run.runUntil([&] { return run.chapter() != nullptr; }));
    VelmarisChapter* const chapter = run.chapter();
    EXPECT_EQ(chapter->getName(), "a");
    ASSERT_NE(run.game()->getInGameMap(), nullptr);
    EXPECT_EQ(run.game()->getInGameMap()->getShownKeypoints().count("mill"), 0u);

    // The first level: three clicks reach its 30 coins, which buys the base in copper; the building plays it.
    ASSERT_TRUE(run.winLevel()) << run.chapterState();
    VelmarisBuilding* const building = chapter->getBuilding();
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(run.chapterState(), "LevelBuilding");
    ASSERT_TRUE(run.runUntil([&] { return run.chapterState() != "LevelBuilding"; }));
    EXPECT_EQ(building->getPieces().count("stones"), 1u);
    EXPECT_EQ(building->getPieces().count("flag"), 0u);

    // The bonus level is won with one click: its statue joins the building and throws its coins before the next
    // level starts.
    ASSERT_TRUE(run.winLevel()) << run.chapterState();
    EXPECT_EQ(building->getStatues().count("statue_0"), 1u);
    bool threw = false;
    ASSERT_TRUE(run.runUntil([&] {
        threw = threw || building->getState() == &building->throwingBonusCoins;
        return run.chapterState() == "LevelPlay";
    }));
    EXPECT_TRUE(threw);
    EXPECT_TRUE(run.sawEvent("level start l2"));

    // The second level needs 50 coins: gold for the top. Its end is the chapter's end: the picture of the
    // building is kept with the world points of both tiers.
    const int scoreBefore = run.game()->getScore();
    ASSERT_TRUE(run.winLevel());
    EXPECT_EQ(run.game()->getScore(), scoreBefore + 50);
    BuildingCompRegistry* const best = run.mode->getBestBuildings();
    std::string wreath;
    int value = 0;
    ASSERT_NE(best->getComposite("a", wreath, value), nullptr);
    EXPECT_EQ(value, 10 + 30);
    const std::string picture = run.bestPictureFolder() + "a.png";
    EXPECT_TRUE(std::filesystem::is_regular_file(picture)) << picture;
    if (std::filesystem::is_regular_file(picture)) {
        const Ref<dxdriver::EngineSurface> stored = testsupport::loadPng(picture);
        engine::Surface* const kept = best->getComposite("a", wreath, value);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->getWidth(), kept->getWidth());
        EXPECT_EQ(stored->getHeight(), kept->getHeight());
    }

    // The statistics page counts the chapter's coins (30 + 50, and the statue's four) at five points a coin.
    // The journal opens on it; its OK starts the count, and once the count is done a second OK closes it.
    Ref<GameStatsScreen> page;
    ASSERT_TRUE(run.runUntil([&] {
        page = run.game()->chapterOutroState.currentScreen;
        return page && run.game()->getJournal()->isReady();
    })) << run.gameState();
    run.game()->getJournal()->fireAction("ok");
    ASSERT_TRUE(run.runUntil([&] { return page->isFinished(); })) << run.gameState();
    const float coins = chapter->getStats()->getValue("coins");
    EXPECT_GE(coins, 80.0f);
    EXPECT_FLOAT_EQ(page->getTotal(), 5.0f * coins);
    ASSERT_NE(page->getTextItem("count", true), nullptr);
    EXPECT_EQ(page->getTextItem("count", true)->getString(), std::to_string(static_cast<int>(coins)));

    // The player clicks the journal's OK until it closes; the map between the chapters then reveals the mill, the
    // next chapter loads meanwhile, and the map's OK leads into it.
    VelmarisJournal* const journal = run.game()->getJournal();
    int frames = 0;
    ASSERT_TRUE(run.runUntil([&] {
        if (++frames % 5 == 0) {
            journal->fireAction("ok");
        }
        return run.gameState() == "Map";
    })) << run.gameState()
        << eventsOf(run);
    VelmarisMap* const map = run.game()->getInGameMap();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(run.runUntil([&] { return map->getShownKeypoints().count("mill") > 0; }));
    ASSERT_TRUE(run.runUntil([&] { return run.chapter() && run.chapter()->getName() == "b"; }));
    ASSERT_TRUE(run.runUntil([&] { return map->getState() == &map->postMoveDelayState; }));
    map->onButton("ok");
    ASSERT_TRUE(run.runUntil([&] { return run.chapterState() == "LevelPlay"; })) << run.gameState();
    EXPECT_TRUE(run.sawEvent("level start l3"));
}

// A kill right after a level's end (its one save committed, nothing shut down) and a restart that answers the
// stored game's question with "continue": play goes on at the next entry with what the level built.
TEST(StoryGameTest, AKillAtALevelsEndResumesAtTheNextEntry) {
    struct Case {
        int levelsWon;
        std::size_t resumedEntry;
        std::string nextLevel;
        bool statue;
    };
    const std::vector<Case> cases{{1, 1, "level start __bonus", false}, {2, 2, "level start l2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelsWon);
        testsupport::TempFolder folder;
        const std::string store = folder / "store.sqlite3";
        const std::string data = folder / "data";
        testsupport::ChildProcess child([&](int) {
            engine::srand(kStorySeed);
            StoryRun run(store, data);
            run.startStory();
            for (int i = 0; i < c.levelsWon; ++i) {
                if (!run.winLevel()) {
                    return 1;
                }
            }
            // The kill: the process ends here, with no destructor and no shutdown save.
            return 0;
        });
        const testsupport::ChildProcess::Result result = child.finish();
        ASSERT_TRUE(result.exited) << result.errors;
        ASSERT_EQ(result.exitCode, 0) << result.errors;

        StoryRun run(store, data);
        run.startStory();
        ASSERT_EQ(run.mode->getState(), &run.mode->checkNewGameState);
        run.mode->checkNewGameState.getScreen()->actionSignal.emit("continuegame");
        ASSERT_TRUE(run.runUntil([&] { return run.chapterState() == "LevelPlay"; })) << run.gameState();
        EXPECT_EQ(run.chapter()->getCurrentEntry(), c.resumedEntry);
        EXPECT_TRUE(run.sawEvent(c.nextLevel));
        VelmarisBuilding* const building = run.chapter()->getBuilding();
        ASSERT_NE(building, nullptr);
        EXPECT_EQ(building->getPieces().count("stones"), 1u);
        EXPECT_EQ(building->getStatues().count("statue_0"), c.statue ? 1u : 0u);
        EXPECT_EQ(run.game()->getScore(), 30);
    }
}

// A continue after a lost level: the replay of the same level starts on an empty coin scale (no coin of the lost
// try left, the stacks as many as before) and the HUD shows one continue fewer.
TEST(StoryGameTest, AContinueReplaysTheLostLevelFromAnEmptyScaleWithTheContinueSpent) {
    engine::srand(kStorySeed);
    testsupport::TempFolder folder;
    StoryRun run(folder / "store.sqlite3", folder / "data");
    addHud(run);
    // The HUD's layer stands on the land, below the sky, as the game's scene places it.
    run.scene->getLayer("hud")->setPosition(engine::Vector2<float>(0.0f, 600.0f));
    // Where each splat of the continues counter rose in the scene.
    using Places = std::vector<std::pair<float, float>>;
    const auto splatsAt = [&] {
        Places places;
        for (const Ref<testsupport::FakeEffect>& effect : run.services.effects) {
            if (effect->getName() == "horseshoe") {
                places.emplace_back(effect->getPosition().x, effect->getPosition().y);
            }
        }
        return places;
    };
    run.startStory();
    ASSERT_TRUE(run.runUntil([&] { return run.chapterState() == "LevelPlay"; })) << run.gameState();
    VelmarisHUD* const hud = run.game()->getHUD();
    ASSERT_NE(hud, nullptr);
    CoinScale* const scale = hud->getCoinScale();
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(hudText(*hud, "continues"), "1");
    EXPECT_EQ(splatsAt(), (Places{{30.0f, 650.0f}})) << "the first count's splat rises from the counter on the land";

    run.click();
    run.click();
    ASSERT_TRUE(run.runUntil([&] { return scale->getLandedCoins() == 2.0f && scale->getLandedPlusFlying() == 2.0f; }));
    run.game()->onRightMouseDown(engine::Vector2<int>(400, 300));
    ASSERT_TRUE(run.runUntil([&] { return run.chapterState() == "CheckContinue"; })) << run.chapterState();
    EXPECT_EQ(scale->getLandedCoins(), 2.0f) << "the lost try's coins stay until the player decides";

    run.chapter()->checkContinueState.getScreen()->actionSignal.emit("ok");
    EXPECT_EQ(scale->getLandedCoins(), 0.0f);
    EXPECT_EQ(scale->getLandedPlusFlying(), 0.0f);
    EXPECT_EQ(scale->getStackCount(), 2);
    EXPECT_EQ(run.game()->getContinues(), 0);
    EXPECT_EQ(hudText(*hud, "continues"), "0");
    EXPECT_EQ(splatsAt(), (Places{{30.0f, 650.0f}, {30.0f, 650.0f}}));
    EXPECT_EQ(run.game()->getScore(), 0);

    ASSERT_TRUE(run.runUntil([&] { return run.chapterState() == "LevelPlay"; })) << run.chapterState();
    EXPECT_EQ(run.chapter()->getCurrentLevelName(), "l1");
    EXPECT_EQ(scale->getLandedCoins(), 0.0f);
    run.click();
    ASSERT_TRUE(run.runUntil([&] { return scale->getLandedPlusFlying() == 1.0f && scale->getLandedCoins() == 1.0f; }))
        << "the new stacks take coins";
}

// Entering the pause takes frenzy-allowed away from the meter (the level's play gives it back by its own rule); the
// quit question holds the meter's updates while it is open and gives them back when it closes.
TEST(StoryGameTest, ThePauseTakesTheFrenzyAwayAndTheQuitQuestionHoldsTheMeter) {
    testsupport::TempFolder folder;
    StoryRun run(folder / "store.sqlite3", folder / "data");
    addHud(run);
    run.startStory();
    ASSERT_TRUE(run.runUntil([&] { return run.chapterState() == "LevelPlay"; })) << run.gameState();
    VelmarisHUD* const hud = run.game()->getHUD();
    ClickFrenzyMeter* const meter = hud->getClickFrenzyMeter();
    ASSERT_NE(meter, nullptr);
    hud->setFrenzyAllowed(true);
    run.game()->handleDebugKey(27);
    ASSERT_TRUE(run.runUntil([&] { return run.gameState() == "Pause"; }));
    EXPECT_FALSE(meter->isFrenzyAllowed());
    run.game()->resumeGame();
    ASSERT_TRUE(run.runUntil([&] { return run.gameState() == "Play"; }));

    EXPECT_TRUE(hud->meterUpdates);
    run.game()->onQuitRequest();
    ASSERT_EQ(run.gameState(), "QuitConfirm");
    EXPECT_FALSE(hud->meterUpdates);
    // The story names no quit dialog, so the question closes by itself at the next frame.
    ASSERT_TRUE(run.runUntil([&] { return run.gameState() == "Play"; }));
    EXPECT_TRUE(hud->meterUpdates);
}

// An overlay over the chapter's closing journal takes the journal's input while it is open: the quit question turns
// it off, and "Stay" gives it back.
TEST(StoryGameTest, TheQuitQuestionOverTheClosingJournalHoldsItsInputUntilStay) {
    testsupport::TempFolder folder;
    StoryRun run(folder / "store.sqlite3", folder / "data");
    getDataClass<VelmarisChapterClass>("a")->levelProgression = {"l1"};
    getDataClass<VelmarisGameMgrClass>("std")->quitConfirmDialog = "layouts/menu.xml";
    run.startStory();
    ASSERT_TRUE(run.runUntil([&] { return run.chapterState() == "LevelPlay"; })) << run.gameState();
    ASSERT_TRUE(run.winLevel());
    VelmarisJournal* const journal = run.game()->getJournal();
    // The journal's own switch for its input (the fixture's pages have no buttons of their own to tell it).
    const auto takesInput = [&] { return (journal->suppressedFlags & engine::kFlagInteractive) == 0; };
    ASSERT_TRUE(run.runUntil([&] { return run.gameState() == "ChapterOutro" && journal->isReady(); }));
    ASSERT_TRUE(takesInput());

    run.game()->onQuitRequest();
    ASSERT_EQ(run.gameState(), "QuitConfirm");
    EXPECT_FALSE(takesInput());
    run.frame();
    EXPECT_FALSE(takesInput()) << "the journal stays off while the question is open";

    run.game()->quitConfirmState.getScreen()->actionSignal.emit("quitno");
    ASSERT_TRUE(run.runUntil([&] { return run.gameState() == "ChapterOutro"; })) << run.gameState();
    EXPECT_TRUE(takesInput());
}

// A kill once the first chapter's end has been saved, then a restart that continues the game: the in-game map still
// shows the chapter rebuilt, with its picture and value, whether the kill came right after the last level's save or
// on the map between the chapters.
TEST(StoryGameTest, AChapterFinishedBeforeAKillStaysRebuiltOnTheMap) {
    for (const bool onTheMap : {false, true}) {
        SCOPED_TRACE(onTheMap ? "killed on the map" : "killed at the last level's end");
        testsupport::TempFolder folder;
        const std::string store = folder / "store.sqlite3";
        const std::string data = folder / "data";
        testsupport::ChildProcess child([&](int) {
            engine::srand(kStorySeed);
            StoryRun run(store, data);
            run.startStory();
            for (int i = 0; i < 3; ++i) {
                if (!run.winLevel()) {
                    return 1;
                }
            }
            int frames = 0;
            const bool reached = !onTheMap || run.runUntil([&] {
                if (++frames % 5 == 0) {
                    run.game()->getJournal()->fireAction("ok");
                }
                return run.gameState() == "Map";
            });
            return reached ? 0 : 2;
        });
        const testsupport::ChildProcess::Result result = child.finish();
        ASSERT_TRUE(result.exited) << result.errors;
        ASSERT_EQ(result.exitCode, 0) << result.errors;

        StoryRun run(store, data);
        run.startStory();
        ASSERT_EQ(run.mode->getState(), &run.mode->checkNewGameState);
        run.mode->checkNewGameState.getScreen()->actionSignal.emit("continuegame");
        ASSERT_TRUE(run.runUntil([&] { return run.game() && run.game()->getInGameMap(); }));
        VelmarisMap* const map = run.game()->getInGameMap();
        std::string wreath;
        int value = 0;
        ASSERT_NE(map->getBuildingRegistry(), nullptr);
        EXPECT_NE(map->getBuildingRegistry()->getComposite("a", wreath, value), nullptr);
        EXPECT_EQ(value, 10 + 30);
        EXPECT_EQ(map->getShownKeypoints().count("mill"), 1u);
        EXPECT_TRUE(std::filesystem::is_regular_file(data + "/users/Alice/story/buildingcompregistry#58#local/a.png"));
    }
}

} // namespace
} // namespace storytest
