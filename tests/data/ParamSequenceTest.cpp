// Parameter sequences read from their XML form: entries in document order, weights and their
// running totals, lower-cased values, and the spawning pool's own attributes.
#include "data/DataSet.h"
#include "data/ParamSequenceClass.h"
#include "engine/Ref.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class ParamSequenceTest : public testing::Test {
protected:
    ParamSequenceTest() { engine.setLooseFiles(true); }

    template <typename T>
    T* read(const std::string& item, const std::string& key) {
        engine.addFile("pool.xml", "<velmarisdata>" + item + "</velmarisdata>");
        error = datatest::readDataFile("pool.xml", set.get());
        return dynamic_cast<T*>(set->findItem(key));
    }

    testsupport::TestEngine engine;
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
    EXPECT_EQ(pool->name, "meadow");
    EXPECT_EQ(pool->maxAdvance, 3);
    EXPECT_FALSE(pool->autoAdvanceOnLimited);

    const auto& entries = pool->getEntries();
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
    EXPECT_EQ(random->getEntries()[0].cumulativeWeight, 2.0f);
    EXPECT_EQ(random->getEntries()[1].params->getString("cell", ""), "c");
    EXPECT_EQ(random->getEntries()[1].cumulativeWeight, 3.0f);
    EXPECT_EQ(random->getTotalWeight(), 3.0f);

    EXPECT_NE(dynamic_cast<ParamSequenceEntrySingle*>(entries[2].get()), nullptr);
    auto* const selector = dynamic_cast<ParamSequenceSelector*>(entries[3].get());
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->getItems().size(), 3u);
    EXPECT_EQ(selector->getItems()[2]->getString("n", ""), "3");
    // Empty choices are entries too.
    EXPECT_TRUE(dynamic_cast<ParamSequenceRandom*>(entries[4].get())->getEntries().empty());
    EXPECT_TRUE(dynamic_cast<ParamSequenceSelector*>(entries[5].get())->getItems().empty());
}

TEST_F(ParamSequenceTest, PathIdPoolsShareTheGrammarAndDefaults) {
    auto* const ids = read<PathIDPoolClass>("<pathidpoolclass name='Bends'><item id='012'/></pathidpoolclass>"
                                            "<cellspawningpoolclass name='plain'/>",
                                            "pathidpoolclass / bends");
    ASSERT_EQ(error, "");
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->getEntries().size(), 1u);
    auto* const plain = dynamic_cast<CellSpawningPoolClass*>(set->findItem("cellspawningpoolclass / plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->autoAdvanceOnLimited);
    EXPECT_EQ(plain->maxAdvance, 10);
}

} // namespace
