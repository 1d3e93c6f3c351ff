// A chapter with its building, run headless on a running game's manager: its levels name a tier and the rank they
// reached, the building plays that tier between the levels, a won bonus level adds a statue that throws its coins
// before the next level, and the chapter's end records the building's picture with the game mode.
#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/classes/BonusLevelClasses.h"
#include "data/classes/LevelClasses.h"
#include "engine/PersistKey.h"
#include "engine/Random.h"
#include "game/bonus/IBonusGameLevel.h"
#include "game/progression/BuildingCompRegistry.h"
#include "game/level/ILevelHost.h"
#include "game/progression/VelmarisBuilding.h"
#include "game/progression/VelmarisChapter.h"
#include "tests/data/DataTestSupport.h"
#include "tests/game/progression/GameMgrFixture.h"
#include "tests/support/game/FakeGameLevel.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace gametest {
namespace {

using engine::Ref;

const char* const kTowerScript = R"(<velmarisdata>
<buildingscript name="tower" layout="layouts/tower.xml">
    <tier name="base"><rank name="copper" maincomponents="stones">
        <component componentname="stones" fadeintime="1" persist="true" composite="true"/></rank></tier>
    <tier name="top"><rank name="gold" maincomponents="spire">
        <component componentname="spire" fadeintime="1" persist="true" composite="true"/></rank></tier>
    <tier name="statue_0" bonuscoins="4" coinspersecond="4" boundscomponent="plinth"/>
    <bonustier name="statue"/>
    <timepct pct="101"><component componentname="flag" fadeintime="50%"/></timepct>
</buildingscript>
</velmarisdata>
)";

const char* const kTowerLayout = R"(<screen>
    <group name="mainoffset" x="100" y="100">
        <image name="stones" file="art/stones.png" x="100" y="300"/>
        <image name="spire" file="art/spire.png" x="120" y="100"/>
        <image name="plinth" file="art/plinth.png" x="400" y="300"/>
        <image name="flag" file="art/plinth.png" x="130" y="60"/>
    </group>
    <group name="compositeattach"/>
</screen>
)";

// A level that drives its host as a level does: a tier at its start, the building's idle state and progress during
// play, the rank when it ends.
class TierLevel : public testsupport::FakeGameLevel, public VelmarisClassInstance<GameLevelClass> {
public:
    explicit TierLevel(GameLevelClass* levelClass) : VelmarisClassInstance<GameLevelClass>(levelClass) {
        s_latest = this;
    }
    ~TierLevel() override {
        if (s_latest == this) {
            s_latest = nullptr;
        }
    }
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey*) {
        auto* const levelClass = dynamic_cast<GameLevelClass*>(&dataClass);
        return levelClass ? new TierLevel(levelClass) : nullptr;
    }

    void start(ILevelHost* levelHost) override {
        host = levelHost;
        host->setBuildingTier(getDataClass()->name == "l1" ? "base" : "top");
        host->startBuildingSequence();
        host->setBuildProgress(0.5f);
    }
    void win() {
        host->setBuildingRank(getDataClass()->name == "l1" ? "copper" : "gold");
        done = true;
        won = true;
    }
    void copyBuildingTierName(std::string& tier, std::string& rank, std::string& pointsName, int& points) override {
        const bool first = getDataClass()->name == "l1";
        tier = first ? "base" : "top";
        rank = first ? "copper" : "gold";
        pointsName = tier;
        points = first ? 10 : 20;
    }

    static inline TierLevel* s_latest = nullptr;
};

