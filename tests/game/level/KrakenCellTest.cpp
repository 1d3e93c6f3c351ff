// The kraken on a real level: a column of three payers between two hubs completes again after every payout, so each
// round pops three coins; the kraken beside it takes every third and pulls it in until it chomps it. A table of the
// offers it takes by coins per meal, spawn sickness and turns; what declines without counting down; the edge cases
// of a coin's flight; and a golden strip of a coin's way into the kraken.
#include "game/board/CKrakenCell.h"
#include "engine/AnimatedImage.h"
#include "tests/game/level/MonsterLevelFixture.h"
#include "tests/support/TheoraWriter.h"
#include "tools/ThemedImage.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gametest {
namespace {

std::string krakenItems() {
    return solidCellClass("kraken",
                          "type='kraken' norotate='true' explicitpathid='0' coinspereat='2' velocitydampmult='3' "
                          "coinaccel='3000' chompfx='chomp' coinfx='coinsparkle'",
                          "kraken_cell") +
           solidCellClass("sickkraken", "type='kraken' explicitpathid='0' spawnsicknessturns='2'", "kraken_cell") +
           solidCellClass("lazykraken", "type='kraken' explicitpathid='0'", "kraken_cell") +
           "<board name='krakenboard'><potprops size='40,46'/><pathidpool name='default' class='straight'/><layout>"
           "<pot pos='0,0' initialcellclass='hub'/><pot pos='0,1' initialcellclass='payer' initialpathid='25'/>"
           "<pot pos='0,2' initialcellclass='payer' initialpathid='03'/>"
           "<pot pos='0,3' initialcellclass='payer' initialpathid='03'/><pot pos='0,4' initialcellclass='hub'/>"
           "<pot pos='2,0' initialcellclass='kraken'/>"
           "</layout></board>"
           "<gamelevel name='krakenlevel' baseclass='runlevel' boardid='krakenboard' desiredendpoints='2' "
           "coinstocomplete='1000' specialspawnpoolinterval='1000'/>";
}

class KrakenCellTest : public MonsterLevelFixture {
protected:
    KrakenCellTest() : MonsterLevelFixture(krakenItems()) {}

