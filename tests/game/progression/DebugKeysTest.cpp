// The running game's developer keys, which act only in the debug mode with Ctrl held: the game's speed steps
// through its divisors and back, each game starting at normal speed; space with Shift switches between throwing
// coins and taking them; Ctrl+G feeds the statistics the game declares; a letter of the switch word is no key.
#include "data/ClassNameOf.h"
#include "data/classes/GameStatsClasses.h"
#include "game/progression/GameStats.h"
#include "game/progression/VelmarisGameMgr.h"
#include "tests/game/progression/GameMgrFixture.h"

#include <gtest/gtest.h>

namespace gametest {
namespace {

constexpr int kShift = 16;
constexpr int kSpace = 32;
constexpr int kA = 65;
constexpr int kG = 71;
constexpr int kN = 78;
constexpr int kS = 83;

class DebugKeysTest : public GameMgrFixture {
protected:
    DebugKeysTest() {
        m_services.debugMode = true;
        m_services.ctrl = true;
        m_manager = restoreManager();
    }

    engine::Ref<VelmarisGameMgr> m_manager;
};

TEST_F(DebugKeysTest, TheSpeedKeysStepThroughTheDivisorsAndCtrlShiftSRestoresNormalSpeed) {
    struct Press {
        int key;
        bool shift;
        float divisor;
    };
    // The slowest step still lets the game move: a frame's dt divided by it still adds to a running time.
    const Press presses[] = {{kA, false, 0.25f}, {kA, false, 0.0625f}, {kA, false, 0.03f}, {kA, false, 0.01f},
                             {kA, false, 0.01f}, {kA, true, 0.01f},    {kS, true, 1.0f},   {kS, false, 4.0f},
                             {kS, false, 16.0f}, {kS, false, 32.0f},   {kS, false, 32.0f}, {kS, false, 32.0f},
                             {kA, false, 16.0f}, {kS, true, 1.0f}};
    for (const Press& press : presses) {
        m_services.shift = press.shift;
        m_manager->handleDebugKey(press.key);
        EXPECT_FLOAT_EQ(m_manager->timeDivisor, press.divisor) << press.key << (press.shift ? " with Shift" : "");
    }
}

TEST_F(DebugKeysTest, ANewGameStartsAtNormalSpeedAndItsKeysStepFromThere) {
    m_manager->handleDebugKey(kS);
    m_manager->handleDebugKey(kS);
    ASSERT_FLOAT_EQ(m_manager->timeDivisor, 16.0f);
    m_manager = nullptr;

    const engine::Ref<VelmarisGameMgr> next = startManager();
    EXPECT_FLOAT_EQ(next->timeDivisor, 1.0f);
    next->handleDebugKey(kA);
    EXPECT_FLOAT_EQ(next->timeDivisor, 0.25f) << "Ctrl+A makes a new game faster";
}

TEST_F(DebugKeysTest, CtrlGAddsTestValuesToTheStatisticsTheGameDeclaresAndNoOthers) {
    // The fixture's set declares "coins"; two of the key's nine names are declared here too, the rest not.
    auto* const statsClass =
        dynamic_cast<GameStatsClass*>(m_classes->findItem(classNameOf<GameStatsClass>() + " / std"));
    ASSERT_NE(statsClass, nullptr);
    statsClass->statKinds["time"] = StatKind::Accumulate;
    statsClass->statKinds["bonusitemsclicked"] = StatKind::Max;
    m_manager->startGame(&m_mode);
    m_manager->startCurrentState();

    EXPECT_NO_THROW(m_manager->handleDebugKey(kG));
    EXPECT_NO_THROW(m_manager->handleDebugKey(kG));
    GameStats* const stats = m_manager->getGameStats();
    EXPECT_FLOAT_EQ(stats->getValue("time"), 200.0f);
    EXPECT_FLOAT_EQ(stats->getValue("bonusitemsclicked"), 80.0f);
    EXPECT_FLOAT_EQ(stats->getValue("coins"), 0.0f);
    EXPECT_EQ(stats->getStats().size(), 3u);
}

TEST_F(DebugKeysTest, ALetterOfTheSwitchWordIsNoDeveloperKey) {
    m_manager->startGame(&m_mode);
    m_manager->startCurrentState();
    m_services.shift = true;
    // Ctrl+Shift+N ends the chapter, unless the debug manager took the N as a letter of its word.
    m_services.switchWordKey = kN;
    m_manager->handleDebugKey(kN);
    EXPECT_EQ(chapter(*m_manager)->endRequests, 0);
    m_services.switchWordKey = 0;
    m_manager->handleDebugKey(kN);
    EXPECT_EQ(chapter(*m_manager)->endRequests, 1);
}

TEST_F(DebugKeysTest, SpaceThrowsCoinsShiftSwitchesToTakingAndReleasingEndsBoth) {
    m_manager->handleDebugKey(kSpace);
    EXPECT_TRUE(m_manager->isThrowingDebugCoins());
    m_manager->handleDebugKey(kShift);
    EXPECT_TRUE(m_manager->isTakingDebugCoins());
    EXPECT_FALSE(m_manager->isThrowingDebugCoins());
    m_manager->onDebugKeyUp(kShift);
    EXPECT_TRUE(m_manager->isThrowingDebugCoins());
    m_manager->onDebugKeyUp(kSpace);
    EXPECT_FALSE(m_manager->isThrowingDebugCoins());
    EXPECT_FALSE(m_manager->isTakingDebugCoins());

    // Without Ctrl space is the pause key, not a developer key.
    m_services.ctrl = false;
    m_manager->handleDebugKey(kSpace);
    EXPECT_FALSE(m_manager->isThrowingDebugCoins());
    EXPECT_FLOAT_EQ(m_manager->timeDivisor, 1.0f);
}

} // namespace
} // namespace gametest
