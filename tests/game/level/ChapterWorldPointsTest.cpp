// The world points of a finished chapter, through the real chapter and its real levels: each level's money count
// passes the building's ranks of its tier, the chapter asks the finished level what it earned, and at the chapter's
// end the points it records are the sum, over the tiers, of the world points of the rank each level reached.
#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/classes/GameStatsClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/PersistKey.h"
#include "engine/UpdateContext.h"
#include "game/level/ILevelHost.h"
#include "game/progression/GameStats.h"
#include "game/progression/VelmarisChapter.h"
#include "tests/game/level/GameLevelFixture.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace gametest {
namespace {

constexpr float kChapterFrame = 1.0f / 64.0f;

// Two levels on the run level's board, one per tier of the building (the goal is 8 coins).
const char* const kTierLevels = "<gamelevel name='hutlevel' baseclass='runlevel' buildingtiername='hut'/>"
                                "<gamelevel name='milllevel' baseclass='runlevel' buildingtiername='mill'/>";

struct Rank {
    const char* tier;
    const char* name;
    int threshold;
    int worldPoints;
};
// The post-level layout has bar items named after the hut's ranks; the mill's ranks use them too.
const Rank kRanks[] = {{"hut", "hutbase", 10, 5},
                       {"hut", "hutwalls", 14, 8},
                       {"hut", "hutroof", 20, 12},
                       {"mill", "hutbase", 10, 3},
                       {"mill", "hutroof", 12, 20}};

// The chapter with its building's ranks given by the test; the picture it records at its end keeps its points.
class RankedChapter : public VelmarisChapter {
public:
    using VelmarisChapter::VelmarisChapter;

    void getTierRanks(std::set<BuildingTierRank>& ranks) override {
        ranks.clear();
        for (const Rank& r : kRanks) {
            if (getBuildingTier() == r.tier) {
                BuildingTierRank rank;
                rank.rankName = r.name;
                rank.value = r.threshold;
                rank.meterZone = r.name;
                rank.worldPoints = r.worldPoints;
                rank.tierId = std::string("house:") + r.tier;
                ranks.insert(rank);
            }
        }
    }
    void recordBuildingComposite(const std::string&, const std::string&, int value) override {
        recordedPoints.push_back(value);
    }

    std::vector<int> recordedPoints;
};

class ChapterWorldPointsTest : public GameLevelFixture {
protected:
    ChapterWorldPointsTest() : GameLevelFixture(kTierLevels) {
        // The chapter keeps its statistics under the running game's key.
        GameStats::registerFactory();
        m_gameKey = m_engine.openAppPersistKey();
        DataAccess::instance()->setPersistRoot(DataAccess::kGameRoot, m_gameKey.get());
        DataAccess::instance()->getCurrentDataSet()->addItem(classNameOf<GameStatsClass>() + " / std",
                                                             engine::Ref<GameStatsClass>(new GameStatsClass()).get());
        m_chapterClass->name = "moor";
        m_chapterClass->levelProgression = {"hutlevel", "milllevel"};
        m_chapterClass->privateDataSet = DataAccess::instance()->getCurrentDataSet();
        m_chapter = new RankedChapter(m_chapterClass.get(), nullptr);
        m_manager.chapter = m_chapter.get();
    }
    ~ChapterWorldPointsTest() override {
        // Leaving the level's state lets its level go, as the chapter's next state would; the levels fade out on
        // the engine's ticks.
        m_chapter->setState(nullptr);
        engine::UpdateContext ctx;
        ctx.dt = kChapterFrame;
        for (int i = 0; i < 64 * 5; ++i) {
            m_engine.updateSignal.emit(&ctx);
        }
        m_manager.chapter = nullptr;
        m_manager.currentLevel = nullptr;
        m_services.currentLevel = nullptr;
        m_chapter = nullptr;
        DataAccess::instance()->setPersistRoot(DataAccess::kGameRoot, nullptr);
    }

    // The chapter starts its current level, whose money count then runs over the coins landed on the scale until
    // the count waits for the player; the chapter then finishes the level.
    void playLevel(int landedCoins) {
        m_chapter->setState(&m_chapter->levelPlayState);
        auto* const level = dynamic_cast<GameLevel*>(m_chapter->getLevel());
        ASSERT_NE(level, nullptr);
        m_manager.currentLevel = level;
        m_services.currentLevel = level;
        level->attachHUD(nullptr);
        m_hud.landed = static_cast<float>(landedCoins);
        m_hud.scaleCoins.assign(static_cast<size_t>(landedCoins), 1);
        level->switchState(&level->countMoneyState);
        level->countMoneyState.onLayoutShown();
        for (float t = 0.0f; t < 8.0f; t += kChapterFrame) {
            level->update(kChapterFrame);
        }
        ASSERT_EQ(level->countMoneyState.barX, level->countMoneyState.targetX);
        m_chapter->finishLevel();
    }

    engine::Ref<engine::PersistKey> m_gameKey;
    engine::Ref<VelmarisChapterClass> m_chapterClass{new VelmarisChapterClass()};
    engine::Ref<RankedChapter> m_chapter;
};

TEST_F(ChapterWorldPointsTest, AChaptersWorldPointsAreTheReachedRanksPointsCountedOncePerTier) {
    // 16 coins against the goal of 8 reach the hut's walls (threshold 14) but not its roof; 30 coins reach the
    // mill's top rank.
    playLevel(16);
    EXPECT_EQ(m_chapter->getBufferedWorldPoints(), 8) << "the walls' points, once";
    playLevel(30);
    EXPECT_TRUE(m_chapter->isFinished());
    const std::vector<int> recorded = {8 + 20};
    EXPECT_EQ(m_chapter->recordedPoints, recorded);
    EXPECT_EQ(m_chapter->getBufferedWorldPoints(), 0) << "committed at the chapter's end";
}

} // namespace
} // namespace gametest
