// The chapter on a running game's manager with its keys in memory and levels that are won or lost on command: the
// level progression with its bonus slots and its resume from the stored name, the world points it buffers, and its
// states through won and lost levels, the continue question and the chapter's end.
#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/classes/LevelClasses.h"
#include "data/classes/SceneClasses.h"
#include "engine/Exception.h"
#include "engine/PersistKey.h"
#include "game/progression/VelmarisChapter.h"
#include "game/shell/VelmarisTooltip.h"
#include "tests/game/progression/GameMgrFixture.h"
#include "tests/support/game/FakeGameLevel.h"
#include "tools/GenericScreen.h"
#include "tools/TextItem.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::Ref;

// A level made by the data system for the chapter's entries; the test decides its end through the latest one.
class ScriptedLevel : public testsupport::FakeGameLevel, public VelmarisClassInstance<GameLevelClass> {
public:
    explicit ScriptedLevel(GameLevelClass* levelClass) : VelmarisClassInstance<GameLevelClass>(levelClass) {
        s_latest = this;
        screen = s_screen;
        s_made.push_back(levelClass->name);
    }
    ~ScriptedLevel() override {
        if (s_latest == this) {
            s_latest = nullptr;
        }
    }

    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey*) {
        auto* const levelClass = dynamic_cast<GameLevelClass*>(&dataClass);
        return levelClass ? new ScriptedLevel(levelClass) : nullptr;
    }

    bool offersContinue() override { return continueOffered; }
    void getProhibitedTooltips(std::set<std::string>& groups) override { groups = s_prohibited; }
    void copyBuildingTierName(std::string& tier, std::string& rank, std::string& pointsName, int& points) override {
        tier = "t1";
        rank = "gold";
        pointsName = worldPointName;
        points = worldPoints;
    }

    bool continueOffered = false;
    std::string worldPointName;
    int worldPoints = 0;

    static inline ScriptedLevel* s_latest = nullptr;
    static inline std::vector<std::string> s_made;
    static inline std::set<std::string> s_prohibited;
    // The screen every new level shows, when a test gives one.
    static inline GenericScreen* s_screen = nullptr;
};

class ChapterTest : public GameMgrFixture {
protected:
    ChapterTest() {
        VelmarisChapter::registerFactory();
        InstanceFactoryRegistry::instance().registerFactory(classNameOf<GameLevelClass>(), &ScriptedLevel::create);
        ScriptedLevel::s_made.clear();
        ScriptedLevel::s_screen = nullptr;
        m_chapterClass = m_world.chapters[0];
        m_chapterClass->levelProgression = {"a", kBonus, "b", kBonus, "c"};
        m_chapterClass->privateDataSet = new DataSet("chapter a", 0);
        for (const char* level : {"a", "b", "c"}) {
            const Ref<GameLevelClass> levelClass(new GameLevelClass());
            levelClass->name = level;
            m_chapterClass->privateDataSet->addItem(classNameOf<GameLevelClass>() + " / " + level, levelClass.get());
        }
        for (const char* layout : {VelmarisChapter::kAskContinueLayout, VelmarisChapter::kAskContinueNoHighScoreLayout}) {
            m_engine.addFile(layout, "<screen/>");
        }
        m_manager = restoreManager();
    }

    // The game's bonus levels are all played, so a bonus slot has no level.
    void noBonusLevelsLeft() {
        m_manager->advanceBonusLevel();
        m_manager->advanceBonusLevel();
    }
    ~ChapterTest() override {
        m_chapter = nullptr;
        m_manager = nullptr;
    }

    engine::Ref<engine::PersistKey> chapterKey() {
        return engine::Ref<engine::PersistKey>(m_engine.openChildPersistKey(gameKey().get(), "velmarischapter:a"));
    }

    // A chapter restored from its key, as the game manager makes it.
    Ref<VelmarisChapter> makeChapter() {
        m_chapter = dynamic_cast<VelmarisChapter*>(VelmarisChapter::create(*m_chapterClass, chapterKey().get()));
        m_chapter->eventSignal.connect(&m_log, &Log::record);
        return m_chapter;
    }

    void storeCurrentLevel(const std::string& name) {
        const Ref<engine::PersistKey> key = chapterKey();
        key->setString("currentlevel", name);
        key->updateVerifyDigest();
    }

