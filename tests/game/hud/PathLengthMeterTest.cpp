// The path-length meter on records built here, a small theme and recording fakes of the game manager, the
// application and the level: the dings and the full tier's bonus, the hand-over between tiers and the maximum, the
// filling and draining with grace, sirens and tier pauses, the pulse of new level images, and the spawn class.
#include "game/hud/PathLengthMeter.h"

#include "data/InstanceFactoryRegistry.h"
#include "data/MessageMap.h"
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameCell.h"
#include "tests/support/game/FakeGameLevel.h"
#include "tests/support/game/FakeGameMgr.h"
#include "tests/support/game/FakeShellApp.h"
#include "tests/tools/LayoutFixture.h"
#include "tools/ThemedImage.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::Ref;
using engine::Vector2;

// Steps of 1/64 s are exact in binary, so drain times land where the arithmetic says.
constexpr float kStep = 1.0f / 64.0f;

PathLengthMeterTierDef tier(int levels, const std::string& image = "") {
    PathLengthMeterTierDef def;
    def.dingSound = "ding";
    def.decaySound = "fall";
    def.sirenDecaySound = "sirenfall";
    for (int i = 0; i < levels; ++i) {
        PathLengthMeterLevelDef level;
        level.image = image;
        level.position = {0.0f, -10.0f * static_cast<float>(i)};
        def.levels.push_back(level);
    }
    return def;
}

class PathLengthMeterTest : public toolstest::LayoutFixture {
protected:
    PathLengthMeterTest() {
        addPicture("img/bar.png", 8, 4, 0xff30c0f0u);
        m_theme = themeOf(R"(<theme><image name="bar" fullPath="img/bar.png" pivot="upperleft"/></theme>)");
        m_app.theme = m_theme.get();
        m_services.currentLevel = &m_level;
        m_class.name = "std";
    }

    Ref<PathLengthMeter> make() { return Ref<PathLengthMeter>(new PathLengthMeter(&m_class)); }

    // Counts cells until the current tier holds level.
    static void fill(PathLengthMeter& meter, int cells) {
        for (int i = 0; i < cells; ++i) {
            meter.countCell();
        }
    }

    // Seconds of updates until the current tier's level falls below what it was; -1 when it does not within limit.
    static float timeToDrop(PathLengthMeter& meter, float limit = 5.0f) {
        const int start = meter.getCurrentTier()->getLevel();
        const int tierIndex = meter.getCurrentTierIndex();
        for (int step = 1; static_cast<float>(step) * kStep <= limit; ++step) {
            meter.update(kStep);
            if (meter.getCurrentTierIndex() != tierIndex || meter.getCurrentTier()->getLevel() < start) {
                return static_cast<float>(step) * kStep;
            }
        }
        return -1.0f;
    }

    std::vector<std::string> soundNames() const {
        std::vector<std::string> names;
        for (const auto& sound : m_app.sounds) {
            names.push_back(sound.name);
        }
        return names;
    }

    testsupport::FakeVelmarisApp m_app;
    testsupport::FakeShellApp m_shell;
    testsupport::FakeGameMgr m_manager;
    testsupport::FakeGameAppServices m_services;
    testsupport::FakeGameLevel m_level;
    Ref<Theme> m_theme;
    PathLengthMeterClass m_class;
};

TEST_F(PathLengthMeterTest, DingsRiseThroughThePitchRangeAndAFullTierPaysItsBonus) {
    PathLengthMeterTierDef def = tier(5, "bar");
    def.pitchRange = {1.0f, 2.0f};
    def.completeSound = "complete";
    def.completeEffect = "tierfx";
    def.bonusPoints = 25;
    m_class.tiers = {def, tier(2)};
    m_class.pulseSize = 1.5f;
    m_class.scoreAttachOffset = {100.0f, 30.0f};
    Ref<PathLengthMeter> meter = make();
    meter->getComponent()->setPosition(200.0f, 400.0f);

    fill(*meter, 5);
    std::vector<float> pitches;
    for (const auto& sound : m_app.sounds) {
        if (sound.name == "ding") {
            pitches.push_back(sound.pitch);
        }
    }
    ASSERT_EQ(pitches.size(), 5u);
    const float expected[] = {1.0f, 1.2f, 1.4f, 1.6f, 1.8f};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(pitches[i], expected[i]) << i;
    }
    EXPECT_EQ(meter->getSoundName(), "ding");
    EXPECT_FLOAT_EQ(meter->getSoundPitch(), 1.8f);
    EXPECT_EQ(soundNames().back(), "complete");
    ASSERT_EQ(m_shell.events.size(), 1u);
    EXPECT_EQ(m_shell.events[0].name, "tierfx");
    EXPECT_EQ(m_shell.events[0].position, Vector2<float>(300.0f, 430.0f));
    ASSERT_EQ(m_manager.fired.size(), 1u);
    EXPECT_EQ(m_manager.fired[0].names, "scorebonuslorise");
    EXPECT_EQ(m_manager.fired[0].value, 25);
    EXPECT_EQ(m_manager.fired[0].position, Vector2<float>(300.0f, 430.0f));
    // Not the last tier: no maximum.
    EXPECT_FALSE(meter->isMaxReached());
    EXPECT_FALSE(meter->isLastTierFull());

    // The new image starts at the pulse size, the earlier ones a third of the way back.
    PLMTierInstance& first = *meter->getTier(0);
    EXPECT_FLOAT_EQ(first.getLevelImage(4)->getScale().x, 1.5f);
    EXPECT_FLOAT_EQ(first.getLevelImage(0)->getScale().x, 1.33f);
    EXPECT_EQ(first.getLevelImage(3)->getPosition(), Vector2<float>(0.0f, -30.0f));
}