    static CKrakenCell* krakenAt(GameLevel& level, int column, int row) {
        return dynamic_cast<CKrakenCell*>(cellAt(level, column, row));
    }
    // A kraken of the class that no board placed, on the level; the caller holds it no longer than the level.
    static engine::Ref<CKrakenCell> looseKraken(GameLevel& level, const std::string& cellClass) {
        return engine::Ref<CKrakenCell>(dynamic_cast<CKrakenCell*>(level.buildCell(cellClass, "normal", "default")));
    }
};

TEST_F(KrakenCellTest, TakesEveryThirdCoinOfTheRoundsAndChompsIt) {
    const engine::Ref<GameLevel> level = start("krakenlevel");
    ASSERT_TRUE(level);
    CKrakenCell* const kraken = krakenAt(*level, 2, 0);
    ASSERT_NE(kraken, nullptr);
    EXPECT_EQ(level->getKrakens().size(), 1u);

    click(*level, 0, 1, 1);
    bool swirlyWhileFlying = true;
    for (int frame = 0; frame < 60 * 60 && tallies() < 4; ++frame) {
        level->update(kFrame);
        swirlyWhileFlying = swirlyWhileFlying && (kraken->getSuckedCoins().empty() || kraken->isSwirlyShown());
    }
    // Four payouts of three coins: the kraken declined two and took the third of each.
    ASSERT_EQ(tallies(), 4);
    EXPECT_EQ(m_manager.coins.size(), 8u);
    int chomps = 0;
    for (const auto& [name, position] : m_services.firedEvents) {
        if (name == "chomp") {
            ++chomps;
            EXPECT_EQ(position.x, kraken->getScenePosition().x);
            EXPECT_EQ(position.y, kraken->getScenePosition().y);
        }
    }
    const int inFlight = static_cast<int>(kraken->getSuckedCoins().size());
    EXPECT_EQ(chomps + inFlight, 4);
    EXPECT_GE(chomps, 3);
    EXPECT_TRUE(swirlyWhileFlying);
    // The coin effect rides with every stolen coin.
    int sparkles = 0;
    for (const std::string& shown : m_services.shownEffects) {
        sparkles += shown == "coinsparkle";
    }
    EXPECT_EQ(sparkles, 4);
}

TEST_F(KrakenCellTest, AfterItsMealTheKrakenIsQuietAgain) {
    const engine::Ref<GameLevel> level = start("krakenlevel");
    ASSERT_TRUE(level);
    CKrakenCell* const kraken = krakenAt(*level, 2, 0);
    ASSERT_NE(kraken, nullptr);
    click(*level, 0, 1, 1);
    int eatFrame = -1;
    int chompFrame = -1;
    run(*level, 10.0f, [&](int frame) {
        if (eatFrame < 0 && !kraken->getSuckedCoins().empty()) {
            eatFrame = frame;
        }
        if (eatFrame >= 0 && chompFrame < 0 && kraken->getSuckedCoins().empty()) {
            chompFrame = frame;
        }
    });
    ASSERT_GT(eatFrame, 0);
    ASSERT_GT(chompFrame, eatFrame);
    // The coin curls in within a second.
    EXPECT_LT((chompFrame - eatFrame) * kFrame, 1.0f);
    EXPECT_FALSE(kraken->isSwirlyShown());
    EXPECT_FALSE(kraken->isRetired());
    EXPECT_TRUE(level->getKrakens().count(kraken));
    EXPECT_EQ(classAt(*level, 2, 0), "kraken");
}

// Which offers a kraken takes: with coins per meal N it declines N offers and takes the next; sickness counts
// turns; declined offers for sickness, frenzy, retirement or the cool-down do not count down.
TEST_F(KrakenCellTest, OffersTakenByCoinsPerMealAndSickness) {
    const engine::Ref<GameLevel> level = start("krakenlevel");
    ASSERT_TRUE(level);
    struct Case {
        const char* cellClass;
        int turns;
        int offers;
        const char* taken; // one letter per offer: y taken, n declined
        int sicknessLeft;
        bool placedAtStart = false;
    };
    const Case cases[] = {
        {"kraken", 0, 9, "nnynnynny", 0},     // two per meal: every third
        {"lazykraken", 0, 6, "nnynny", 0},    // the default is two as well
        {"sickkraken", 0, 3, "nnn", 2},       // spawned: sick for two turns
        {"sickkraken", 1, 3, "nnn", 1},       // one turn is not enough
        {"sickkraken", 2, 4, "nnyn", 0},      // sickness over: the countdown starts from full
        {"sickkraken", 5, 3, "nny", -3},      // it keeps counting below zero and eats on
        {"sickkraken", 0, 3, "nny", 0, true}, // placed with the board: it may eat at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cellClass) + " after " + std::to_string(c.turns) + " turns");
        const engine::Ref<CKrakenCell> kraken = looseKraken(*level, c.cellClass);
        ASSERT_TRUE(kraken);
        if (c.placedAtStart) {
            kraken->onPlacedAtStart();
        }
        for (int t = 0; t < c.turns; ++t) {
            kraken->onTurn();
        }
        std::string taken;
        for (int i = 0; i < c.offers; ++i) {
            const bool yes = kraken->canEat();
            taken += yes ? 'y' : 'n';
            if (yes) {
                const engine::Ref<engine::Component> coin(new engine::Container("coin"));
                kraken->eatCoin(coin.get());
                kraken->update(0.1f); // past the cool-down; the coin, popped on the kraken, is chomped
            }
        }
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(kraken->getSpawnSickness(), c.sicknessLeft);
    }
}

TEST_F(KrakenCellTest, DeclinedOffersThatDoNotCountDown) {
    const engine::Ref<GameLevel> level = start("krakenlevel");
    ASSERT_TRUE(level);
    CKrakenCell* const kraken = krakenAt(*level, 2, 0);
    ASSERT_NE(kraken, nullptr);
    // Two declines, then a meal.
    EXPECT_FALSE(kraken->canEat());
    EXPECT_FALSE(kraken->canEat());
    ASSERT_TRUE(kraken->canEat());
    const engine::Ref<engine::Component> first(new engine::Container("coin"));
    first->setPosition(1000.0f, 0.0f);
    kraken->eatCoin(first.get());
    EXPECT_EQ(kraken->getCountdown(), 2);
    // A second coin of the same frame meets the cool-down, which leaves the countdown alone.
    EXPECT_FALSE(kraken->canEat());
    EXPECT_EQ(kraken->getCountdown(), 2);
    kraken->update(0.06f);
    EXPECT_FALSE(kraken->canEat());
    EXPECT_EQ(kraken->getCountdown(), 1);
    // Its reward retires it: the coin in flight vanishes, the level forgets it, and it never counts down again.
    EXPECT_FALSE(kraken->getSuckedCoins().empty());
    kraken->onRewardStart();
    EXPECT_TRUE(kraken->isRetired());
    EXPECT_TRUE(kraken->getSuckedCoins().empty());
    EXPECT_EQ(first->getOwnFlags() & engine::kFlagRemovePending, engine::kFlagRemovePending);
    EXPECT_FALSE(level->getKrakens().count(kraken));
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(kraken->canEat());
    }
    EXPECT_EQ(kraken->getCountdown(), 1);
}

