// Cell rewards made by name through the data system: the timeline of a reward's two phases, readiness and the single
// payout, sequences that walk away from the cell and give from the last made, random picks, the precedence of the
// three kinds, errors that leave nothing switched on, the nesting limit, and a base cell that pays at its deadline.
#include "game/level/CellReward.h"

#include "data/ErrorSuppressionStack.h"
#include "data/classes/CellClass.h"
#include "engine/Exception.h"
#include "game/board/CBaseCell.h"
#include "game/board/CellImageLayerStack.h"
#include "game/level/CellRewardSequence.h"
#include "tests/game/level/RewardFixture.h"
#include "tests/support/game/FakePot.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::Ref;
using engine::Vector2;

constexpr const char* kRewards =
    "<cellreward name='coin' scoreevent='coinburst' preparesounds='hum' givesounds='ding' gamestats='coins'>"
    "<prepareactions><action action='star'/><action delay='0.25' action='popcoin' flipanim='a' value='1' points='2'/>"
    "</prepareactions>"
    "<giveactions><action action='popcoin' flipanim='b' value='2' points='5' viewmode='flash'/>"
    "<action delay='0.5' action='time'/><action delay='1'/></giveactions>"
    "</cellreward>"
    "<cellreward name='plain'/>"
    "<cellreward name='badprepare'><prepareactions><action action='bogus'/></prepareactions></cellreward>"
    "<cellreward name='badgive'><giveactions><action delay='0.5' action='Star'/></giveactions></cellreward>"
    "<cellrewardsequence name='walk' sequence='plain, coin' size='5' stepoffsetx='(10,10)' stepoffsety='-5'/>"
    "<cellrewardsequence name='nothing' size='0'/>"
    "<cellrewardsequence name='pair' sequence='plain'  size='2' preparetimestep='0.5'/>"
    "<cellrewardrandom name='pick'><reward name='walk'/></cellrewardrandom>"
    "<cellrewardrandom name='empty'/>"
    "<cellreward name='shadow'/><cellrewardsequence name='shadow' sequence='plain'/>";

class CellRewardTest : public RewardFixture {
protected:
    CellRewardTest() : RewardFixture(kRewards) { level.owners[&cell] = &owner; }

    std::vector<std::string> soundNames() const {
        std::vector<std::string> names;
        for (const auto& sound : app.sounds) {
            names.push_back(sound.name);
        }
        return names;
    }
    // The names of the rewards a sequence made, in order.
    static std::vector<std::string> namesOf(const CellRewardSequence& sequence) {
        std::vector<std::string> names;
        for (const Ref<ICellReward>& reward : sequence.getRewards()) {
            auto* const one = dynamic_cast<CellReward*>(reward.get());
            names.push_back(one ? one->getDataClass()->name : "?");
        }
        return names;
    }
    // Which of a sequence's rewards have begun giving, as "0" and "1" in the order they were made.
    static std::string givenOf(const CellRewardSequence& sequence) {
        std::string given;
        for (const Ref<ICellReward>& reward : sequence.getRewards()) {
            auto* const one = dynamic_cast<CellReward*>(reward.get());
            given += one && (one->getState() == &one->givingState || one->getState() == &one->doneState) ? "1" : "0";
        }
        return given;
    }
};