TEST_F(PathLengthMeterTest, AFullTierHandsOverAndTheMaximumGrowsStarsOncePerDrain) {
    PathLengthMeterTierDef last = tier(2);
    last.pitchRange = {1.0f, 3.0f};
    last.characterEvent = "tiertwo";
    last.tooltip = "pathtip";
    last.tooltipOffset = {5.0f, 5.0f};
    last.spawnClass = "goldendpoint";
    last.spawnSound = "spawn";
    m_class.tiers = {tier(2), last};
    m_class.maxEvent = "maxed";
    Ref<PathLengthMeter> meter = make();
    EXPECT_EQ(meter->getSpawnClass(), "");

    fill(*meter, 3);
    EXPECT_EQ(meter->getCurrentTierIndex(), 1);
    EXPECT_EQ(meter->getCurrentTier()->getLevel(), 0);
    EXPECT_EQ(m_manager.midasEvents, std::vector<std::string>{"tiertwo"});
    EXPECT_EQ(m_manager.tooltipRequests, std::vector<std::string>{"pathtip"});
    EXPECT_EQ(meter->getSpawnClass(), "goldendpoint");
    EXPECT_EQ(soundNames().back(), "spawn");

    meter->countCell();
    EXPECT_TRUE(meter->isMaxReached());
    EXPECT_TRUE(meter->isLastTierFull());
    EXPECT_EQ(m_level.starGrowths, 0);

    // Counting on the full last tier: the top ding each time, the stars and the event once until a drain.
    m_app.sounds.clear();
    fill(*meter, 3);
    EXPECT_EQ(m_level.starGrowths, 1);
    EXPECT_EQ(m_manager.midasEvents, (std::vector<std::string>{"tiertwo", "maxed"}));
    ASSERT_EQ(m_app.sounds.size(), 3u);
    EXPECT_EQ(m_app.sounds[0].name, "ding");
    EXPECT_EQ(m_app.sounds[0].pitch, 3.0f);
    EXPECT_EQ(meter->getCurrentTier()->getLevel(), 1);

    // While the meter runs every frame drains, so the next count grows stars again; after "levelcoolingdown" the
    // meter stands still and the maximum stays fired.
    meter->update(kStep);
    EXPECT_FALSE(meter->isMaxReached());
    meter->countCell();
    EXPECT_EQ(m_level.starGrowths, 2);
    dispatchMessage("levelcoolingdown", m_services.messages);
    EXPECT_FALSE(meter->isRunning());
    meter->update(kStep);
    meter->countCell();
    meter->countCell();
    EXPECT_EQ(m_level.starGrowths, 2);
}