TEST_F(KrakenCellTest, FlightOfACoin) {
    const engine::Ref<GameLevel> level = start("krakenlevel");
    ASSERT_TRUE(level);
    CKrakenCell* const kraken = krakenAt(*level, 2, 0);
    ASSERT_NE(kraken, nullptr);
    const engine::Vector2<float> home = kraken->getScenePosition();
    {
        SCOPED_TRACE("a coin within the chomp radius is chomped on the next update");
        const engine::Ref<engine::Component> coin(new engine::Container("coin"));
        coin->setPosition(home + engine::Vector2<float>(30.0f, 0.0f));
        kraken->eatCoin(coin.get());
        ASSERT_EQ(kraken->getSuckedCoins().size(), 1u);
        kraken->update(kFrame);
        EXPECT_TRUE(kraken->getSuckedCoins().empty());
        ASSERT_EQ(m_services.firedEvents.size(), 1u);
        EXPECT_EQ(m_services.firedEvents[0].first, "chomp");
    }
    {
        SCOPED_TRACE("a coin on the kraken starts at rest and is chomped at once");
        kraken->update(0.1f);
        const engine::Ref<engine::Component> coin(new engine::Container("coin"));
        coin->setPosition(home);
        kraken->eatCoin(coin.get());
        ASSERT_EQ(kraken->getSuckedCoins().size(), 1u);
        EXPECT_EQ(kraken->getSuckedCoins().front()->velocity.x, 0.0f);
        EXPECT_EQ(kraken->getSuckedCoins().front()->velocity.y, 0.0f);
        kraken->update(kFrame);
        EXPECT_TRUE(kraken->getSuckedCoins().empty());
    }
    {
        SCOPED_TRACE("a far coin sets off sideways and only ever shrinks");
        kraken->update(0.1f);
        const engine::Ref<engine::Component> coin(new engine::Container("coin"));
        coin->setPosition(home + engine::Vector2<float>(0.0f, -300.0f));
        kraken->eatCoin(coin.get());
        ASSERT_EQ(kraken->getSuckedCoins().size(), 1u);
        const engine::Ref<CKrakenCell::SuckCoin> record = kraken->getSuckedCoins().front();
        EXPECT_FLOAT_EQ(record->startDistance, 300.0f);
        // Straight down to the kraken, turned a quarter: sideways at the start speed.
        EXPECT_NEAR(std::fabs(record->velocity.x), 500.0f, 0.1f);
        EXPECT_NEAR(record->velocity.y, 0.0f, 0.1f);
        float scale = record->container->getScale().x;
        for (int i = 0; i < 120 && !kraken->getSuckedCoins().empty(); ++i) {
            kraken->update(kFrame);
            EXPECT_LE(record->container->getScale().x, scale);
            scale = record->container->getScale().x;
        }
        EXPECT_TRUE(kraken->getSuckedCoins().empty());
    }
}

