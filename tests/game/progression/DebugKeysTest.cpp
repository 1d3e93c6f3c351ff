// The running game's developer keys, which act only in the debug mode with Ctrl held: the game's speed steps
// through its divisors and back, and space with Shift switches between throwing coins and taking them.
#include "game/progression/VelmarisGameMgr.h"
#include "tests/game/progression/GameMgrFixture.h"

#include <gtest/gtest.h>

namespace gametest {
namespace {

constexpr int kShift = 16;
constexpr int kSpace = 32;
constexpr int kA = 65;
constexpr int kS = 83;

class DebugKeysTest : public GameMgrFixture {
protected:
    DebugKeysTest() {
        VelmarisGameMgr::resetDebugTimeDivisor();
        m_services.debugMode = true;
        m_services.ctrl = true;
        m_manager = restoreManager();
    }
    ~DebugKeysTest() override {
        m_manager = nullptr;
        VelmarisGameMgr::resetDebugTimeDivisor();
    }

    engine::Ref<VelmarisGameMgr> m_manager;
};

TEST_F(DebugKeysTest, TheSpeedKeysStepThroughTheDivisorsAndCtrlShiftSRestoresNormalSpeed) {
    struct Press {
        int key;
        bool shift;
        float divisor;
    };
    const Press presses[] = {{kA, false, 0.25f}, {kA, false, 0.0625f}, {kA, false, 0.03f}, {kA, false, 0.01f},
                             {kA, false, 0.01f}, {kA, true, 0.01f},    {kS, true, 1.0f},   {kS, false, 4.0f},
                             {kS, false, 16.0f}, {kS, false, 32.0f},   {kS, false, 1e6f},  {kS, false, 1e6f},
                             {kS, true, 1.0f}};
    for (const Press& press : presses) {
        m_services.shift = press.shift;
        m_manager->handleDebugKey(press.key);
        EXPECT_FLOAT_EQ(m_manager->timeDivisor, press.divisor) << press.key << (press.shift ? " with Shift" : "");
    }
    EXPECT_FLOAT_EQ(VelmarisGameMgr::getDebugTimeDivisor(), 1.0f);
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
