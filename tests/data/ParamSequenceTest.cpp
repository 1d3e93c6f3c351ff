// Parameter sequences read from their XML form (entries in document order, weights and their
// running totals, lower-cased values, the spawning pool's own attributes) and drawn from with a
// seeded generator: weighted picks at their boundaries, selectors stepped per instance, the cursor.
#include "data/DataSet.h"
#include "data/ParamSequenceClass.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

// Each test gets a fresh engine and data set; loose files are switched on in the constructor,
// before any test reads.
class ParamSequenceTest : public testing::Test {
protected:
    ParamSequenceTest() { engine.setLooseFiles(true); }

    // Wraps the items in a velmarisdata root, writes them as pool.xml, keeps the read's error text
    // in `error` (empty on success) and returns the item under `key` cast to T, which is null when
    // the key is missing or names another type.
    template <typename T>
    T* read(const std::string& item, const std::string& key) {
        engine.addFile("pool.xml", "<velmarisdata>" + item + "</velmarisdata>");
        error = datatest::readDataFile("pool.xml", set.get());
        return dynamic_cast<T*>(set->findItem(key));
    }

    testsupport::TestEngine engine;
    // The set is made once per fixture, so a second read in one test adds to the items of the
    // first.
    engine::Ref<DataSet> set{new DataSet("test", 0)};
    std::string error;
};

TEST_F(ParamSequenceTest, EntriesKeepDocumentOrderWithTheirWeights) {
    auto* const pool = read<CellSpawningPoolClass>(
        "<cellspawningpoolclass name='Meadow' maxadvance='3' autoadvanceonlimited='false'>"
        "<item cell='Red'/>"
        "<random><item cell='a' weight='2'/><item cell='b' weight='0'/><item cell='c' weight='1'/>"
        "<item cell='d' weight='heavy'/><item cell='e' weight='-1'/></random>"
        "<item cell='b'/>"
        "<selector><item n='1'/><item n='2'/><item n='3'/></selector>"
        "<random/><selector/>"
        "</cellspawningpoolclass>",
        "cellspawningpoolclass / meadow");
    ASSERT_EQ(error, "");
    ASSERT_NE(pool, nullptr);
    // The key and the name are lower-cased from 'Meadow'.
    EXPECT_EQ(pool->name, "meadow");
    EXPECT_EQ(pool->maxAdvance, 3);
    EXPECT_FALSE(pool->autoAdvanceOnLimited);

    const auto& entries = pool->getEntries();
    // Six entries in document order: single Red, the random, single b, the selector, the empty
    // random and the empty selector.
    ASSERT_EQ(entries.size(), 6u);
    auto* const first = dynamic_cast<ParamSequenceEntrySingle*>(entries[0].get());
    ASSERT_NE(first, nullptr);
    // Values are lower-cased; names were already.
    EXPECT_EQ(first->getParams().getString("cell", ""), "red");

    auto* const random = dynamic_cast<ParamSequenceRandom*>(entries[1].get());
    ASSERT_NE(random, nullptr);
    // Weights that are 0, negative or not numbers leave their items out.
    ASSERT_EQ(random->getEntries().size(), 2u);
    EXPECT_EQ(random->getEntries()[0].params->getString("cell", ""), "a");
    // The cumulative weights are running totals of the kept items: a gives 2, then c adds 1 for 3.
    EXPECT_EQ(random->getEntries()[0].cumulativeWeight, 2.0f);
    EXPECT_EQ(random->getEntries()[1].params->getString("cell", ""), "c");
    EXPECT_EQ(random->getEntries()[1].cumulativeWeight, 3.0f);
    EXPECT_EQ(random->getTotalWeight(), 3.0f);

    EXPECT_NE(dynamic_cast<ParamSequenceEntrySingle*>(entries[2].get()), nullptr);
    auto* const selector = dynamic_cast<ParamSequenceSelector*>(entries[3].get());
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->getItems().size(), 3u);
    // Selector items keep their document order.
    EXPECT_EQ(selector->getItems()[2]->getString("n", ""), "3");
    // Empty choices are entries too.
    EXPECT_TRUE(dynamic_cast<ParamSequenceRandom*>(entries[4].get())->getEntries().empty());
    EXPECT_TRUE(dynamic_cast<ParamSequenceSelector*>(entries[5].get())->getItems().empty());
}

// 'plain' gives no attributes, so it shows the defaults: autoAdvanceOnLimited true and maxAdvance
// 10, where Meadow set 3 and false.
TEST_F(ParamSequenceTest, PathIdPoolsShareTheGrammarAndDefaults) {
    auto* const ids = read<PathIDPoolClass>("<pathidpoolclass name='Bends'><item id='012'/></pathidpoolclass>"
                                            "<cellspawningpoolclass name='plain'/>",
                                            "pathidpoolclass / bends");
    ASSERT_EQ(error, "");
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->getEntries().size(), 1u);
    EXPECT_EQ(ids->name, "bends");
    auto* const plain = dynamic_cast<CellSpawningPoolClass*>(set->findItem("cellspawningpoolclass / plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->autoAdvanceOnLimited);
    EXPECT_EQ(plain->maxAdvance, 10);
}

// A runtime pool as the board's spawning pools are built.
class TestPool : public ParamSequenceInstance<CellSpawningPoolClass> {
public:
    // The instance holds the class it was made from, and its own cursor and selector state.
    explicit TestPool(CellSpawningPoolClass* pool) : ParamSequenceInstance(pool) {}
};

// Draws `count` times and joins the drawn value of `key`, each followed by a space. A draw that
// yields nothing gives "-", and a missing key gives "?".
std::string drawn(ParamSequenceInstanceBase& pool, const char* key, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        const engine::Params* const params = pool.draw();
        out += (params ? params->getString(key, "?") : "-") + std::string(" ");
    }
    return out;
}