    // The chapter loaded and begun, as the game's intro drives it.
    void beginChapter() {
        m_chapter->startLoading();
        m_chapter->update(0.1f);
        m_chapter->loadData();
        m_chapter->update(0.1f);
        m_chapter->setupBuilding();
        m_chapter->beginChapter();
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            m_chapter->update(0.1f);
        }
    }

    std::string state() { return m_chapter->getState()->getName(); }

    // The level in play ends, and the chapter runs on until it waits again.
    void endLevel(bool won, bool continueOffered = false) {
        ASSERT_NE(ScriptedLevel::s_latest, nullptr);
        ScriptedLevel::s_latest->done = true;
        ScriptedLevel::s_latest->won = won;
        ScriptedLevel::s_latest->continueOffered = continueOffered;
        frames(8);
    }

    struct Log : sigslot::HasSlots {
        std::vector<std::string> events;
        void record(const std::string& event) { events.push_back(event); }
    } m_log;

    static constexpr const char* kBonus = VelmarisChapter::kBonusEntry;
    Ref<VelmarisChapterClass> m_chapterClass;
    Ref<VelmarisGameMgr> m_manager;
    Ref<VelmarisChapter> m_chapter;
};

TEST_F(ChapterTest, AdvancingNamesEachEntryAndNumbersTheBonusSlots) {
    makeChapter();
    struct Step {
        std::string currentLevel;
        int bonusIndex;
        bool finished;
    };
    const std::vector<Step> steps{
        {"__bonus/0", 0, false}, {"b", 0, false}, {"__bonus/1", 1, false}, {"c", 1, false}, {"__end", 1, true},
        {"__end", 1, true},
    };
    EXPECT_EQ(m_chapter->getProgress().currentLevel, "a");
    EXPECT_EQ(m_chapter->getCurrentLevelIndex(), -1);
    for (const Step& step : steps) {
        m_chapter->advanceLevel();
        EXPECT_EQ(m_chapter->getProgress().currentLevel, step.currentLevel);
        EXPECT_EQ(m_chapter->getCurrentLevelIndex(), step.bonusIndex) << step.currentLevel;
        EXPECT_EQ(m_chapter->isFinished(), step.finished) << step.currentLevel;
    }
}