// A bonus level the test wins at once.
class WonBonusLevel : public testsupport::FakeGameLevel,
                      public IBonusGameLevel,
                      public VelmarisClassInstance<BonusLevelClass> {
public:
    explicit WonBonusLevel(BonusLevelClass* levelClass) : VelmarisClassInstance<BonusLevelClass>(levelClass) {
        normal = false;
        done = true;
        won = true;
    }
    // A bonus level names its statue tier; the rank is empty.
    void start(ILevelHost* levelHost) override {
        host = levelHost;
        host->setBuildingTier("statue");
        host->setBuildingRank(std::string());
    }
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey*) {
        auto* const levelClass = dynamic_cast<BonusLevelClass*>(&dataClass);
        return levelClass ? new WonBonusLevel(levelClass) : nullptr;
    }
    IBonusGameLevel* asBonusLevel() override { return this; }
    IGameLevel* asGameLevel() override { return this; }
    std::string getPotAttach() override { return std::string(); }
    std::string getClickedTextAttach() override { return std::string(); }
    std::string getPotFx() override { return std::string(); }
    std::string getNastyPotFx() override { return std::string(); }
    void fireClickScoreEvent(const engine::Vector2<float>&) override {}
    bool isInClickBounds(const engine::Vector2<float>&) override { return true; }
    bool countsMoney() override { return false; }
};

class ChapterBuildingTest : public GameMgrFixture {
protected:
    ChapterBuildingTest() {
        VelmarisChapter::registerFactory();
        InstanceFactoryRegistry::instance().registerFactory(classNameOf<GameLevelClass>(), &TierLevel::create);
        InstanceFactoryRegistry::instance().registerFactory(classNameOf<BonusLevelClass>(), &WonBonusLevel::create);
        m_engine.addFile("layouts/tower.xml", kTowerLayout);
        for (const auto& [name, width, height] : {std::tuple<const char*, int, int>{"art/stones.png", 120, 80},
                                                  {"art/spire.png", 60, 200},
                                                  {"art/plinth.png", 40, 40}}) {
            m_engine.addFile(name, "png");
            m_engine.addImage(name, width, height);
        }
        m_engine.addFile("config/tower.xml", kTowerScript);
        EXPECT_EQ(datatest::readDataFile("config/tower.xml", m_classes.get()), "");
        const Ref<BonusLevelClass> bonus(new BonusLevelClass());
        bonus->name = "x";
        m_classes->addItem(classNameOf<BonusLevelClass>() + " / x", bonus.get());
        m_chapterClass = m_world.chapters[0];
        m_chapterClass->buildingScript = "tower";
        m_chapterClass->levelProgression = {"l1", VelmarisChapter::kBonusEntry, "l2"};
        m_chapterClass->privateDataSet = new DataSet("chapter a", 0);
        for (const char* level : {"l1", "l2"}) {
            const Ref<GameLevelClass> levelClass(new GameLevelClass());
            levelClass->name = level;
            m_chapterClass->privateDataSet->addItem(classNameOf<GameLevelClass>() + " / " + level, levelClass.get());
        }
        m_bestKey = m_engine.openChildPersistKey(m_modeKey.get(), "buildingcompregistry:bestbuildings");
        m_best = new BuildingCompRegistry(nullptr, m_bestKey.get());
        m_mode.bestBuildings = m_best.get();
        m_manager = restoreManager();
    }
    ~ChapterBuildingTest() override {
        m_chapter = nullptr;
        if (m_manager) {
            m_manager->releaseChapter();
        }
        m_manager = nullptr;
        m_mode.bestBuildings = nullptr;
    }

    // The game's current chapter, loaded by the manager as the game does (the building finds it there).
    void makeChapter() {
        ASSERT_TRUE(m_manager->loadChapter());
        m_chapter = dynamic_cast<VelmarisChapter*>(m_manager->getChapter());
        ASSERT_NE(m_chapter, nullptr);
        m_chapter->startLoading();
        m_chapter->update(0.1f);
        m_chapter->loadData();
        m_chapter->update(0.1f);
        m_chapter->setupBuilding();
        m_chapter->beginChapter();
    }
    // Frames of 0.1 s until the chapter is in the named state; the seconds it took, or -1.
    float runUntil(const std::string& state, int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            if (m_chapter->getState()->getName() == state) {
                return 0.1f * static_cast<float>(i);
            }
            m_chapter->update(0.1f);
        }
        return -1.0f;
    }

    Ref<VelmarisChapterClass> m_chapterClass;
    Ref<VelmarisGameMgr> m_manager;
    VelmarisChapter* m_chapter = nullptr;
    Ref<engine::PersistKey> m_bestKey;
    Ref<BuildingCompRegistry> m_best;
};

