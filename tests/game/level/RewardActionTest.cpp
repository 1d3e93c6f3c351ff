// Reward actions on recording fakes: making them by kind, the coin with its points for the owner of the cell, the
// star, the time freeze by game mode, and lightning bolts along a column of pots with gaps, edges, zapped cells,
// their own direction, the owner's links and the clicks of frenzy lightning.
#include "data/classes/ApplicationClasses.h"
#include "data/classes/CellRewardClasses.h"
#include "game/level/RewardActions.h"
#include "tests/game/level/RewardFixture.h"
#include "tests/support/game/FakePot.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::Ref;
using engine::Vector2;

// Fixture for single reward actions. It adds no reward classes to the shared fixture, and its
// tests run actions through perform, so cell, reward and start always come in the same order.
class RewardActionTest : public RewardFixture {
protected:
    // The reward's object sits at (12, 34). Tests can then tell positions taken from the reward,
    // such as the coin and the ice burst, from positions taken from the cell, such as the star's
    // (70, 80).
    RewardActionTest() : RewardFixture("") { reward.object->setPosition({12.0f, 34.0f}); }

    // Makes the action of that kind with the attributes, hands it the cell and the reward and starts it.
    Ref<CellRewardAction> perform(const std::string& kind, const std::map<std::string, std::string>& attributes,
                                  IGameCell* of) {
        // A fresh element on every call keeps attributes from one case out of the next. Each key
        // and value becomes a parameter that the created action reads.
        Ref<CellRewardActionClass> element(new CellRewardActionClass());
        element->action = kind;
        for (const auto& [key, value] : attributes) {
            element->parameters.addAttribute(key, value);
        }
        // For a kind it doesn't know, createRewardAction gives an empty reference. EXPECT_TRUE
        // records that without stopping the test, and the guard below keeps the empty reference
        // from being used before it is returned.
        Ref<CellRewardAction> action = createRewardAction(*element);
        EXPECT_TRUE(action);
        if (action) {
            // The cell and the reward are handed over before perform, because the actions read the
            // owner, the cell and the positions while performing.
            action->setCell(of);
            action->setReward(&reward);
            action->perform();
        }
        return action;
    }

    // This is the reward handed to every performed action, with its object placed at (12, 34) by
    // the constructor.
    testsupport::FakeCellReward reward;
};

