// Spawning and path-id pools drawn from records read through the data system, on the fake level; and the cell
// factory's types, the exclusive view-mode groups and the cell sound events.
#include "data/DataAccess.h"
#include "data/ErrorSuppressionStack.h"
#include "data/classes/CellClass.h"
#include "engine/Exception.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "game/board/BoardFactories.h"
#include "game/board/CellFactory.h"
#include "game/board/CellSpawningPool.h"
#include "game/board/IGameCell.h"
#include "game/board/PathIDPool.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/game/FakeGameLevel.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// Reads spawning and path-id pool classes from the XML below and checks how pools draw cell
// classes, path classes, ids and spawn tags through a fake level, how path-id pools turn shapes,
// and how a bad cell type is reported. The fixture reads the file into a data set, pushes it and
// registers the board factories, so instantiate() builds pools and cells by class name. Each pool
// from pool() gets the fake level, which records cell requests, class choices and conversions. The
// last two tests check the cell factory's exclusive view-mode table and its sound playing, and use
// no records.
const char* const kPools =
    "<cellspawningpoolclass name='abc'><item cellclass='A' pathclass='p' pathid='01' spawntags='x,y'/>"
    "<item cellclass='B'/><item cellclass='C'/></cellspawningpoolclass>"
    "<cellspawningpoolclass name='pick'><selector><item cellclass='X'/><item cellclass='Y'/></selector>"
    "</cellspawningpoolclass>"
    "<cellspawningpoolclass name='limited' maxadvance='10'><item cellclass='A' spawntags='t'/><item cellclass='B'/>"
    "<item cellclass='C'/></cellspawningpoolclass>"
    "<cellspawningpoolclass name='once' autoadvanceonlimited='false'><item cellclass='A'/><item cellclass='B'/>"
    "</cellspawningpoolclass>"
    "<pathidpoolclass name='spun'><item pathid='024' rotation='__rand'/></pathidpoolclass>"
    "<pathidpoolclass name='turned'><item pathid='03' rotation='7'/><item/><item pathid='5' rotation='-1'/>"
    "</pathidpoolclass>"
    "<pathidpoolclass name='none'/>"
    "<cellclass name='capital' type='Normal'/>"
    "<cellclass name='untyped'/>";

class PoolsTest : public datatest::RecordFileTest {
protected:
    PoolsTest() {
        // An empty datasets file is enough for the data system to start, and reading the pools
        // must give no error text.
        engine.addFile("config/datasets.xml", "<velmarisdata/>");
        EXPECT_EQ(readItems(kPools, "pools.xml"), "");
        // The set just read becomes the one the instantiate calls look in.
        DataAccess::instance()->pushDataSet(set.get(), "");
        registerBoardFactories();
    }
    // Resets the data-access singleton so the next test starts without this set.
    ~PoolsTest() override { DataAccess::resetInstance(); }

    engine::Ref<CellSpawningPool> pool(const std::string& name) {
        engine::Ref<CellSpawningPool> made(instantiate<CellSpawningPool, CellSpawningPoolClass>(name, nullptr));
        // Pools draw through their level; without one drawEntry fails, as the retry test's last
        // check shows.
        made->setLevel(&level);
        return made;
    }
    std::vector<std::string> spawnedClasses() const {
        // Cell classes of every request the level got, in order; the XML's upper-case names come
        // back lower case.
        std::vector<std::string> classes;
        for (const auto& request : level.cellRequests) {
            classes.push_back(request.cellClass);
        }
        return classes;
    }

    testsupport::FakeGameLevel level;
};

TEST_F(PoolsTest, SpawningWalksTheEntriesInTurnAndAPeekSkipsNone) {
    const engine::Ref<CellSpawningPool> abc = pool("abc");
    std::set<std::string> tags;
    // The first entry carries spawn tags x and y, path class p and id 01.
    abc->spawnCell(tags);
    EXPECT_EQ(tags, (std::set<std::string>{"x", "y"}));
    // A peek returns the next entry without consuming it, and sets the tags to __default for an
    // entry that has none.
    EXPECT_EQ(abc->chooseEntry(tags), "b");
    EXPECT_EQ(tags, std::set<std::string>{"__default"});
    for (int i = 0; i < 3; ++i) {
        abc->spawnCell(tags);
    }
    // The three spawns after the peek give b and c, then wrap to a.
    EXPECT_EQ(spawnedClasses(), (std::vector<std::string>{"a", "b", "c", "a"}));
    EXPECT_EQ(level.cellRequests[0].pathClass, "p");
    EXPECT_EQ(level.cellRequests[0].pathId, "01");
    // An entry without path attributes asks for path class normal and id default.
    EXPECT_EQ(level.cellRequests[1].pathClass, "normal");
    EXPECT_EQ(level.cellRequests[1].pathId, "default");
    // Drawn classes go through the level's choice with cooldowns counted.
    EXPECT_EQ(level.classChoices.front(), std::make_pair(std::string("a"), false));
}

TEST_F(PoolsTest, ASelectorAlternatesOnEveryDrawAndEveryPeek) {
    const engine::Ref<CellSpawningPool> pick = pool("pick");
    std::set<std::string> tags;
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        // Peek and spawn both move the selector on, so with two choices every peek gets y and
        // every spawn gets x.
        seen.push_back(pick->chooseEntry(tags));
        pick->spawnCell(tags);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"y", "y", "y"}));
    EXPECT_EQ(spawnedClasses(), (std::vector<std::string>{"x", "x", "x"}));
}