TEST_F(CellRewardTest, ARewardStartsItsActionsAtTheirDelaysAndFinishesOnceItsGivingHasNoneLeft) {
    const Ref<ICellReward> reward = start("coin");
    auto* const coin = dynamic_cast<CellReward*>(reward.get());
    ASSERT_NE(coin, nullptr);
    coin->setPosition({40.0f, 20.0f});
    EXPECT_EQ(manager.stats, (std::vector<std::pair<std::string, float>>{{"coins", 1.0f}}));
    EXPECT_EQ(soundNames(), std::vector<std::string>{"hum"});
    EXPECT_EQ(coin->getLayerStack()->getCurrentViewMode(), "primary_reward_preparing");
    EXPECT_EQ(manager.stars.size(), 1u); // delay 0 starts with its phase
    EXPECT_FALSE(reward->isReady());

    // Preparing: ready once every action has started and none is running (an instant action started in an update
    // is done in it; the star started with the phase is done at the first update).
    const struct {
        float dt;
        size_t coins;
        bool ready;
    } preparing[] = {{0.2f, 0, false}, {0.05f, 1, true}};
    for (const auto& step : preparing) {
        SCOPED_TRACE(step.dt);
        EXPECT_FALSE(reward->update(step.dt));
        EXPECT_EQ(level.poppedCoins.size(), step.coins);
        EXPECT_EQ(reward->isReady(), step.ready);
    }
    EXPECT_EQ(level.poppedCoins[0].animation, "a");
    EXPECT_EQ(owner.points, 2);

    // Giving fires the event at the reward's centre, plays its sounds and starts its delay-0 actions; once.
    reward->give();
    reward->give();
    ASSERT_EQ(manager.fired.size(), 1u);
    EXPECT_EQ(manager.fired[0].names, "coinburst");
    EXPECT_EQ(manager.fired[0].position, coin->getSceneCenter());
    EXPECT_EQ(manager.fired[0].value, 0);
    EXPECT_EQ(manager.fired[0].text, "");
    EXPECT_EQ(soundNames(), (std::vector<std::string>{"hum", "ding"}));
    ASSERT_EQ(level.poppedCoins.size(), 2u);
    EXPECT_EQ(level.poppedCoins[1].animation, "b");
    EXPECT_EQ(level.poppedCoins[1].value, 2);
    EXPECT_EQ(level.poppedCoins[1].position, (Vector2<float>{40.0f, 20.0f}));
    EXPECT_EQ(owner.points, 7);
    EXPECT_EQ(coin->getLayerStack()->getCurrentViewMode(), "primary_reward_flash");
    EXPECT_TRUE(reward->isReady());

    // A delay without an action still holds the phase open.
    const struct {
        float dt;
        size_t chestFreezes;
        bool finished;
    } giving[] = {{0.25f, 0, false}, {0.25f, 1, false}, {0.45f, 1, false}, {0.05f, 1, true}};
    for (const auto& step : giving) {
        SCOPED_TRACE(step.dt);
        EXPECT_EQ(reward->update(step.dt), step.finished);
        EXPECT_EQ(manager.chestFreezes.size(), step.chestFreezes);
    }
    EXPECT_TRUE(reward->isFinished());
    EXPECT_TRUE(reward->isReady());
    EXPECT_EQ(coin->getState(), &coin->doneState);
    EXPECT_EQ(manager.fired.size(), 1u);
}

TEST_F(CellRewardTest, RewardsWithoutActionsAreReadyAtOnceAndFinishOnTheirFirstGivingUpdate) {
    for (const char* name : {"plain", "nothing"}) {
        SCOPED_TRACE(name);
        const Ref<ICellReward> reward = createReward(name);
        EXPECT_FALSE(reward->isReady()); // not prepared yet
        reward->build();
        EXPECT_FALSE(reward->isReady());
        reward->setCell(&cell);
        reward->prepare();
        EXPECT_TRUE(reward->isReady());
        reward->give();
        EXPECT_FALSE(reward->isFinished());
        EXPECT_TRUE(reward->update(0.01f));
    }
}

TEST_F(CellRewardTest, AnActionKindNobodyKnowsIsFatalInEitherPhase) {
    EXPECT_EQ(errorOf([this] { start("badprepare"); }), "COULD NOT CREATE REWARD ACTION \"bogus\"");
    const Ref<ICellReward> reward = start("badgive");
    reward->give();
    EXPECT_EQ(errorOf([&reward] { reward->update(0.5f); }), "COULD NOT CREATE REWARD ACTION \"Star\"");
}