TEST_F(ChapterTest, ResumingFindsTheStoredEntryOrStartsOver) {
    struct Case {
        std::string stored;
        std::size_t entry;
        int bonusIndex;
    };
    const std::vector<Case> cases{
        {"a", 0, -1},      {"B", 2, 0},         {"__bonus/0", 1, 0}, {"__BONUS/1", 3, 1},
        {"__bonus", 1, 0}, {"__bonus/x", 1, 0}, {"nowhere", 0, -1},  {"__end", 5, 1},
        // A bonus number past the slots the list has: unknown, so the chapter starts over.
        {"__bonus/2", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        storeCurrentLevel(c.stored);
        makeChapter();
        EXPECT_EQ(m_chapter->getCurrentEntry(), c.entry);
        EXPECT_EQ(m_chapter->getCurrentLevelIndex(), c.bonusIndex);
        // The stored name stays until the next advance.
        EXPECT_EQ(m_chapter->getProgress().currentLevel, c.stored);
    }
}

TEST_F(ChapterTest, ABonusSlotPlaysTheGamesBonusLevelAndAnEmptyListHasNoLevels) {
    storeCurrentLevel("__bonus/0");
    makeChapter();
    EXPECT_EQ(m_chapter->getCurrentLevelName(), "x");
    m_manager->advanceBonusLevel();
    EXPECT_EQ(m_chapter->getCurrentLevelName(), "y");

    m_chapterClass->levelProgression.clear();
    makeChapter();
    EXPECT_TRUE(m_chapter->isPastLastEntry());
    EXPECT_EQ(m_chapter->getCurrentLevelName(), "");
    EXPECT_FALSE(m_chapter->isFirstLevel());
    // With no level to play the chapter ends as won, without a level ever made.
    beginChapter();
    frames(5);
    EXPECT_TRUE(m_chapter->isDone());
    EXPECT_TRUE(m_chapter->isSuccess());
    EXPECT_TRUE(ScriptedLevel::s_made.empty());
}

// The data access would name only the missing item: the error names the chapter whose list holds it, and its file.
TEST_F(ChapterTest, AnUnknownLevelInTheListNamesTheChapterAndItsFile) {
    m_chapterClass->levelProgression = {"a", "nowhere"};
    m_chapterClass->sourceFile = "config/chapters.xml";
    storeCurrentLevel("nowhere");
    makeChapter();
    std::string error;
    try {
        m_chapter->createCurrentLevel();
    } catch (const engine::Exception& e) {
        error = e.what();
    }
    EXPECT_EQ(error.substr(0, error.find("\nERROR LOCATION")),
              "CHAPTER \"" + m_chapterClass->name +
                  "\": LEVEL \"nowhere\" OF ITS levelprogression DOES NOT EXIST\nXML File: config/chapters.xml");
    EXPECT_TRUE(ScriptedLevel::s_made.empty());
}

TEST_F(ChapterTest, WonLevelsPlayTheChapterToItsEndStoringEachPlace) {
    noBonusLevelsLeft();
    makeChapter();
    beginChapter();
    frames(2);
    ASSERT_EQ(state(), "LevelPlay");
    endLevel(true);
    EXPECT_EQ(chapterKey()->getString("currentlevel", ""), "__bonus/0");
    EXPECT_EQ(m_mode.continuing, std::vector<std::string>{"a"});
    // The bonus slot finds no bonus level left: the chapter ends as won.
    EXPECT_EQ(state(), "ChapterDone");
    EXPECT_EQ(ScriptedLevel::s_made, std::vector<std::string>{"a"});

    // A restart in the next slot's place goes on from there.
    storeCurrentLevel("b");
    makeChapter();
    beginChapter();
    frames(2);
    endLevel(true);
    EXPECT_EQ(chapterKey()->getString("currentlevel", ""), "__bonus/1");
}

// A level's screen shows the game's version and the entry's name where it has the texts for them.
TEST_F(ChapterTest, TheLevelScreenShowsTheGameVersionAndTheEntry) {
    m_engine.addFile("layouts/level.xml", R"(<screen><text name="dbgbuild" font="none" string=""/>)"
                                          R"(<text name="dbglevelname" font="none" string=""/></screen>)");
    const Ref<GenericScreen> screen(new GenericScreen("layouts/level.xml", nullptr));
    ScriptedLevel::s_screen = screen.get();
    makeChapter();
    beginChapter();
    frames(2);
    ASSERT_EQ(state(), "LevelPlay");
    TextItem* const build = screen->getTextItem("dbgbuild", true);
    TextItem* const entry = screen->getTextItem("dbglevelname", true);
    ASSERT_NE(build, nullptr);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(build->getString(), m_host.versionText);
    EXPECT_EQ(entry->getString(), "a");
    ScriptedLevel::s_screen = nullptr;
}

TEST_F(ChapterTest, ALostLevelMovesOnOrAsksForAContinue) {
    noBonusLevelsLeft();
    // Lost without a continue offer: the chapter moves past the level.
    storeCurrentLevel("b");
    makeChapter();
    beginChapter();
    frames(2);
    endLevel(false);
    EXPECT_EQ(chapterKey()->getString("currentlevel", ""), "__bonus/1");

    // Lost with a continue offer and one continue left: the question. An unknown action spends nothing; "ok"
    // spends the continue, takes the level's points back and plays the same level again.
    storeCurrentLevel("c");
    makeChapter();
    beginChapter();
    frames(2);
    m_manager->addScore(700);
    const int continues = m_manager->getContinues();
    ASSERT_GT(continues, 0);
    endLevel(false, true);
    ASSERT_EQ(state(), "CheckContinue");
    EXPECT_FALSE(m_chapter->isSuccess());
    m_chapter->checkContinueState.onAction("maybe");
    EXPECT_EQ(m_manager->getContinues(), continues);
    m_chapter->checkContinueState.onAction("ok");
    EXPECT_EQ(m_manager->getContinues(), continues - 1);
    EXPECT_EQ(m_manager->getScore(), 0);
    frames(3);
    EXPECT_EQ(state(), "LevelPlay");
    EXPECT_EQ(ScriptedLevel::s_made.back(), "c");
    EXPECT_TRUE(m_chapter->isSuccess());

    // Without continues the chapter ends unsuccessfully without asking.
    endLevel(false, true);
    EXPECT_EQ(state(), "ChapterDone");
    EXPECT_FALSE(m_chapter->isSuccess());
}

// Both forms of the question, with and without the high-score note, end their count text in the continues held.
TEST_F(ChapterTest, TheContinueQuestionSaysHowManyContinuesAreHeld) {
    for (const char* layout : {VelmarisChapter::kAskContinueLayout, VelmarisChapter::kAskContinueNoHighScoreLayout}) {
        m_engine.addFile(layout, std::string(R"(<screen><text name="continuesleft" font="none" string=")") + layout +
                                     R"(: "/></screen>)");
    }
    struct Case {
        int highScoreFrom;
        const char* layout;
        int continues;
    };
    for (const Case& c : {Case{1, VelmarisChapter::kAskContinueLayout, 3},
                          Case{1000000, VelmarisChapter::kAskContinueNoHighScoreLayout, 1}}) {
        SCOPED_TRACE(c.layout);
        m_host.highScoreFrom = c.highScoreFrom;
        storeCurrentLevel("c");
        makeChapter();
        beginChapter();
        frames(2);
        m_manager->addScore(700);
        m_manager->getProgress().continues = c.continues;
        endLevel(false, true);
        ASSERT_EQ(state(), "CheckContinue");
        TextItem* const text = m_chapter->checkContinueState.screen->getTextItem("continuesleft", true);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString(), std::string(c.layout) + ": " + std::to_string(c.continues));
    }
}