// The coin a kraken takes keeps turning: the theme's flip animation looping forward at one and a half times its
// speed, from a theme that has the flip only as an animation; a theme with only a picture of that name gives the
// picture.
TEST_F(KrakenCellTest, TheTakenCoinIsTheLoopingFlipOrElseThePicture) {
    std::vector<testsupport::YuvFrame> frames;
    for (int i = 0; i < 4; ++i) {
        frames.push_back(testsupport::flatFrame(16, 16, static_cast<uint8_t>(90 + i * 30), 40, 170));
    }
    m_engine.addFile("anim/coinflip.tfr", testsupport::writeTheoraFile(frames));
    m_engine.addFile("anim/coinflip.xml", "<animations fileName='anim/coinflip.tfr'>"
                                          "<animation name='spin' startFrame='0' endFrame='3' frameRate='12'/>"
                                          "</animations>");
    loadTheme(*m_theme, "themes/flip.xml",
              "<theme><animdata name='coinflip' fullPath='anim/coinflip.xml' pivot='center'/></theme>");
    const engine::Ref<GameLevel> level = start("krakenlevel");
    ASSERT_TRUE(level);
    CKrakenCell* const kraken = krakenAt(*level, 2, 0);
    ASSERT_NE(kraken, nullptr);
    const struct {
        const char* flip;
        bool animated;
    } cases[] = {{"coinflip", true}, {"coin", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flip);
        kraken->update(0.1f); // past the cool-down of the last meal
        const size_t thrown = m_manager.coins.size();
        // Two per meal: the first two offers go to the scale.
        for (int offer = 0; offer < 3 && kraken->getSuckedCoins().empty(); ++offer) {
            level->popCoin(c.flip, 1, engine::Vector2<float>(0.0f, -300.0f));
        }
        ASSERT_EQ(kraken->getSuckedCoins().size(), 1u);
        EXPECT_EQ(m_manager.coins.size(), thrown + 2);
        engine::Component* const coin = kraken->getSuckedCoins().front()->coin.get();
        auto* const flip = dynamic_cast<engine::AnimatedImage*>(coin);
        ASSERT_EQ(flip != nullptr, c.animated);
        if (flip) {
            EXPECT_EQ(flip->endMode, engine::AnimatedImage::kEndLoop);
            EXPECT_EQ(flip->speed, 1.5f);
            EXPECT_EQ(flip->getDirection(), 1);
            EXPECT_GT(flip->getAnimationLength(), 1);
        } else {
            EXPECT_NE(dynamic_cast<ThemedImage*>(coin), nullptr);
        }
        // The coin is pulled in and chomped.
        for (int i = 0; i < 120 && !kraken->getSuckedCoins().empty(); ++i) {
            kraken->update(kFrame);
        }
        EXPECT_TRUE(kraken->getSuckedCoins().empty());
    }
}

TEST_F(KrakenCellTest, StripOfACoinPulledIntoTheKraken) {
    const engine::Ref<GameLevel> level = start("krakenlevel");
    ASSERT_TRUE(level);
    CKrakenCell* const kraken = krakenAt(*level, 2, 0);
    ASSERT_NE(kraken, nullptr);
    // The board's corner of the screen: columns 0 to 2 and rows 0 to 4.
    beginStrip(140, 240, 6, engine::Vector2<float>(-10.0f, 10.0f));
    snap(*level);
    click(*level, 0, 1, 1);
    int eatFrame = -1;
    run(*level, 10.0f, [&](int frame) {
        if (eatFrame < 0 && !kraken->getSuckedCoins().empty()) {
            eatFrame = frame;
        }
        if (eatFrame >= 0 && m_snaps < 6 && (frame - eatFrame) % 6 == 0) {
            snap(*level);
        }
    });
    ASSERT_GT(eatFrame, 0);
    EXPECT_EQ(m_snaps, 6);
    expectStrip("kraken_strip");
}

} // namespace
} // namespace gametest