TEST_F(CellRewardTest, NamesAreMadeAsAPlainRewardASequenceOrARandomPickInThatOrder) {
    const struct {
        const char* name;
        const char* kind; // "reward", "sequence" or the error
    } cases[] = {
        {"coin", "reward"},
        {"walk", "sequence"},
        {"pick", "sequence"},
        {" Shadow", "reward"},
        {"missing", "Could not find reward, rewardsequence or rewardrandom named \"missing\"!!!"},
        {"empty", "Could not find reward, rewardsequence or rewardrandom named \"empty\"!!!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ICellReward> reward;
        const std::string error = errorOf([&] { reward = createReward(c.name); });
        if (!error.empty()) {
            EXPECT_EQ(error, c.kind);
        } else if (dynamic_cast<CellReward*>(reward.get())) {
            EXPECT_STREQ(c.kind, "reward");
        } else {
            EXPECT_NE(dynamic_cast<CellRewardSequence*>(reward.get()), nullptr);
            EXPECT_STREQ(c.kind, "sequence");
        }
        EXPECT_FALSE(ErrorSuppressionStack::isSuppressing());
    }
}

TEST_F(CellRewardTest, ARandomRewardThatPicksItselfIsFatalAndLeavesNothingBehind) {
    // Records made here, as the loader refuses such cycles.
    Ref<CellRewardRandomClass> outer(new CellRewardRandomClass());
    outer->choices.add("loop", 1.0f);
    Ref<CellRewardRandomClass> loop(new CellRewardRandomClass());
    loop->choices.add("LOOP", 1.0f);
    set->addItem("cellrewardrandomclass / outer", outer.get());
    set->addItem("cellrewardrandomclass / loop", loop.get());
    EXPECT_EQ(errorOf([] { createReward("outer"); }), "CIRCULAR REFERENCE IN REWARD! \"LOOP\" encountered twice");
    EXPECT_FALSE(ErrorSuppressionStack::isSuppressing());

    // A plain reward named "loop" comes first: the chain now ends, which it cannot while a name stayed behind.
    Ref<CellRewardClass> plain(new CellRewardClass());
    plain->name = "loop";
    set->addItem("cellrewardclass / loop", plain.get());
    EXPECT_NE(dynamic_cast<CellReward*>(createReward("outer").get()), nullptr);
}

TEST_F(CellRewardTest, ASequenceMakesOneRewardPerStepAwayFromTheCellAndGivesFromTheLast) {
    const Ref<ICellReward> reward = start("walk");
    auto* const walk = dynamic_cast<CellRewardSequence*>(reward.get());
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->getRewards().size(), 1u); // the first at once
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(reward->isReady());
        reward->update(0.2f);
    }
    EXPECT_EQ(namesOf(*walk), (std::vector<std::string>{"plain", "coin", "plain", "coin", "plain"}));
    const Vector2<float> expected[] = {{0, 0}, {10, -5}, {20, -10}, {30, -15}, {40, -20}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(walk->getRewards()[i]->asObject()->getPosition(), expected[i]);
        EXPECT_EQ(walk->getRewards()[i]->asObject()->getComponent()->getParent(), walk->getComponent());
    }
    EXPECT_EQ(cell.spawnPoint, (Vector2<float>{40, -20}));
    // The last coin was made 0.2 s ago; its coin comes at 0.25 s.
    EXPECT_FALSE(reward->isReady());
    reward->update(0.05f);
    EXPECT_TRUE(reward->isReady());

    reward->give();
    const char* const given[] = {"00000", "00001", "00011", "00111", "01111", "11111", "11111"};
    for (const char* step : given) {
        EXPECT_EQ(givenOf(*walk), step);
        EXPECT_FALSE(reward->isFinished());
        reward->update(0.2f);
    }
    // The coins' giving phases last 1 s each; the first coin was given 0.8 s after the giving began.
    for (int i = 0; i < 20 && !reward->isFinished(); ++i) {
        reward->update(0.2f);
    }
    EXPECT_TRUE(reward->isFinished());
    EXPECT_FALSE(reward->isReady()); // a finished sequence is not ready
    EXPECT_EQ(walk->getState(), &walk->doneState);
}