TEST_F(RewardActionTest, ActionsAreMadeByTheExactNameOfTheirKind) {
    Ref<CellRewardActionClass> element(new CellRewardActionClass());
    // Each name is paired with a check of the resulting type, and a null check means the name must
    // make nothing. "Star" and "popcoin " fail, so names are matched exactly, with case and
    // trailing spaces counting.
    const struct {
        const char* kind;
        bool (*isKind)(CellRewardAction*);
    } cases[] = {
        {"popcoin", [](CellRewardAction* a) { return dynamic_cast<CoinPopRewardAction*>(a) != nullptr; }},
        {"lightning",
         [](CellRewardAction* a) {
             // The plain lightning kind must also fail the frenzy cast, so a frenzy action that
             // also casts to the lightning type is rejected here.
             return dynamic_cast<LightningRewardAction*>(a) && !dynamic_cast<FrenzyLightningRewardAction*>(a);
         }},
        {"frenzylightning",
         [](CellRewardAction* a) { return dynamic_cast<FrenzyLightningRewardAction*>(a) != nullptr; }},
        {"star", [](CellRewardAction* a) { return dynamic_cast<StarRewardAction*>(a) != nullptr; }},
        {"time", [](CellRewardAction* a) { return dynamic_cast<TimeRewardAction*>(a) != nullptr; }},
        {"Star", nullptr},
        {"popcoin ", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The same element is reused with only its kind changed, so every action is made with no
        // parameters.
        element->action = c.kind;
        const Ref<CellRewardAction> action = createRewardAction(*element);
        if (!c.isKind) {
            EXPECT_FALSE(action);
            continue;
        }
        ASSERT_TRUE(action);
        EXPECT_TRUE(c.isKind(action.get()));
        // Instant: done at the first update.
        EXPECT_TRUE(action->update(0.0f));
    }
}

TEST_F(RewardActionTest, ACoinGoesToTheCurrentLevelAndItsPointsToTheOwnerOfTheCell) {
    // Per case: the attributes, whether a current level exists, whether the cell has an owner, the
    // expected coin animation and value, the owner's points, and whether the range warning is
    // logged.
    const struct {
        const char* what;
        std::map<std::string, std::string> attributes;
        bool hasLevel;
        bool owned;
        const char* animation; // null: no coin
        int value;
        int points;
        bool warned;
    } cases[] = {
        {"the defaults", {}, true, true, "copperCoinFlip", 1, 1, false},
        {"its own coin and points",
         {{"flipanim", "gold"}, {"value", "3"}, {"points", "7"}},
         true,
         true,
         "gold",
         3,
         7,
         false},
        {"a value above 3 is passed on", {{"value", "5"}}, true, true, "copperCoinFlip", 5, 1, true},
        {"a value below 1 is passed on", {{"value", "0"}}, true, true, "copperCoinFlip", 0, 1, true},
        {"a cell nobody owns yields no points", {{"points", "4"}}, true, false, "copperCoinFlip", 1, 0, false},
        {"no level, no coin", {{"value", "9"}}, false, true, nullptr, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share the fixture's recorders, so the coins, points, log and owners are reset
        // before each case.
        level.poppedCoins.clear();
        owner.points = 0;
        engine.log.clear();
        // With no current level the coin has nowhere to pop. The owned cell then also earns
        // nothing, so the "value" of 9 is never checked.
        services.currentLevel = c.hasLevel ? &level : nullptr;
        level.owners.clear();
        if (c.owned) {
            // The fake level maps the cell to its owner. Without that entry the "points" of 4 are
            // dropped and the owner stays at 0.
            level.owners[&cell] = &owner;
        }
        perform("popcoin", c.attributes, &cell);
        if (!c.animation) {
            EXPECT_TRUE(level.poppedCoins.empty());
        } else {
            ASSERT_EQ(level.poppedCoins.size(), 1u);
            EXPECT_EQ(level.poppedCoins[0].animation, c.animation);
            EXPECT_EQ(level.poppedCoins[0].value, c.value);
            // The coin pops at the reward's position, not the cell's.
            EXPECT_EQ(level.poppedCoins[0].position, (Vector2<float>{12.0f, 34.0f}));
        }
        EXPECT_EQ(owner.points, c.points);
        // A value of 5 or 0 is still passed on unchanged, but it logs this warning naming the
        // animation. The values 1 and 3 in the other cases log nothing.
        EXPECT_EQ(engine.log.find("WARNING VALUE PROCESSED OUT OF EXPECTED RANGE! copperCoinFlip: ") !=
                      std::string::npos,
                  c.warned);
    }
}

TEST_F(RewardActionTest, AStarFliesFromTheCellToTheMeter) {
    // Moving the cell away from the reward's (12, 34) shows that the star starts from the cell.
    cell.setPosition({70.0f, 80.0f});
    perform("star", {}, &cell);
    ASSERT_EQ(manager.stars.size(), 1u);
    // With no attributes given, the star flies at scale 1 with no launch speed.
    EXPECT_EQ(manager.stars[0].scale, 1.0f);
    EXPECT_EQ(manager.stars[0].launchSpeed, 0.0f);
    EXPECT_EQ(manager.stars[0].position, (Vector2<float>{70.0f, 80.0f}));
}

TEST_F(RewardActionTest, TimeFreezesTheTimerInATimedGameAndTheChestOtherwise) {
    Ref<GameModeClass> timed(new GameModeClass());
    timed->timedMode = true;
    Ref<GameModeClass> untimed(new GameModeClass());
    const struct {
        const char* what;
        GameModeClass* mode;
        std::map<std::string, std::string> attributes;
        std::vector<float> freezes;
        // freezes lists the times the timer was frozen for; chestFreezes counts the calls made to
        // freeze the chest instead.
        size_t chestFreezes;
    } cases[] = {
        {"timed, its own time", timed.get(), {{"freezetime", "4.5"}}, {4.5f}, 0},
        {"timed, the default time", timed.get(), {}, {10.0f}, 0},
        {"untimed", untimed.get(), {{"freezetime", "4.5"}}, {}, 1},
        {"no game mode counts as untimed", nullptr, {}, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        manager.freezes.clear();
        manager.chestFreezes.clear();
        shell.events.clear();
        app.sounds.clear();
        manager.gameModeClass = c.mode;
        // Each case's attributes are copied so the effect and sounds can be added to all of them.
        // "Crack, freeze" is expected to play as "crack" then "freeze": the list is split at the
        // comma and lowercased.
        std::map<std::string, std::string> attributes = c.attributes;
        attributes["fx"] = "iceburst";
        attributes["sounds"] = "Crack, freeze";
        perform("time", attributes, &cell);
        EXPECT_EQ(manager.freezes, c.freezes);
        ASSERT_EQ(manager.chestFreezes.size(), c.chestFreezes);
        if (c.chestFreezes) {
            // The chest is frozen rather than thawed, and not forced.
            EXPECT_TRUE(manager.chestFreezes[0].freeze);
            EXPECT_FALSE(manager.chestFreezes[0].force);
        }
        ASSERT_EQ(shell.events.size(), 1u);
        EXPECT_EQ(shell.events[0].name, "iceburst");
        // The ice burst appears at the reward's position in every mode.
        EXPECT_EQ(shell.events[0].position, (Vector2<float>{12.0f, 34.0f}));
        ASSERT_EQ(app.sounds.size(), 2u);
        EXPECT_EQ(app.sounds[0].name, "crack");
        EXPECT_EQ(app.sounds[1].name, "freeze");
    }
}

// Five pots in a column, 0 at the top, with a blocked pot between 0 and 1 (the fall links stop at it, the others
// pass over it), and pot 5 beside pot 2 in direction 1. Each pot holds a cell.
class LightningTest : public RewardActionTest {
protected:
    LightningTest() {
        const Direction up = Direction::fromIndex(0);
        const Direction down = Direction::fromIndex(3);
        // Every pot belongs to the fake level and holds a fresh RewardCell, including pot 5, which
        // lies outside the column.
        for (int i = 0; i < 6; ++i) {
            pots[i].level = &level;
            cells[i] = new RewardCell();
            pots[i].setContents(cells[i]);
        }
        // neighbours3 links each adjacent pair from 0-1 to 3-4. The i > 1 test leaves the 0-1 pair
        // out of neighbours2, so walking up neighbours2 from pot 1 stops there.
        for (int i = 1; i < 5; ++i) {
            pots[i].neighbours3[up] = &pots[i - 1];
            pots[i - 1].neighbours3[down] = &pots[i];
            if (i > 1) {
                pots[i].neighbours2[up] = &pots[i - 1];
                pots[i - 1].neighbours2[down] = &pots[i];
            }
        }
        // Pot 5 is reachable only from pot 2 in direction 1, in both link sets, and links back to
        // nothing. Column bolts never reach it.
        pots[2].neighbours2[Direction::fromIndex(1)] = pots[2].neighbours3[Direction::fromIndex(1)] = &pots[5];
    }

    // The indexes of the zapped cells, lowest first.
    std::vector<int> zapped() const {
        // Cells are scanned in index order, which is why the result comes out lowest first.
        std::vector<int> order;
        for (int i = 0; i < 6; ++i) {
            if (cells[i]->zapped) {
                order.push_back(i);
            }
        }
        return order;
    }

    testsupport::FakePot pots[6];
    // The pointers stay null until the constructor fills them.
    RewardCell* cells[6] = {};
};

TEST_F(LightningTest, TheBoltZapsTheLineThroughTheCellExceptWhatIsZappedAlready) {
    // at is the struck cell. With whole columns, a bolt from 2 goes up over the gap to 1 and 0,
    // and down to 3 and 4, giving {0, 1, 3, 4}. Without whole columns the upward walk stops at 1,
    // giving {1, 3, 4}. The struck cell itself is never zapped.
    const struct {
        const char* what;
        int at;
        std::map<std::string, std::string> attributes;
        int zappedBefore; // -1: none
        std::vector<int> zapped;
    } cases[] = {
        {"the whole column passes over the blocked pot", 2, {}, -1, {0, 1, 3, 4}},
        {"without it the blocked pot stops that side", 2, {{"dowholecolumn", "false"}}, -1, {1, 3, 4}},
        {"from the edge only the other side", 0, {}, -1, {1, 2, 3, 4}},
        {"a zapped cell is skipped and the bolt goes on", 2, {}, 1, {0, 1, 3, 4}},
        {"a directional bolt follows the cell", 2, {{"directionalbolt", "true"}}, -1, {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (RewardCell* const one : cells) {
            one->zapped = false;
            one->zappedColour.clear();
            // Every cell faces direction 1, which from cell 2 leads only to pot 5.
            one->direction = Direction::fromIndex(1);
        }
        if (c.zappedBefore >= 0) {
            cells[c.zappedBefore]->zapped = true;
        }
        perform("lightning", c.attributes, cells[c.at]);
        EXPECT_EQ(zapped(), c.zapped);
        for (const int i : c.zapped) {
            // A cell marked zapped beforehand keeps its cleared colour because the bolt skips it.
            // Every newly zapped cell gets the default "copper".
            if (i != c.zappedBefore) {
                EXPECT_EQ(cells[i]->zappedColour, "copper");
            }
        }
    }
}

TEST_F(LightningTest, ZappedCellsPayWithTheNetworkOnlyWhenItsOwnerTakesThem) {
    const struct {
        const char* what;
        bool owned;
        bool accepts;
        bool rewarded;
    } cases[] = {
        {"no owner: only marked", false, true, false},
        {"the owner refuses the link", true, false, false},
        {"the owner takes the link", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (RewardCell* const one : cells) {
            one->zapped = false;
            one->rewards.clear();
        }
        owner.queries.clear();
        owner.acceptsLinks = c.accepts;
        // Only the struck cell's owner is asked about links.
        cells[3]->owner = c.owned ? &owner : nullptr;
        perform("lightning", {{"energizecolour", "silver"}}, cells[3]);
        EXPECT_EQ(zapped(), (std::vector<int>{0, 1, 2, 4}));
        EXPECT_EQ(cells[0]->zappedColour, "silver");
        // There is one query per zapped cell, four in all, and each names the struck cell first.
        EXPECT_EQ(owner.queries.size(), c.owned ? 4u : 0u);
        if (c.owned) {
            EXPECT_EQ(owner.queries[0].first, static_cast<IGameCell*>(cells[3]));
        }
        // The payout colour is "blue", not the zap colour "silver", and it comes only when the
        // owner accepts the link.
        EXPECT_EQ(cells[0]->rewards, (c.rewarded ? std::vector<std::string>{"blue"} : std::vector<std::string>{}));
        EXPECT_TRUE(cells[3]->rewards.empty());
    }
}

TEST_F(LightningTest, FrenzyLightningClicksEveryCellItZaps) {
    cells[2]->owner = &owner;
    perform("frenzylightning", {}, cells[2]);
    EXPECT_EQ(zapped(), (std::vector<int>{0, 1, 3, 4}));
    for (const int i : {0, 1, 3, 4}) {
        // Each zapped cell is clicked once, with button 0. The struck cell is not clicked, and the
        // owner of cell 2 is never asked about links.
        EXPECT_EQ(cells[i]->clicks, std::vector<int>{0});
    }
    EXPECT_TRUE(cells[2]->clicks.empty());
    EXPECT_TRUE(owner.queries.empty());
}

} // namespace
} // namespace gametest