TEST_F(ChapterBuildingTest, TheBuildingPlaysEachWonTierAndTheStatueThrowsBeforeTheNextLevel) {
    engine::srand(3);
    makeChapter();
    VelmarisBuilding* const building = m_chapter->getBuilding();
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(m_chapter->getProgress().buildingKeyName, "velmarisbuilding:building");

    ASSERT_GE(runUntil("LevelPlay"), 0.0f);
    ASSERT_NE(TierLevel::s_latest, nullptr);
    EXPECT_TRUE(building->isIdle());
    TierLevel::s_latest->win();
    const float tierTime = runUntil("LevelPostBuilding");
    EXPECT_GT(tierTime, 5.0f);
    EXPECT_LT(tierTime, 5.6f);
    EXPECT_EQ(building->getPieces().at("stones"), "1.000000");

    // The bonus level is won at once: its statue joins the building, and before the next normal level it throws
    // its four coins, four a second.
    ASSERT_GE(runUntil("LevelPlay"), 0.0f);
    ASSERT_GE(runUntil("StatuesThrowingCoins"), 0.0f);
    EXPECT_EQ(building->getStatues().count("statue_0"), 1u);
    const float throwing = runUntil("LevelPlay");
    EXPECT_GE(throwing, 0.7f);
    EXPECT_LE(throwing, 1.2f);
    EXPECT_EQ(building->getState(), &building->idleState);

    // The chapter's end records the picture of the last tier and rank with the summed world points.
    TierLevel::s_latest->win();
    ASSERT_GE(runUntil("ChapterDone", 400), 0.0f);
    std::string wreath;
    int value = 0;
    EXPECT_NE(m_best->getComposite("a", wreath, value), nullptr);
    EXPECT_EQ(value, 30);
    EXPECT_TRUE(m_bestKey->checkVerifyDigest());
}

// A level that completes the building at once asks its host, the chapter, to raise the pieces kept for the
// completed building over the seconds it gives; the level's progress, even in full, never raises them.
// The darkness a level sets through its host is read back from the building, bounded as the building bounds it.
TEST_F(ChapterBuildingTest, TheBuildingDarknessIsTheBuildingsOwn) {
    makeChapter();
    ILevelHost& host = *m_chapter;
    host.setBuildingDarkness(0.5f, false, false);
    EXPECT_FLOAT_EQ(m_chapter->getBuildingDarkness(), 0.5f);
    host.setBuildingDarkness(0.9f, false, false);
    EXPECT_FLOAT_EQ(m_chapter->getBuildingDarkness(), m_chapter->getBuilding()->getDarkness());
    EXPECT_LT(m_chapter->getBuildingDarkness(), 0.9f);
}

TEST_F(ChapterBuildingTest, ACompletedBuildRaisesItsPiecesOverTheGivenTime) {
    makeChapter();
    VelmarisBuilding* const building = m_chapter->getBuilding();
    ASSERT_NE(building, nullptr);
    ASSERT_GE(runUntil("LevelPlay"), 0.0f);
    ASSERT_NE(TierLevel::s_latest, nullptr);
    engine::Component* const flag = building->findComponent("flag");
    ASSERT_NE(flag, nullptr);
    const auto opacity = [flag] { return (flag->suppressedFlags & engine::kFlagVisible) ? 0.0f : flag->getOpacity(); };
    TierLevel::s_latest->host->setBuildProgress(1.0f);
    m_chapter->update(0.1f);
    EXPECT_EQ(opacity(), 0.0f);

    TierLevel::s_latest->host->completeBuild(4.0f);
    for (int i = 0; i < 10; ++i) {
        m_chapter->update(0.1f);
    }
    EXPECT_NEAR(opacity(), 0.5f, 0.06f);
    for (int i = 0; i < 15; ++i) {
        m_chapter->update(0.1f);
    }
    EXPECT_FLOAT_EQ(opacity(), 1.0f);
}

} // namespace
} // namespace gametest