TEST_F(ChapterTest, DecliningTheContinueEndsTheGameWithItsScore) {
    storeCurrentLevel("c");
    makeChapter();
    beginChapter();
    frames(2);
    m_manager->addScore(300);
    endLevel(false, true);
    ASSERT_EQ(state(), "CheckContinue");
    m_chapter->checkContinueState.onAction("no");
    ASSERT_EQ(m_host.highScores.size(), 1u);
    EXPECT_EQ(m_host.highScores[0].score, 300);
    EXPECT_EQ(m_host.titles, std::vector<bool>{true});
}

// The story's last chapter unlocks hero mode when it is won: the player is told once, in the notice that waits for
// its answer; a chapter that does not unlock it, or a player who has it already, goes straight on to the end.
TEST_F(ChapterTest, WinningTheChapterThatUnlocksHeroModeUnlocksItOnceWithItsNotice) {
    m_engine.addFile(VelmarisChapter::kHeroModeUnlockedLayout, "<screen/>");
    noBonusLevelsLeft();
    struct Case {
        bool unlocks;
        bool alreadyUnlocked;
        bool notice;
    };
    const std::vector<Case> cases{{true, false, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unlocks) + std::to_string(c.alreadyUnlocked));
        m_chapterClass->unlocksHeroMode = c.unlocks;
        m_host.heroModeUnlocked = c.alreadyUnlocked;
        storeCurrentLevel("c");
        makeChapter();
        beginChapter();
        frames(2);
        endLevel(true);
        EXPECT_EQ(m_host.heroModeUnlocked, c.unlocks || c.alreadyUnlocked);
        if (c.notice) {
            ASSERT_EQ(state(), "CheckHeroModeUnlock");
            ASSERT_NE(m_chapter->checkHeroModeUnlock.getScreen(), nullptr);
            EXPECT_FALSE(m_chapter->isDone());
            m_chapter->checkHeroModeUnlock.getScreen()->actionSignal.emit("ok");
            frames(3);
        }
        EXPECT_EQ(state(), "ChapterDone");
        EXPECT_TRUE(m_chapter->isSuccess());
    }
}

TEST_F(ChapterTest, WorldPointsAreBufferedAndCommittedAtTheChaptersEnd) {
    storeCurrentLevel("c");
    makeChapter();
    m_chapter->setWorldPoints("speed", 5);
    m_chapter->setWorldPoints("speed", 3);
    EXPECT_EQ(m_chapter->getBufferedWorldPoints(), 3);
    beginChapter();
    frames(2);
    ScriptedLevel::s_latest->worldPointName = "coins";
    ScriptedLevel::s_latest->worldPoints = 4;
    endLevel(true);
    // The last level ended the chapter: the buffer went to the game and is empty in the stored progress.
    EXPECT_EQ(m_chapter->getBufferedWorldPoints(), 0);
    std::map<std::string, int> stored;
    chapterKey()->readIntMap("bufferedwps", stored);
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(chapterKey()->getString("currentlevel", ""), "__end");
}

