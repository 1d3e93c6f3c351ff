// The data-access chain and its look-ups: pushing and removing sets, shadowing and fall-back,
// substring searches, the fatal reports and their silencing, instances made through the registered
// factories, and the report of entries nobody used.
#include "data/DataAccess.h"

#include "data/AbstractClassInstance.h"
#include "data/DataSet.h"
#include "data/ErrorSuppressionStack.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/classes/ApplicationClasses.h"
#include "data/classes/BoardClasses.h"
#include "engine/Exception.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "tests/support/TestEngine.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

class Cell : public engine::Object, public VelmarisClassInstance<CellClass> {
public:
    Cell(CellClass* dataClass, bool ok) : VelmarisClassInstance(dataClass) { setOk(ok); }
};

class Board : public engine::Object, public VelmarisClassInstance<GameboardClass> {
public:
    explicit Board(GameboardClass* dataClass) : VelmarisClassInstance(dataClass) {}
};

class DataAccessTest : public testing::Test {
protected:
    DataAccessTest() {
        engine.setLooseFiles(true);
        engine.addFile("config/datasets.xml", "<velmarisdata/>");
        access = DataAccess::instance();
        root = access->getRootDataSet();
    }
    ~DataAccessTest() override {
        InstanceFactoryRegistry::instance().registerFactory("cellclass", nullptr);
        DataAccess::resetInstance();
    }

    static engine::Ref<DataSet> makeSet(const std::string& name, std::vector<std::string> keys) {
        engine::Ref<DataSet> set(new DataSet(name, 0));
        for (const std::string& key : keys) {
            auto* const record = new CellClass();
            record->name = key.substr(key.find(" / ") + 3);
            set->addItem(key, record);
        }
        return set;
    }

    // The text of the fatal report that action ends in, or empty.
    static std::string reportOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const engine::Exception& e) {
            return e.getMessage();
        }
        return "";
    }

    static std::string withLocation(const std::string& message) {
        return message + "\nERROR LOCATION:   source/data/DataAccess.cpp(";
    }

    testsupport::TestEngine engine;
    DataAccess* access = nullptr;
    DataSet* root = nullptr;
};

TEST_F(DataAccessTest, TheChainShadowsFallsBackAndUnlinks) {
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "__root");
    const engine::Ref<DataSet> base = makeSet("base", {"cellclass / level1", "cellclass / shared"});
    const engine::Ref<DataSet> top = makeSet("top", {"cellclass / level2", "cellclass / shared", "pathclass / x"});
    EXPECT_TRUE(access->pushDataSet(base.get(), "base"));
    EXPECT_TRUE(access->pushDataSet(top.get(), "top"));
    // Pushing a set that is on the chain already would make the chain a loop.
    EXPECT_FALSE(access->pushDataSet(base.get(), "again"));
    EXPECT_EQ(top->getParent(), base.get());

    EXPECT_EQ(access->getItem(nullptr, "cellclass / shared"), top->getEntries()[1].second.get());
    EXPECT_NE(access->getItem(nullptr, "cellclass / level1"), nullptr);
    std::vector<engine::Ref<IBaseDataItem>> found;
    EXPECT_EQ(access->findItems(found, "level", ""), 2);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].get(), top->getEntries()[0].second.get());
    found.clear();
    EXPECT_EQ(access->findItems(found, "CellClass", "SHARED"), 2);

    // From the middle: the set above links to the removed set's parent, which it keeps.
    access->removeDataSetByName("base");
    EXPECT_EQ(top->getParent(), root);
    EXPECT_EQ(base->getExplicitParent(), root);
    // The current set: its parent becomes current and its link is cut.
    access->removeDataSet(top.get());
    EXPECT_EQ(access->getCurrentDataSet().get(), root);
    EXPECT_EQ(top->getExplicitParent(), nullptr);

    // Nothing for none or an unknown name; the root was pushed without a name.
    EXPECT_FALSE(access->pushDataSet(nullptr, "none"));
    access->removeDataSet(nullptr);
    access->removeDataSetByName("__root");
    EXPECT_EQ(access->getCurrentDataSet().get(), root);
    // A set outside the chain whose link was cut falls back on the current set.
    const engine::Ref<DataSet> loose = makeSet("loose", {});
    EXPECT_EQ(loose->getParent(), root);
    // The root alone: removing it leaves no chain.
    access->removeDataSet(root);
    EXPECT_EQ(access->getCurrentDataSet().get(), nullptr);
    EXPECT_EQ(access->getRootDataSet(), nullptr);
}