TEST_F(PathLengthMeterTest, LevelsDrainAfterTheirGraceFasterWithSirensAndNotAtAllWithoutDecay) {
    const struct {
        const char* what;
        float decay;
        float grace;
        float extraMult;
        int sirens;
        bool running;
        // Seconds after the count; -1: never within five seconds.
        float drop;
        const char* sound;
    } cases[] = {
        {"grace then one period", 2.0f, 0.25f, 1.0f, 0, true, 0.75f, "fall"},
        {"an extra decay factor", 2.0f, 0.25f, 2.0f, 0, true, 0.375f, "fall"},
        {"no grace", 4.0f, 0.0f, 1.0f, 0, true, 0.25f, "fall"},
        {"two sirens at five times", 2.0f, 0.25f, 1.0f, 2, true, 0.75f / 11.0f, "sirenfall"},
        {"sirens after the level cooled down", 2.0f, 0.25f, 1.0f, 2, false, 0.75f / 10.0f, "sirenfall"},
        {"a stopped meter without sirens", 2.0f, 0.25f, 1.0f, 0, false, -1.0f, ""},
        {"a tier without decay", 0.0f, 0.25f, 1.0f, 0, true, -1.0f, ""},
    };
    Ref<testsupport::FakePotCell> sirens[2] = {Ref<testsupport::FakePotCell>(new testsupport::FakePotCell()),
                                               Ref<testsupport::FakePotCell>(new testsupport::FakePotCell())};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PathLengthMeterTierDef def = tier(3);
        def.decay = c.decay;
        def.decayGraceTime = c.grace;
        for (PathLengthMeterLevelDef& level : def.levels) {
            level.extraDecayMult = c.extraMult;
        }
        m_class.tiers = {def};
        Ref<PathLengthMeter> meter = make();
        for (int i = 0; i < c.sirens; ++i) {
            meter->addMeterCell(sirens[i].get());
        }
        meter->setRunning(c.running);
        fill(*meter, 2);
        m_app.sounds.clear();
        const float drop = timeToDrop(*meter);
        if (c.drop < 0.0f) {
            EXPECT_EQ(drop, -1.0f);
            continue;
        }
        // The drain must exceed its period, so it drops in the first step past the exact time.
        EXPECT_GT(drop, c.drop);
        EXPECT_LE(drop, c.drop + kStep);
        EXPECT_EQ(meter->getCurrentTier()->getLevel(), 0);
        ASSERT_EQ(m_app.sounds.size(), 1u);
        EXPECT_EQ(m_app.sounds[0].name, c.sound);
    }
}

TEST_F(PathLengthMeterTest, AnEmptiedTierFallsBackToTheOneBelowWhichPausesFirst) {
    PathLengthMeterTierDef base = tier(1);
    base.decay = 4.0f;
    base.decayGraceTime = 0.0f;
    base.tierPauseTime = 1.5f;
    PathLengthMeterTierDef top = tier(2, "bar");
    top.decay = 4.0f;
    top.decayGraceTime = 0.0f;
    m_class.tiers = {base, top};
    Ref<PathLengthMeter> meter = make();
    fill(*meter, 2);
    ASSERT_EQ(meter->getCurrentTierIndex(), 1);
    ASSERT_NE(meter->getTier(1)->getLevelImage(0), nullptr);

    // The top tier's one level drains after a quarter second, and the tier empties.
    EXPECT_GT(timeToDrop(*meter), 0.25f);
    EXPECT_EQ(meter->getCurrentTierIndex(), 0);
    EXPECT_EQ(meter->getTier(1)->getLevel(), -1);
    EXPECT_EQ(meter->getTier(1)->getComponent()->getChildCount(), 0);
    // Back on the base tier, the drain waits its pause before the quarter second of its own level.
    const float drop = timeToDrop(*meter);
    EXPECT_GT(drop, 1.75f);
    EXPECT_LE(drop, 1.75f + kStep);
    EXPECT_EQ(meter->getTier(0)->getLevel(), -1);
    // The first tier stays current once it is empty.
    meter->update(1.0f);
    EXPECT_EQ(meter->getCurrentTierIndex(), 0);
}

TEST_F(PathLengthMeterTest, NewLevelImagesPulseBackToTheirSize) {
    const struct {
        float scale;
        float dt;
        float expected;
    } cases[] = {
        {1.5f, 0.1f, 1.25f},  // (1 - 1.5) x 5 = -2.5 a second
        {1.05f, 0.1f, 1.0f},  // -0.25 is below the minimum speed 0.5, and overshooting stops at 1
        {1.2f, 0.01f, 1.19f}, // -1.0 a second
        {0.8f, 0.01f, 0.81f}, // a shrunken image grows back
        {1.0f, 0.1f, 1.0f},
    };
    m_class.tiers = {tier(1, "bar")};
    m_class.pulseReturnRate = 5.0f;
    m_class.pulseMinSpeed = 0.5f;
    Ref<PathLengthMeter> meter = make();
    meter->setRunning(false);
    meter->countCell();
    ThemedImage* const image = meter->getTier(0)->getLevelImage(0);
    ASSERT_NE(image, nullptr);
    for (const auto& c : cases) {
        image->setScale(c.scale);
        meter->update(c.dt);
        EXPECT_FLOAT_EQ(image->getScale().x, c.expected) << c.scale;
    }
}

TEST_F(PathLengthMeterTest, AClassWithoutTiersIsADataErrorNamingIt) {
    std::string error;
    try {
        make();
    } catch (const engine::Exception& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("PATH LENGTH METER CLASS std"), std::string::npos) << error;
}

TEST_F(PathLengthMeterTest, TheFactoryMakesAMeterOfItsClass) {
    m_class.tiers = {tier(1)};
    PathLengthMeter::registerFactory();
    const Ref<AbstractClassInstance> made(
        InstanceFactoryRegistry::instance().createInstance("pathlengthmeterclass", "std", m_class, nullptr));
    EXPECT_NE(dynamic_cast<PathLengthMeter*>(made.get()), nullptr);
}

} // namespace
} // namespace gametest