// Returns a new Params with n set to `name`. The tests hand each one to addWeighted or addItem.
engine::Params* named(const char* name) {
    auto* const params = new engine::Params();
    params->set("n", name);
    return params;
}

TEST(ParamSequenceDrawTest, WeightedPicksTakeTheFirstTotalNotBelowTheDrawnValue) {
    ParamSequenceRandom random;
    // With no entries, both pick and pickAt give null, whatever number pickAt is given.
    EXPECT_EQ(random.pick(), nullptr);
    EXPECT_EQ(random.pickAt(100), nullptr);
    random.addWeighted(named("one"), 1.0f);
    random.addWeighted(named("three"), 3.0f);
    // r = rand * 32769 / 2^30 * 4: 8191 gives just under 1, 8192 just over; 32767 stays in the total.
    const struct {
        int rand;
        const char* expected;
    } cases[] = {{0, "one"}, {8191, "one"}, {8192, "three"}, {32767, "three"}};
    for (const auto& c : cases) {
        EXPECT_EQ(random.pickAt(c.rand)->getString("n", ""), c.expected) << c.rand;
    }

    // Thirds: 1, 1, 1 split the draws at a third and two thirds of the range.
    ParamSequenceRandom thirds;
    for (const char* name : {"a", "b", "c"}) {
        thirds.addWeighted(named(name), 1.0f);
    }
    const struct {
        int rand;
        const char* expected;
    } thirdCases[] = {{10922, "a"}, {10923, "b"}, {21844, "b"}, {21845, "c"}, {32767, "c"}};
    for (const auto& c : thirdCases) {
        EXPECT_EQ(thirds.pickAt(c.rand)->getString("n", ""), c.expected) << c.rand;
    }

    // pick draws one number of the calling thread's stream.
    engine::srand(5);
    // Same seed as srand(5), so its numbers replay the thread's stream one for one. Each pick
    // matching pickAt of the next replayed number shows that a pick uses exactly one number.
    engine::RandomStream replay(5);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(random.pick(), random.pickAt(replay.next()));
    }
}

TEST(ParamSequenceDrawTest, UnusableWeightsAreDroppedAndASingleEntryDrawsNoNumber) {
    ParamSequenceRandom random;
    for (const float weight :
         {0.0f, -2.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        // Zero, negative, infinite and NaN weights are refused with false; nothing is added and
        // the total stays 0.
        EXPECT_FALSE(random.addWeighted(named("bad"), weight));
    }
    EXPECT_TRUE(random.getEntries().empty());
    EXPECT_EQ(random.getTotalWeight(), 0.0f);
    EXPECT_TRUE(random.addWeighted(named("only"), 0.25f));

    engine::srand(9);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(random.pick()->getString("n", ""), "only");
    }
    // Three picks from one entry leave the stream untouched: the next rand is still the first
    // number of seed 9.
    EXPECT_EQ(engine::rand(), engine::RandomStream(9).next());
}

TEST_F(ParamSequenceTest, SelectorsStepPerInstanceAndTheCursorWraps) {
    auto* const pool = read<CellSpawningPoolClass>("<cellspawningpoolclass name='p'>"
                                                   "<item n='first'/>"
                                                   "<selector><item n='A'/><item n='B'/><item n='C'/></selector>"
                                                   "<random><item n='zero' weight='0'/></random>"
                                                   "<item n='Last'/>"
                                                   "</cellspawningpoolclass>",
                                                   "cellspawningpoolclass / p");
    ASSERT_EQ(error, "");
    ASSERT_NE(pool, nullptr);
    const engine::Ref<TestPool> one(new TestPool(pool));
    EXPECT_EQ(one->getDataClass(), pool);
    // The selector hands out b, c, a, b; the all-zero random entry yields nothing.
    EXPECT_EQ(drawn(*one, "n", 12), "first b - last first c - last first a - last ");
    // A second instance keeps its own selector index and cursor.
    const engine::Ref<TestPool> two(new TestPool(pool));
    EXPECT_EQ(drawn(*two, "n", 2), "first b ");
    // After its 12 draws the cursor of `one` is back at the start, and its selector gives its
    // fourth value, b.
    EXPECT_EQ(drawn(*one, "n", 2), "first b ");

    // Read into the same set as 'p', under another key.
    auto* const selectorOnly =
        read<CellSpawningPoolClass>("<cellspawningpoolclass name='s'><selector><item n='A'/><item n='B'/><item "
                                    "n='C'/></selector></cellspawningpoolclass>",
                                    "cellspawningpoolclass / s");
    // A plain base instance made on the stack, not through Ref; a pool holding only the selector
    // draws from it alone.
    ParamSequenceInstanceBase three(selectorOnly);
    EXPECT_EQ(drawn(three, "n", 4), "b c a b ");

    engine::Ref<CellSpawningPoolClass> empty(new CellSpawningPoolClass());
    ParamSequenceInstanceBase none(empty.get());
    // A class with no entries draws null.
    EXPECT_EQ(none.draw(), nullptr);
    ParamSequenceSelector selector;
    // No items gives null.
    EXPECT_EQ(selector.next(&none), nullptr);
    selector.addItem(named("x"));
    // Null is also what a null instance gets, even with an item.
    EXPECT_EQ(selector.next(nullptr), nullptr);
    EXPECT_EQ(selector.next(&none)->getString("n", ""), "x");
    // With one item, each step wraps back to it.
    EXPECT_EQ(selector.next(&none)->getString("n", ""), "x");
}

} // namespace