TEST_F(DataAccessTest, RemovingTheRootUnderOtherSetsMakesTheSetAboveItTheRoot) {
    const engine::Ref<DataSet> oldRoot(root);
    const engine::Ref<DataSet> base = makeSet("base", {"cellclass / level1"});
    const engine::Ref<DataSet> top = makeSet("top", {"cellclass / level2"});
    ASSERT_TRUE(access->pushDataSet(base.get(), "base"));
    ASSERT_TRUE(access->pushDataSet(top.get(), "top"));
    access->removeDataSet(oldRoot.get());
    EXPECT_EQ(access->getRootDataSet(), base.get());
    EXPECT_EQ(base->getParent(), nullptr);
    EXPECT_EQ(access->getCurrentDataSet().get(), top.get());
    // A miss climbs to the new root and ends there instead of falling back on the chain again.
    const ErrorSuppressionScope silence;
    EXPECT_EQ(access->getItem(nullptr, "cellclass / missing"), nullptr);
    EXPECT_NE(access->getItem(nullptr, "cellclass / level1"), nullptr);
    // The new root goes the same way; the top set is then the whole chain.
    access->removeDataSetByName("base");
    EXPECT_EQ(access->getRootDataSet(), top.get());
    EXPECT_EQ(access->getItem(nullptr, "cellclass / level1"), nullptr);
}

TEST_F(DataAccessTest, MissesAreFatalUnlessTheThreadSilencesThem) {
    EXPECT_EQ(reportOf([this] {
                  access->getItem(nullptr, " Missing Thing ");
              }).rfind(withLocation("COULD NOT LOAD REQUESTED ITEM \" Missing Thing \"\n"), 0),
              0u);
    EXPECT_EQ(engine.boxes.size(), 1u);
    {
        const ErrorSuppressionScope silence;
        EXPECT_EQ(access->getItem(nullptr, "missing"), nullptr);
        EXPECT_EQ(getDataClass<CellClass>("missing"), nullptr);
        // Silence on this thread does not reach another.
        std::string other;
        std::thread([&] { other = reportOf([this] { access->getItem(nullptr, "missing"); }); }).join();
        EXPECT_NE(other.find("COULD NOT LOAD REQUESTED ITEM"), std::string::npos);
    }
    EXPECT_EQ(engine.boxes.size(), 2u);
    EXPECT_FALSE(ErrorSuppressionStack::isSuppressing());
    EXPECT_NE(reportOf([this] { access->getTheme(); }).find("COULD NOT LOAD REQUESTED ITEM \"THEME\""),
              std::string::npos);
}

TEST_F(DataAccessTest, GameStringsAndItemsOfTheWrongKind) {
    const engine::Ref<DataSet> set(new DataSet("strings", 0));
    auto* const title = new GameStringClass();
    set->addItem("gamestringclass / title", title);
    set->addItem("gameboardclass / plain", new GameboardClass());
    access->pushDataSet(set.get(), "");

    EXPECT_EQ(access->getGameString("Title"), title);
    EXPECT_EQ(access->getItem(nullptr, "  GameStringClass / TITLE "), title);
    EXPECT_EQ(reportOf([this] {
                  access->createInstance(nullptr, "gamestringclass / title", nullptr);
              }).rfind(withLocation("COULD NOT CONVERT DATA ITEM TO DATA CLASS \"gamestringclass / title\"\n"), 0),
              0u);
    EXPECT_EQ(reportOf([] { getDataClass<CellClass>("x"); }).find("COULD NOT LOAD REQUESTED ITEM"), 0u);
    {
        // A missing game string is reported as missing, silenced here.
        const ErrorSuppressionScope silence;
        EXPECT_EQ(access->getGameString("nothing"), nullptr);
    }
    set->addItem("cellclass / plain", title);
    EXPECT_EQ(reportOf([] { getDataClass<CellClass>("plain"); }),
              reportOf([] { DataAccess::reportNotADataClass("cellclass / plain"); }));
}