TEST_F(CellRewardTest, ASequenceContinuesFromTheCellsLastOffsetAndPassesItsViewGroupOn) {
    cell.setSpawnPoint({100.0f, 100.0f});
    const Ref<ICellReward> reward = start("walk", true);
    auto* const walk = dynamic_cast<CellRewardSequence*>(reward.get());
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->getRewards()[0]->asObject()->getPosition(), (Vector2<float>{110, 95}));
    auto* const first = dynamic_cast<CellReward*>(walk->getRewards()[0].get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getLayerStack()->getCurrentViewMode(), "extra_reward_preparing");
    EXPECT_EQ(first->getCell(), static_cast<IGameCell*>(&cell));

    // detach takes every reward of the sequence out of it.
    walk->detach();
    EXPECT_EQ(first->getComponent()->getParent(), nullptr);
}

TEST_F(CellRewardTest, SequencesThatMakeThemselvesStopAtTheNestingLimit) {
    // A record made here, as the loader refuses it.
    Ref<CellRewardSequenceClass> deep(new CellRewardSequenceClass());
    deep->name = "deep";
    deep->sequence = {"deep"};
    deep->size = 1;
    set->addItem("cellrewardsequenceclass / deep", deep.get());
    EXPECT_EQ(errorOf([this] { start("deep"); }), "REWARD SEQUENCE \"deep\" NESTED MORE THAN 16 DEEP");
    EXPECT_FALSE(ErrorSuppressionStack::isSuppressing());
    // The depth went back with the error: a sequence of sequences still nests.
    deep->sequence = {"pair"};
    const Ref<ICellReward> reward = start("deep");
    auto* const outer = dynamic_cast<CellRewardSequence*>(reward.get());
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->getRewards().size(), 1u);
    EXPECT_NE(dynamic_cast<CellRewardSequence*>(outer->getRewards()[0].get()), nullptr);
}

TEST_F(CellRewardTest, ABaseCellPaysItsRewardAtItsDeadlineAndReportsItDone) {
    Ref<CellClass> cellClass(new CellClass());
    cellClass->name = "pot";
    cellClass->energizeMap[""].reward = "coin";
    services.rewardMaker = [](const std::string& name) { return createReward(name); };
    testsupport::FakePot pot;
    pot.level = &level;
    auto* const potCell = new CBaseCell(cellClass.get());
    pot.setContents(potCell);
    const Ref<CBaseCell> hold(potCell);
    level.owners[potCell] = &owner;

    potCell->reward("");
    EXPECT_EQ(manager.stars.size(), 1u);
    EXPECT_FALSE(potCell->canBeReplaced());
    potCell->update(0.3f);
    potCell->update(0.0f);
    EXPECT_TRUE(potCell->canBeReplaced()); // prepared
    potCell->setRewardDelay(0.5f);
    potCell->hurryReward();
    potCell->update(0.3f);
    EXPECT_TRUE(manager.fired.empty());
    potCell->update(0.3f);
    EXPECT_EQ(manager.fired.size(), 1u); // given at the deadline
    EXPECT_EQ(level.poppedCoins.size(), 2u);
    EXPECT_TRUE(owner.rewardsDone.empty());
    for (int i = 0; i < 10 && owner.rewardsDone.empty(); ++i) {
        potCell->update(0.25f);
    }
    EXPECT_EQ(owner.rewardsDone, std::vector<IGameCell*>{potCell});
    EXPECT_EQ(manager.fired.size(), 1u);
}

} // namespace
} // namespace gametest