// Tips that a level put on screen or in the queue speak of its board: once it is lost and the next level comes up
// they are all closed, so none of them shows over the next level.
TEST_F(ChapterTest, TheTooltipsOfALostLevelAreClosedBeforeTheNextLevel) {
    VelmarisTooltip::registerFactory();
    m_engine.addFile("tt/back.xml", "<screen><group name=\"clientareaattach\"/></screen>");
    m_engine.addFile("tt/content.xml", "<screen/>");
    const Ref<VelmarisTooltipBackgroundSetClass> set(new VelmarisTooltipBackgroundSetClass());
    set->upperLeftLayout = set->upperRightLayout = set->lowerLeftLayout = set->lowerRightLayout = "tt/back.xml";
    m_classes->addItem(classNameOf<VelmarisTooltipBackgroundSetClass>() + " / frame", set.get());
    for (const char* name : {"intro", "coins"}) {
        const Ref<VelmarisTooltipClass> tooltip(new VelmarisTooltipClass());
        tooltip->name = name;
        tooltip->backgroundLayoutSet = "frame";
        tooltip->contentLayout = "tt/content.xml";
        tooltip->fadeTime = 0.0f;
        m_classes->addItem(classNameOf<VelmarisTooltipClass>() + " / " + name, tooltip.get());
    }
    m_host.region = "land";
    m_chapterClass->levelProgression = {"a", "b"};
    makeChapter();
    beginChapter();
    frames(2);
    ASSERT_EQ(state(), "LevelPlay");
    ASSERT_TRUE(m_manager->triggerTooltipsAt("intro,coins", {100.0f, 100.0f}));
    frame(*m_manager);
    const Ref<VelmarisTooltip> shown(m_manager->getShownTooltip());
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(m_manager->getTooltipQueue().size(), 1u);
    const Ref<VelmarisTooltip> queued(m_manager->getTooltipQueue().front());

    endLevel(false);
    ASSERT_EQ(state(), "LevelPlay");
    ASSERT_EQ(ScriptedLevel::s_made.back(), "b");
    EXPECT_TRUE(shown->isClosed());
    EXPECT_TRUE(queued->isClosed());
    frame(*m_manager);
    EXPECT_EQ(m_manager->getShownTooltip(), nullptr);
    EXPECT_TRUE(m_manager->getTooltipQueue().empty());
}

TEST_F(ChapterTest, TheLevelsProhibitedTooltipGroupsAreLookedUpByGroup) {
    ScriptedLevel::s_prohibited = {"cells"};
    makeChapter();
    beginChapter();
    frames(2);
    ASSERT_EQ(state(), "LevelPlay");
    ScriptedLevel::s_prohibited.clear();
    EXPECT_TRUE(m_chapter->wasTooltipShown("cells/upperleft"));
    EXPECT_TRUE(m_chapter->wasTooltipShown("cells"));
    EXPECT_FALSE(m_chapter->wasTooltipShown("coins/upperleft"));
    EXPECT_FALSE(m_chapter->wasTooltipShown("cellsx"));
}

} // namespace
} // namespace gametest

namespace gametest {
namespace {

// The running game with real chapters: each chapter plays its two levels (won on command) and the game goes on to
// the next chapter, the chapter's place stored after each level.
TEST_F(ChapterTest, TheRunningGamePlaysRealChaptersOneAfterTheOther) {
    for (const Ref<VelmarisChapterClass>& chapterClass : m_world.chapters) {
        chapterClass->levelProgression = {"a", "b"};
        chapterClass->privateDataSet = m_chapterClass->privateDataSet;
    }
    m_manager = nullptr;
    m_manager = startManager();
    std::vector<std::string> played;
    for (int frame = 0; frame < 200 && m_manager->getChapter() && m_manager->getChapter()->getName() != "b"; ++frame) {
        GameMgrFixture::frame(*m_manager);
        if (ScriptedLevel* level = ScriptedLevel::s_latest; level && !level->done) {
            played.push_back(m_manager->getChapter()->getName() + "/" + level->getDataClass()->name);
            level->done = true;
            level->won = true;
        }
    }
    ASSERT_NE(m_manager->getChapter(), nullptr);
    EXPECT_EQ(m_manager->getChapter()->getName(), "b");
    EXPECT_EQ(played, (std::vector<std::string>{"a/a", "a/b"}));
    EXPECT_EQ(m_mode.continuing, (std::vector<std::string>{"a", "a"}));
}

} // namespace
} // namespace gametest