TEST_F(DataAccessTest, InstancesComeFromTheRegisteredFactories) {
    const engine::Ref<DataSet> set = makeSet("cells", {"cellclass / good", "cellclass / broken"});
    set->addItem("gameboardclass / plain", new GameboardClass());
    access->pushDataSet(set.get(), "");

    // Without a factory the report says so plainly.
    EXPECT_EQ(reportOf([] {
                  instantiate<Cell, CellClass>("good", nullptr);
              }).rfind("NO INSTANCE FACTORY IS REGISTERED FOR THE DATA CLASS \"cellclass\" (item \"good\")", 0),
              0u);

    InstanceFactoryRegistry::instance().registerFactory(
        "cellclass", [](IBaseDataClass& dataClass, engine::PersistKey*) -> AbstractClassInstance* {
            auto& cell = dynamic_cast<CellClass&>(dataClass);
            return new Cell(&cell, &cell != DataAccess::instance()->getItem(nullptr, "cellclass / broken"));
        });
    const engine::Ref<Cell> made(instantiate<Cell, CellClass>("Good", nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getDataClass(), access->getItem(nullptr, "cellclass / good"));
    // An instance of another type is reported (and not leaked).
    EXPECT_EQ(
        reportOf([] {
            instantiate<Board, CellClass>("good", nullptr);
        }).rfind(withLocation("COULD NOT CONVERT BASE INSTANCE TO DERIVED INSTANCE (class:\"cellclass / good\")\n"), 0),
        0u);
    // One whose construction failed is reported; silenced, it is returned for the caller to judge.
    EXPECT_EQ(reportOf([this] {
                  access->createInstance(nullptr, "cellclass / broken", nullptr);
              }).rfind(withLocation("COULD NOT INSTANTIATE CLASS \"cellclass / broken\"\n"), 0),
              0u);
    const ErrorSuppressionScope silence;
    const engine::Ref<AbstractClassInstance> failed(access->createInstance(nullptr, "cellclass / broken", nullptr));
    ASSERT_NE(failed, nullptr);
    EXPECT_FALSE(failed->isOk());
}

TEST_F(DataAccessTest, ASetListsTheEntriesNobodyLookedUpWhenItGoes) {
    engine::Ref<DataSet> set(new DataSet("chapter", 1));
    set->addItem("a", new CellClass());
    set->addItem("b", new CellClass());
    set->findItem("A");
    engine.log.clear();
    set = nullptr;
    EXPECT_EQ(engine.log,
              "\nFreeing DataSet: \"chapter\" -----------------\nUnused Entries:\nb\n--- \n"
              "Freed 0.00Kbytes of memory (0.00MB => 0.00MB)\nFinished Freeing DataSet-----------------\n\n");
    engine::Ref<DataSet> quiet(new DataSet("quiet", 0));
    quiet->addItem("a", new CellClass());
    quiet = nullptr;
    EXPECT_NE(engine.log.find("Finished"), std::string::npos);
    EXPECT_EQ(engine.log.find("quiet"), std::string::npos);
}

TEST_F(DataAccessTest, ANameThatDiffersOnlyInLetterCaseReplacesWithAWarning) {
    engine::Ref<DataSet> set(new DataSet("chapter", 0));
    set->addItem("cellclass / Tiles.Ember", new CellClass());
    auto* const second = new CellClass();
    set->addItem(" cellclass / Tiles.Ember ", second);
    EXPECT_EQ(set->findItem("cellclass / tiles.ember"), second);
    // The same name again is a deliberate replacement.
    EXPECT_EQ(engine.log.find("WARNING"), std::string::npos);

    auto* const third = new CellClass();
    set->addItem("cellclass / tiles.EMBER", third);
    EXPECT_EQ(set->findItem("cellclass / tiles.ember"), third);
    EXPECT_NE(engine.log.find("WARNING: TWO ITEMS WHOSE NAMES DIFFER ONLY IN LETTER CASE IN DATA SET \"chapter\": "
                              "\"cellclass / Tiles.Ember\" IS REPLACED BY \"cellclass / tiles.EMBER\"\n"),
              std::string::npos)
        << engine.log;
    EXPECT_TRUE(set->holds("CELLCLASS / TILES.EMBER"));
    EXPECT_FALSE(set->holds("cellclass / tiles.slate"));

    // A name written in lower case is the one a later spelling replaces.
    set->addItem("cellclass / tiles.slate", new CellClass());
    set->addItem("cellclass / Tiles.Slate", new CellClass());
    EXPECT_NE(engine.log.find("\"cellclass / tiles.slate\" IS REPLACED BY \"cellclass / Tiles.Slate\"\n"),
              std::string::npos)
        << engine.log;
}

TEST_F(DataAccessTest, ThousandsOfItemsAreFoundAndListedInKeyOrder) {
    engine::Ref<DataSet> set(new DataSet("chapter", 0));
    constexpr int kCount = 3000;
    std::vector<std::string> keys;
    std::vector<CellClass*> records(kCount);
    // Added out of key order: 7 steps through the numbers modulo a count prime to it.
    for (int step = 0, number = 0; step < kCount; ++step, number = (number + 7) % kCount) {
        records[number] = new CellClass();
        set->addItem("cellclass / Tile" + std::to_string(number), records[number]);
    }
    for (int number = 0; number < kCount; ++number) {
        keys.push_back("cellclass / tile" + std::to_string(number));
        ASSERT_EQ(set->findItem("CELLCLASS / TILE" + std::to_string(number)), records[number]) << number;
    }
    EXPECT_EQ(set->findItem("cellclass / tile" + std::to_string(kCount)), nullptr);
    std::sort(keys.begin(), keys.end());

    const auto listed = [&set] {
        std::vector<std::string> out;
        for (const auto& [key, item] : set->getEntries()) {
            out.push_back(key);
        }
        return out;
    };
    EXPECT_EQ(listed(), keys);

    // Listing again after a replacement and after a new key.
    auto* const replacement = new CellClass();
    set->addItem("cellclass / tile5", replacement);
    set->addItem("cellclass / tile10a", new CellClass());
    keys.insert(std::upper_bound(keys.begin(), keys.end(), "cellclass / tile10a"), "cellclass / tile10a");
    EXPECT_EQ(listed(), keys);
    EXPECT_EQ(set->findItem("cellclass / tile5"), replacement);

    std::vector<engine::Ref<IBaseDataItem>> matching;
    EXPECT_EQ(set->findItemsMatching(matching, "tile10", ""), 112);
    ASSERT_FALSE(matching.empty());
    EXPECT_EQ(matching.front().get(), records[10]);
}

TEST_F(DataAccessTest, NamesLongerThanTheSetsTextBlocksAreKeptWhole) {
    engine::Ref<DataSet> set(new DataSet("chapter", 1));
    const std::string longName = "cellclass / " + std::string(40000, 'x');
    auto* const afterIt = new CellClass();
    auto* const replacement = new CellClass();
    set->addItem(longName, new CellClass());
    set->addItem("cellclass / after", afterIt);
    // Another spelling of the long name keeps that spelling too.
    set->addItem("Cellclass / " + std::string(40000, 'X'), replacement);
    EXPECT_TRUE(set->holds(longName));
    EXPECT_EQ(set->findItem("cellclass / after"), afterIt);
    const std::vector<DataSet::Entry> entries = set->getEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.back().first, longName);
    EXPECT_EQ(entries.back().second.get(), replacement);
    engine.log.clear();
    set = nullptr;
    EXPECT_NE(engine.log.find("Unused Entries:\n" + longName + "\n---"), std::string::npos);
}

} // namespace
