// The running game's manager on a three-chapter game of fake chapters: comma lists, the continue thresholds, the
// score multipliers, scoring events with their fallbacks, the persisted progress and the checkpoint.
#include "data/ClassNameOf.h"
#include "data/DataSetLoaderClass.h"
#include "data/ElementReaders.h"
#include "data/ILoadingThread.h"
#include "data/classes/HudInstrumentClasses.h"
#include "data/classes/SceneClasses.h"
#include "engine/Engine.h"
#include "engine/Exception.h"
#include "engine/UpdateContext.h"
#include "game/hud/JackpotChest.h"
#include "game/progression/GameCheckpoint.h"
#include "game/progression/SoundShortcuts.h"
#include "tests/game/progression/GameMgrFixture.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/game/FakeGameLevel.h"
#include "tools/GenericScreen.h"
#include "tools/SplatFactory.h"
#include "tools/VelmarisScene.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gametest {
namespace {

using engine::Ref;
using ::testing::HasSubstr;
using ::testing::Not;

// The game's comma lists: the data system's splitter, as the scoring events and statistics use it.
TEST(SplitListTest, SplitsKeepsSpacesAndDropsEmptyNames) {
    struct Case {
        bool lower;
        std::string text;
        std::set<std::string> after;
    };
    const std::vector<Case> cases{
        {true, "Ab,, C", {"ab", " c"}}, {false, "Ab,, C", {"Ab", " C"}}, {true, "", {}}, {true, ",,,", {}},
        {true, "b,a,,b", {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::set<std::string> names;
        splitList(c.lower, names, c.text);
        EXPECT_EQ(names, c.after);
    }
}

class GameMgrTest : public GameMgrFixture {};

TEST_F(GameMgrTest, ContinuesAreAwardedAtTheThresholdsOnePerCallThenAtTheLastStep) {
    struct Case {
        std::set<int> thresholds;
        int startScore;
        std::vector<int> additions;
        // Continues held after each addition (the game starts with 1).
        std::vector<int> continues;
        int nextThreshold;
    };
    const std::vector<Case> cases{
        // 10000, 25000, 50000, then every further 25000.
        {{10000, 25000, 50000}, 0, {9999, 1, 15000, 25000, 24999, 1}, {1, 2, 3, 4, 4, 5}, 100000},
        // One continue per call however far the score jumps; the next positive call awards the next.
        {{10000, 25000, 50000}, 0, {100000, 1, 1, 1}, {2, 3, 4, 5}, 100000},
        // The default set: after 10000 the step is 1, so every later call awards one.
        {{10000}, 0, {10000, 5, 5}, {2, 3, 4}, 10003},
        // A score restored exactly on a threshold awards it with the next points.
        {{10000, 25000, 50000}, 25000, {1}, {2}, 50000},
        // Restored between thresholds and past the set.
        {{10000, 25000, 50000}, 30000, {20000}, {2}, 75000},
        {{10000, 25000, 50000}, 80000, {0, -5, 20000}, {1, 1, 2}, 125000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.additions));
        m_gameClass->continueThresholds = c.thresholds;
        const Ref<VelmarisGameMgr> manager = restoreManager();
        manager->getProgress().score = c.startScore;
        manager->initContinueThresholds(c.startScore);
        for (size_t i = 0; i < c.additions.size(); ++i) {
            manager->addScore(c.additions[i]);
            EXPECT_EQ(manager->getContinues(), c.continues[i]) << "after addition " << i;
        }
        EXPECT_EQ(manager->getNextThreshold(), c.nextThreshold);
    }
}

TEST_F(GameMgrTest, ContinuesAreSpentDownToZeroAndWrittenAtOnce) {
    const Ref<VelmarisGameMgr> manager = restoreManager();
    manager->useContinue();
    manager->useContinue();
    EXPECT_EQ(manager->getContinues(), 0);
    EXPECT_EQ(gameKey()->getInt("continues", -1), 0);
    EXPECT_TRUE(gameKey()->checkVerifyDigest());
}

TEST_F(GameMgrTest, NamedMultipliersCountOnlyWhileActive) {
    const Ref<VelmarisGameMgr> manager = restoreManager();
    manager->setScoreMultiplier("clickfrenzymeter", 2.0f, true);
    EXPECT_EQ(manager->getTotalMultiplier(), 1.0f);
    manager->setScoreMultipliersActive(true);
    EXPECT_EQ(manager->getTotalMultiplier(), 2.0f);
    manager->setScoreMultiplier("other", 1.5f, true);
    EXPECT_EQ(manager->getTotalMultiplier(), 3.0f);
    manager->setScoreMultiplier("clickfrenzymeter", 1.0f, true);
    EXPECT_EQ(manager->getTotalMultiplier(), 1.5f);
    manager->setScoreMultipliersActive(false);
    EXPECT_EQ(manager->getTotalMultiplier(), 1.0f);
}

// The fallback order: a scoring event of that name, else a splat, else an effect screen, else a sound; the value is
// added to the score only by the last two (an event and a splat bring their own points).
TEST_F(GameMgrTest, ScoringEventsFallBackFromEventToSplatToEffectToSound) {
    const Ref<VelmarisScoringEventClass> eventClass(new VelmarisScoringEventClass());
    eventClass->name = "bonus";
    ScoringEventEntry later;
    later.name = "ding";
    later.delay = 0.2f;
    eventClass->sounds.push_back(later);
    m_classes->addItem(classNameOf<VelmarisScoringEventClass>() + " / bonus", eventClass.get());
    // An event with nothing to show is handed over too; dropped at once, it ends and credits its amount there.
    const Ref<VelmarisScoringEventClass> quietClass(new VelmarisScoringEventClass());
    quietClass->name = "quiet";
    m_classes->addItem(classNameOf<VelmarisScoringEventClass>() + " / quiet", quietClass.get());
    m_services.missingEffects = {"ding", " b"};
    const Ref<VelmarisGameMgr> manager = restoreManager();
    manager->startGame(&m_mode);
    manager->getSplatFactory()->addDefinition(new SplatFactory::SplatDefinition(), "pop");

    struct Case {
        std::string names;
        int value;
        std::vector<std::string> events;
        int scoreAdded;
        bool answersEvent;
    };
    const std::vector<Case> cases{
        {"bonus", 0, {"scoring event bonus"}, 0, true},
        {"quiet", 0, {"scoring event quiet"}, 0, true},
        // Each line says what it adds to the score, at once or later, as the score is kept.
        {"quiet", 30, {"scoring event quiet pays 30"}, 30, true},
        {"pop", 50, {"splat pop pays 50"}, 0, false},
        {"glow", 50, {"effect glow pays 50"}, 50, false},
        {"ding", 50, {"sound ding pays 50"}, 50, false},
        // Lists: lower-cased, empty parts dropped, duplicates merged, fired in byte order; the answer is the last.
        {"pop,glow,,pop", 0, {"effect glow", "splat pop"}, 0, false},
        {"Glow, B", 10, {"sound  b pays 10", "effect glow pays 10"}, 20, false},
        {"BONUS,glow", 0, {"scoring event bonus", "effect glow"}, 0, false},
        {"glow,bonus", 0, {"scoring event bonus", "effect glow"}, 0, false},
        // One name without a comma goes on as it is, upper case included.
        {"Glow", 0, {"effect Glow"}, 0, false},
        {"", 7, {"unnamed scoring pays 7"}, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        m_events.clear();
        const int before = manager->getScore();
        const bool answered = manager->fireScoringEvent(c.names, {10.0f, 20.0f}, c.value, "") != nullptr;
        std::vector<std::string> fired;
        for (const std::string& event : m_events) {
            if (event.rfind("continue", 0) != 0) {
                fired.push_back(event);
            }
        }
        EXPECT_EQ(fired, c.events);
        EXPECT_EQ(manager->getScore() - before, c.scoreAdded);
        EXPECT_EQ(answered, c.answersEvent);
        // A frame later the delayed sound has played and every event has ended.
        engine::UpdateContext frame;
        frame.dt = 0.3f;
        engine::gEngine->updateSignal.emit(&frame);
    }
    ASSERT_FALSE(m_app.sounds.empty());
    EXPECT_EQ(m_app.sounds.front().name, "ding");
    // Trying a splat first is part of the fallback, not a fault: the log stays clean.
    EXPECT_THAT(m_engine.log, Not(HasSubstr("splat definition")));
}

// The post-level count pops the chest's lock and then opens the chest, whose opening pops it unless the pop is
// held: with the game's own manager that is one pop, held until the HUD clears it, which ends its effect early and
// lets the event credit its points.
TEST_F(GameMgrTest, AnOpenedChestPopsItsLockOnceAndClearingItKillsThePop) {
    const Ref<VelmarisScoringEventClass> lockPop(new VelmarisScoringEventClass());
    lockPop->name = "chestlockpop";
    lockPop->points = 5;
    lockPop->instantPoints = false;
    ScoringEventEntry debris;
    debris.name = "icedebris";
    lockPop->effects.push_back(debris);
    m_classes->addItem(classNameOf<VelmarisScoringEventClass>() + " / chestlockpop", lockPop.get());
    const Ref<VelmarisGameMgr> manager = restoreManager();
    manager->startGame(&m_mode);
    m_events.clear();
    const Ref<GenericScreen> hud(new GenericScreen());
    const Ref<JackpotChest> chest(new JackpotChest());
    chest->attach(hud.get());
    chest->enabled = true;
    const int before = manager->getScore();

    chest->popLock();
    chest->open();
    EXPECT_EQ(std::count(m_events.begin(), m_events.end(), "scoring event chestlockpop pays 5"), 1);
    ASSERT_EQ(m_services.effects.size(), 1u);
    ASSERT_NE(chest->getLockPopEvent(), nullptr);
    EXPECT_EQ(m_services.effects[0]->stops, 0);
    EXPECT_EQ(manager->getScore(), before);

    chest->clearLockPop();
    EXPECT_EQ(chest->getLockPopEvent(), nullptr);
    EXPECT_EQ(m_services.effects[0]->stops, 1);
    EXPECT_EQ(manager->getScore(), before + 5);
}

TEST_F(GameMgrTest, ASplatBringsItsPointsThroughItsCallback) {
    const Ref<VelmarisGameMgr> manager = restoreManager();
    manager->startGame(&m_mode);
    manager->getSplatFactory()->addDefinition(new SplatFactory::SplatDefinition(), "pop");
    Splat* const splat = manager->spawnSplat("pop", {0.0f, 0.0f}, &VelmarisGameMgr::addScoreCallback, "%s%n", 50);
    ASSERT_NE(splat, nullptr);
    EXPECT_EQ(manager->getScore(), 0);
    splat->callback(splat->value);
    EXPECT_EQ(manager->getScore(), 50);
}

TEST_F(GameMgrTest, ANewGameWritesItsDefaultsAtOnce) {
    const Ref<VelmarisGameMgr> manager = restoreManager();
    const Ref<engine::PersistKey> key = gameKey();
    EXPECT_EQ(key->getInt("score", -1), 0);
    EXPECT_EQ(key->getInt("continues", -1), 1);
    EXPECT_EQ(key->getInt("quillamoorstars", -1), 0);
    EXPECT_EQ(key->getString("currentchapter", "?"), "a");
    EXPECT_EQ(key->getString("currentbonuslevel", "?"), "x");
    EXPECT_EQ(key->getString("bonuslevelchaptermark", "?"), "x");
    EXPECT_EQ(key->getString("chapterpersistname", "?"), "");
    EXPECT_TRUE(key->checkVerifyDigest());
}

// A stored chapter the content no longer has, or "__end", puts the position on the first chapter; the stored text
// stays until it is changed, and loading the current chapter then starts the first one.
TEST_F(GameMgrTest, RestoringAnUnknownChapterOrTheEndStartsTheFirstChapter) {
    for (const char* stored : {"gone", "__end"}) {
        SCOPED_TRACE(stored);
        {
            const Ref<engine::PersistKey> key = gameKey();
            key->setString("currentchapter", stored);
            key->setInt("score", 1234);
            key->updateVerifyDigest();
        }
        const Ref<VelmarisGameMgr> manager = restoreManager();
        EXPECT_EQ(manager->getProgress().currentChapter, stored);
        EXPECT_EQ(manager->getProgress().score, 1234);
        manager->startGame(&m_mode);
        if (std::string(stored) == "__end") {
            EXPECT_FALSE(manager->loadChapter());
        }
        manager->startCurrentState();
        ASSERT_NE(manager->getChapter(), nullptr);
        EXPECT_EQ(manager->getChapter()->getName(), "a");
        EXPECT_EQ(manager->getProgress().currentChapter, "a");
        EXPECT_EQ(std::string(manager->getState()->getName()), "ChapterIntro");
    }
}

// The game's data set whose last job fails as the loading thread leaves: the manager asks whether it has finished
// before it asks for the error, so the failure is reported and the game never goes on without its data set.
TEST_F(GameMgrTest, ALoadThatFailsAsItFinishesIsReportedAndNeverTakenAsLoaded) {
    struct FailingLoader : engine::Object, ILoadingThread, AbstractClassInstance {
        bool allowsUpdate() override { return true; }
        void start(int) override {}
        void resume() override {}
        // The worker leaves with its job's failure recorded just now.
        bool isFinished() override {
            error = "Can't read \"config/gamedata.xml\"";
            return true;
        }
        bool waitUntilFinished(int) override { return isFinished(); }
        bool isWaiting() override { return false; }
        float getProgress() override { return 1.0f; }
        std::string getError() override { return error; }
        std::string getCurrentJobName() override { return "Game"; }
        IVelmarisDataSet* takeDataSet() override { return nullptr; }
        void requestStop() override {}
        bool stopAndWait() override { return true; }
        std::string error;
    };
    struct FailingLoaderClass : DataSetLoaderClass {
        AbstractClassInstance* createInstance(engine::PersistKey*) override { return new FailingLoader(); }
    };
    m_classes->addItem(classNameOf<DataSetLoaderClass>() + " / gamedata", new FailingLoaderClass());
    m_gameClass->dataSet = "gamedata";
    testsupport::ErrorCapture capture;
    const Ref<VelmarisGameMgr> manager = restoreManager();
    manager->startGame(&m_mode);
    try {
        manager->startCurrentState();
        FAIL() << "the failed load was taken as loaded";
    } catch (const engine::Exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("config/gamedata.xml"));
    }
    EXPECT_EQ(manager->getChapter(), nullptr);
}

TEST_F(GameMgrTest, AFreshChapterSavesTheCheckpointAndARestoredOneDoesNot) {
    std::string persistName;
    {
        const Ref<VelmarisGameMgr> manager = startManager();
        persistName = manager->getProgress().chapterPersistName;
        EXPECT_FALSE(persistName.empty());
        EXPECT_EQ(gameKey()->getString("checkpoint", ""), "gamecheckpoint:save");
        manager->addScore(500);
        manager->saveAll();
    }
    m_events.clear();
    const Ref<VelmarisGameMgr> manager = startManager();
    EXPECT_EQ(manager->getProgress().chapterPersistName, persistName);
    EXPECT_EQ(manager->getScore(), 500);
    for (const std::string& event : m_events) {
        EXPECT_EQ(event.find("checkpoint saved"), std::string::npos) << event;
    }
}

TEST_F(GameMgrTest, RestoringACheckpointNeverSavedGivesTheDefaults) {
    const Ref<VelmarisGameMgr> manager = restoreManager();
    manager->getProgress().score = 999;
    manager->getProgress().continues = 4;
    manager->getProgress().currentChapter = "c";
    manager->restoreCheckpoint();
    EXPECT_EQ(manager->getScore(), 0);
    EXPECT_EQ(manager->getContinues(), 1);
    EXPECT_EQ(manager->getProgress().stars, 0);
    EXPECT_EQ(manager->getProgress().currentChapter, "a");
    EXPECT_EQ(manager->getProgress().currentBonusLevel, "x");
}

TEST_F(GameMgrTest, ACheckpointBringsBackItsProgressAndIsDeleted) {
    const Ref<VelmarisGameMgr> manager = restoreManager();
    manager->getProgress().score = 300;
    manager->getProgress().currentChapter = "b";
    manager->saveCheckpoint();
    manager->getProgress().score = 100;
    manager->saveCheckpoint();
    manager->getProgress().score = 700;
    manager->getProgress().currentChapter = "c";
    manager->restoreCheckpoint();
    EXPECT_EQ(manager->getScore(), 100);
    EXPECT_EQ(manager->getProgress().currentChapter, "b");
    EXPECT_EQ(gameKey()->getInt("score", -1), 100);
    const Ref<engine::PersistKey> checkpoint(m_engine.openChildPersistKey(gameKey().get(), "gamecheckpoint:save"));
    EXPECT_EQ(checkpoint->getInt("score", -1), -1);
}

TEST_F(GameMgrTest, BonusLevelsAdvanceToTheEndAndStayThere) {
    const Ref<VelmarisGameMgr> manager = restoreManager();
    EXPECT_EQ(manager->getCurrentBonusLevel(), "x");
    manager->advanceBonusLevel();
    EXPECT_EQ(manager->getCurrentBonusLevel(), "y");
    manager->advanceBonusLevel();
    manager->advanceBonusLevel();
    EXPECT_EQ(manager->getCurrentBonusLevel(), "");
    EXPECT_EQ(gameKey()->getString("currentbonuslevel", ""), "__end");
}

// The continue question shows the description the game mode holds: a game left between two chapters continues with
// the next one, so advancing names it at once; a chapter not won stays, and past the last none is named.
TEST_F(GameMgrTest, AdvancingTellsTheModeTheDescriptionOfTheChapterItNowStandsOn) {
    const Ref<VelmarisGameMgr> manager = startManager();
    EXPECT_EQ(m_mode.chapterDescription, "Chapter a");
    manager->advanceChapter();
    EXPECT_EQ(m_mode.chapterDescription, "Chapter a") << "a chapter not won is played again";
    chapter(*manager)->success = true;
    for (const char* next : {"b", "c", "__end"}) {
        SCOPED_TRACE(next);
        manager->advanceChapter();
        EXPECT_EQ(gameKey()->getString("currentchapter", ""), next);
        EXPECT_EQ(m_mode.chapterDescription, next == std::string("__end") ? "" : std::string("Chapter ") + next);
    }
}

TEST_F(GameMgrTest, DebugCellClassesCycle) {
    const Ref<VelmarisGameMgr> manager = restoreManager();
    int index = 0;
    std::vector<std::string> handed;
    for (int i = 0; i < 4; ++i) {
        handed.push_back(manager->getNextDebugCellClass(index));
    }
    EXPECT_EQ(handed, (std::vector<std::string>{"red", "green", "blue", "red"}));
    index = 7;
    EXPECT_EQ(manager->getNextDebugCellClass(index), "blue");
    EXPECT_EQ(index, 0);
}

// A scene with the layers a game empties as it ends and the two backdrop layers, whose colours it sets back; the
// backdrops and the main layer are tinted as a chapter tints the backdrops on the land.
struct TintedScene {
    TintedScene() {
        for (const char* layer : {"skybg", "background", "main", "underfx", "splats", "fx", "hud", "map"}) {
            sceneClass->layers[layer] = new VelmarisSceneLayerClass();
            sceneClass->layerOrder.push_back(layer);
        }
        for (const char* region : {"land", "sky"}) {
            sceneClass->regions[region] = new VelmarisSceneRegionClass();
        }
        scene = new VelmarisScene(sceneClass.get());
        for (const char* layer : {"skybg", "background", "main"}) {
            scene->getLayer(layer)->setColorMode(3);
            scene->getLayer(layer)->setColor(engine::Color(0.2f, 0.3f, 0.4f, 0.5f));
        }
    }

    const Ref<VelmarisSceneClass> sceneClass{new VelmarisSceneClass()};
    Ref<VelmarisScene> scene;
};

// The game-over fader brings the backdrop that the chapter tinted back to white: 3 a second while the camera is off
// the playing field, nothing while it rests there, and whatever is left at once when it goes. Other layers keep
// their colours.
TEST_F(GameMgrTest, TheGameOverFaderBringsTheTintedBackdropBackToWhite) {
    const TintedScene tinted;
    VelmarisScene* const scene = tinted.scene.get();
    const testsupport::FakeVelmarisApp app(nullptr, scene);
    auto expectColour = [&](const char* layer, float r, float g, float b, float a) {
        const engine::Color& colour = scene->getLayer(layer)->getColor();
        EXPECT_NEAR(colour.r, r, 1e-5f) << layer;
        EXPECT_NEAR(colour.g, g, 1e-5f) << layer;
        EXPECT_NEAR(colour.b, b, 1e-5f) << layer;
        EXPECT_NEAR(colour.a, a, 1e-5f) << layer;
    };
    scene->setRegion("land");
    Ref<VelmarisGameMgr::BackgroundFader> fader(new VelmarisGameMgr::BackgroundFader());
    VelmarisGameMgr::BackgroundFader::step(0.1f);
    expectColour("background", 0.2f, 0.3f, 0.4f, 0.5f);
    scene->setRegion("sky");
    VelmarisGameMgr::BackgroundFader::step(0.1f);
    for (const char* layer : {"skybg", "background"}) {
        expectColour(layer, 0.5f, 0.6f, 0.7f, 1.0f);
    }
    fader = nullptr;
    for (const char* layer : {"skybg", "background"}) {
        expectColour(layer, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    expectColour("main", 0.2f, 0.3f, 0.4f, 0.5f);
}

// However a game ends (a continue declined, the end-game question, the story's end), the next game's chapter opens its
// pages on the sky in the backdrops' own colours, not in the tint the last chapter gave them on the land.
TEST_F(GameMgrTest, AGameThatEndsLeavesTheBackdropsUntinted) {
    const TintedScene tinted;
    VelmarisScene* const scene = tinted.scene.get();
    const testsupport::FakeVelmarisApp app(nullptr, scene);
    {
        const Ref<VelmarisGameMgr> game = restoreManager();
        EXPECT_EQ(scene->getLayer("skybg")->getColorMode(), 3);
    }
    for (const char* layer : {"skybg", "background"}) {
        EXPECT_EQ(scene->getLayer(layer)->getColorMode(), 0) << layer;
    }
    EXPECT_EQ(scene->getLayer("main")->getColorMode(), 3);
}

// A requested pause opens in the frame's own step, before the play moves on, and lets the level measure its board's
// cut-out in the backdrop afresh; without a normal level there is nothing to reset.
TEST_F(GameMgrTest, APauseOpensBeforeTheFramesPlayAndResetsTheLevelsBackdrop) {
    for (const bool normal : {true, false}) {
        SCOPED_TRACE(normal);
        const Ref<VelmarisGameMgr> manager = startManager();
        const Ref<testsupport::FakeGameLevel> level(new testsupport::FakeGameLevel());
        level->normal = normal;
        chapter(*manager)->levelInPlay = level.get();
        manager->setState(&manager->playState);
        frame(*manager);
        const int updates = chapter(*manager)->updates;
        EXPECT_EQ(level->backgroundResets, 0);

        manager->requestPause();
        frame(*manager);
        EXPECT_EQ(manager->getState(), &manager->pauseState);
        EXPECT_EQ(chapter(*manager)->updates, updates);
        EXPECT_EQ(level->backgroundResets, normal ? 1 : 0);
        chapter(*manager)->levelInPlay = nullptr;
    }
}

// A window minimised, maximised or restored stops play at once: a camera slide under way ends where it was going,
// and the pause is open before the next frame, its slide to the sky already asked for.
TEST_F(GameMgrTest, AWindowChangeOpensThePauseAtOnce) {
    const std::vector<std::pair<const char*, sigslot::signal0*>> signals = {{"minimise", &m_engine.minimizeSignal},
                                                                            {"maximise", &m_engine.maximizeSignal},
                                                                            {"restore", &m_engine.restoreSignal}};
    for (const auto& [what, signal] : signals) {
        SCOPED_TRACE(what);
        const Ref<VelmarisGameMgr> manager = startManager();
        manager->setState(&manager->playState);
        frame(*manager);
        m_host.slideToRegion(1.0f, "land");
        ASSERT_GT(m_host.framesLeft, 0);
        const std::size_t slides = m_host.slides.size();

        signal->emit();
        EXPECT_EQ(manager->getState(), &manager->pauseState);
        EXPECT_EQ(m_host.region, "land");
        ASSERT_EQ(m_host.slides.size(), slides + 1);
        EXPECT_EQ(m_host.slides.back(), "sky");
        EXPECT_FLOAT_EQ(manager->skySlideTime, 1.0f);
    }
}

// A lost focus pauses the game at its next frame where the game allows it: not while the chapter's intro runs (the
// pause waits for play), not when the game class does not ask for it, not in the developer's debug mode, and not
// when the focus is back before the frame.
TEST_F(GameMgrTest, ALostFocusPausesAtTheNextFrameWherePlayMayPause) {
    struct Case {
        const char* what;
        bool autoPause;
        bool debug;
        bool regained;
        bool paused;
    };
    const std::vector<Case> cases = {
        {"lost", true, false, false, true},
        {"not asked for", false, false, false, false},
        {"developer", true, true, false, false},
        {"back before the frame", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_gameClass->autoPauseOnBlur = c.autoPause;
        m_services.debugMode = c.debug;
        const Ref<VelmarisGameMgr> manager = startManager();
        ASSERT_FALSE(manager->getState()->canPause());
        manager->onAppFocus(false);
        if (c.regained) {
            manager->onAppFocus(true);
        }
        frame(*manager);
        EXPECT_NE(manager->getState(), &manager->pauseState);
        manager->setState(&manager->playState);
        frame(*manager);
        EXPECT_EQ(manager->getState() == &manager->pauseState, c.paused);
        EXPECT_FALSE(manager->isBlurPausePending());
    }
    m_services.debugMode = false;
}

} // namespace
} // namespace gametest