TEST_F(PoolsTest, DrawsRetryWhileTheLevelWouldConvertTheClass) {
    level.conversions = {{"a", "normal"}, {"b", "normal"}, {"c", "normal"}};
    std::string cellClass, pathClass, pathId;
    std::set<std::string> tags{"stale"};
    const engine::Ref<CellSpawningPool> limited = pool("limited");
    // Every class converts, so the pool advances up to its maxadvance of 10 and then keeps the
    // draw it has.
    ASSERT_TRUE(limited->drawEntry(cellClass, pathClass, pathId, tags, true));
    // Eleven draws: the eleventh entry (A, B, C, A, ... B) is used, with no spawn tags.
    EXPECT_EQ(level.classChoices.size(), 11u);
    EXPECT_EQ(cellClass, "b");
    EXPECT_TRUE(tags.empty());
    // Only a converts now: A is refused and B accepted, which takes two choices.
    level.conversions = {{"a", "normal"}};
    level.classChoices.clear();
    ASSERT_TRUE(pool("limited")->drawEntry(cellClass, pathClass, pathId, tags, true));
    EXPECT_EQ(cellClass, "b");
    EXPECT_EQ(level.classChoices.size(), 2u);
    // Without auto-advance one draw is all, refused or not.
    level.classChoices.clear();
    // With autoadvanceonlimited false the first draw stands even though a still converts.
    ASSERT_TRUE(pool("once")->drawEntry(cellClass, pathClass, pathId, tags, true));
    EXPECT_EQ(cellClass, "a");
    EXPECT_EQ(level.classChoices.size(), 1u);
    // Without a level nothing is drawn.
    const engine::Ref<CellSpawningPool> loose(instantiate<CellSpawningPool, CellSpawningPoolClass>("abc", nullptr));
    EXPECT_FALSE(loose->drawEntry(cellClass, pathClass, pathId, tags, false));
}

TEST_F(PoolsTest, PathIdPoolsTurnTheirShapesAndGiveZeroForNoShape) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        // Seeds 1 to 12 cover several random rotations.
        engine::srand(seed);
        const engine::Ref<PathIDPool> spun(instantiate<PathIDPool, PathIDPoolClass>("spun", nullptr));
        const std::string digits = spun->nextPathId().getDigits();
        ASSERT_EQ(digits.size(), 3u);
        // One turn for every digit: an even shape stays even or becomes odd as a whole.
        EXPECT_TRUE(digits == "024" || digits == "135") << digits;
    }
    const engine::Ref<PathIDPool> turned(instantiate<PathIDPool, PathIDPoolClass>("turned", nullptr));
    // The expected digits match adding the rotation modulo six to each digit: 03 turned by 7 gives
    // 14, the empty item gives 0 and 5 turned by -1 gives 4.
    EXPECT_EQ(turned->nextPathId().getDigits(), "14");
    EXPECT_EQ(turned->nextPathId().getDigits(), "0");
    EXPECT_EQ(turned->nextPathId().getDigits(), "4");
    const engine::Ref<PathIDPool> none(instantiate<PathIDPool, PathIDPoolClass>("none", nullptr));
    // An empty pool keeps returning 0 on every call.
    EXPECT_EQ(none->nextPathId().getDigits(), "0");
    EXPECT_EQ(none->nextPathId().getDigits(), "0");
}

TEST_F(PoolsTest, ATypeThatNamesNoKindIsADataErrorNamingTheClass) {
    // The scope lives across the whole loop, covering both failing instantiations.
    const ErrorSuppressionScope quiet;
    // 'Normal' differs from the lower-case kind only in case and 'untyped' has no type at all;
    // both must throw.
    for (const char* name : {"capital", "untyped"}) {
        try {
            instantiate<IGameCell, CellClass>(name, nullptr);
            ADD_FAILURE() << name << " made a cell";
        } catch (const engine::Exception& error) {
            // The message must contain the class name in double quotes and a line naming the XML
            // file.
            EXPECT_NE(std::string(error.what()).find(std::string("\"") + name + "\""), std::string::npos)
                << error.what();
            EXPECT_NE(std::string(error.what()).find("\nXML File: pools.xml"), std::string::npos) << error.what();
        }
    }
}

TEST(CellFactoryTest, TheExclusiveGroupsHoldTheirTwelveKeysEachMappedToItsGroup) {
    const auto& groups = exclusiveViewModeGroups();
    // Four groups of four, three, three and two keys.
    EXPECT_EQ(groups.size(), 12u);
    // Each key maps to the whole group it belongs to, itself included.
    EXPECT_EQ(groups.count("__dummy"), 0u);
    EXPECT_EQ(groups.at("gold"), (std::set<std::string>{"gold", "silver", "copper"}));
    EXPECT_EQ(groups.at("falling"), (std::set<std::string>{"rotating", "falling"}));
    EXPECT_EQ(groups.at("energized"), (std::set<std::string>{"normal", "energized", "preview", "sparkle"}));
    EXPECT_EQ(groups.count("not_gold"), 0u);
}

TEST(CellFactoryTest, ASoundEventOfEqualPitchEndsAlwaysPlaysAtThatPitch) {
    // The fake app collects the sounds played while it lives.
    testsupport::FakeVelmarisApp app;
    engine::Ref<CellSoundEvent> event(new CellSoundEvent());
    event->sound = "chime";
    event->volume = 0.5f;
    // Equal ends leave the range no room, so every play gets 1.25.
    event->pitch = engine::RandomRange(1.25f, 1.25f);
    for (int i = 0; i < 5; ++i) {
        playCellSoundEvent(*event);
    }
    ASSERT_EQ(app.sounds.size(), 5u);
    for (const auto& sound : app.sounds) {
        EXPECT_EQ(sound.name, "chime");
        EXPECT_EQ(sound.volume, 0.5f);
        EXPECT_EQ(sound.pitch, 1.25f);
    }
}

} // namespace
