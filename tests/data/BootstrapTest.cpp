// The data system starting itself from a hand-written content folder: the data-set list loads into
// the root set on a loading thread, the base set loads the way the game loads it, and items are
// found by "class / name" through the chain.
#include "data/DataAccess.h"
#include "data/DataSetLoader.h"
#include "data/DataSetLoaderClass.h"
#include "data/ParamSequenceClass.h"
#include "data/classes/ApplicationClasses.h"
#include "data/classes/BoardClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class BootstrapTest : public testing::Test {
protected:
    BootstrapTest() { engine.setLooseFiles(true); }
    ~BootstrapTest() override { DataAccess::resetInstance(); }

    testsupport::TestEngine engine;
};

TEST_F(BootstrapTest, TheBaseSetLoadsAndItsItemsAreFoundThroughTheChain) {
    datatest::addFolder(engine, QUILLAMOOR_DATA_FIXTURES "/content");
    DataAccess* const access = DataAccess::instance();
    EXPECT_EQ(DataAccess::instance(), access);
    EXPECT_EQ(engine.fileOpens, 1);

    auto* const base = getDataClass<DataSetLoaderClass>("baseset");
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(base->loads.size(), 3u);
    EXPECT_EQ(base->loads[1].file, "config/base/board.xml");
    EXPECT_EQ(base->loads[1].flags, DataSetLoaderClass::kNoUpdate);
    // A loader class built on another takes its entries first.
    auto* const chapter = getDataClass<DataSetLoaderClass>("FernChapter");
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(chapter->name, "fernchapter");
    EXPECT_TRUE(chapter->reportUnusedOnShutdown);
    ASSERT_EQ(chapter->loads.size(), 4u);
    EXPECT_EQ(chapter->loads[3].description, "Fern chapter");

    // The game's start: the loader of "baseset" on its thread, then its set pushed.
    const engine::Ref<AbstractClassInstance> made(
        access->createInstance(nullptr, "datasetloaderclass / baseset", nullptr));
    auto* const loader = dynamic_cast<DataSetLoader*>(made.get());
    ASSERT_NE(loader, nullptr);
    loader->start(1);
    ASSERT_TRUE(datatest::waitUntilEnded(*loader));
    ASSERT_EQ(loader->getError(), "");
    loader->takeDataSet()->push();

    EXPECT_EQ(access->getCurrentDataSet()->getName(), "baseset");
    EXPECT_NE(getDataClass<CellClass>("tiles.ember"), nullptr);
    EXPECT_NE(getDataClass<CellClass>("TILES.SLATE"), nullptr);
    auto* const pool = getDataClass<CellSpawningPoolClass>("tiles.drizzle");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->maxAdvance, 4);
    EXPECT_EQ(pool->getEntries().size(), 2u);
    EXPECT_NE(getDataClass<GameboardClass>("square"), nullptr);
    EXPECT_NE(access->getGameString("menu.title"), nullptr);
    EXPECT_NE(getDataClass<VelmarisSoundClass>("rumble"), nullptr);
    // The root set's items stay reachable below the pushed set.
    EXPECT_EQ(getDataClass<DataSetLoaderClass>("fernchapter"), chapter);
}

// The report names the source line it was raised at, which moves whenever that file changes.
std::string withoutSourceLine(std::string report) {
    const size_t location = report.find("ERROR LOCATION:");
    const size_t open = report.find('(', location);
    const size_t close = report.find(')', open);
    if (location != std::string::npos && open != std::string::npos && close != std::string::npos) {
        report.replace(open + 1, close - open - 1, "N");
    }
    return report;
}

TEST_F(BootstrapTest, AnErrorInTheListIsFatalWithTheLoadersText) {
    datatest::addFolder(engine, QUILLAMOOR_DATA_FIXTURES "/broken");
    const std::string expected = "ERROR DURING LOADING JOB!\nJOB: Base Datasets\nERROR:\n"
                                 "COULD NOT LOAD REQUESTED ITEM \"datasetloaderclass / nosuchset\"\n\n"
                                 "ERROR LOCATION:   source/data/DataAccess.cpp(N)\n"
                                 "XML Location: near line 7, column 57\nXML File: config/datasets.xml";
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string error;
        try {
            DataAccess::instance();
        } catch (const engine::Exception& e) {
            error = e.getMessage();
        }
        EXPECT_EQ(withoutSourceLine(error), expected);
        // Never an instance without its root set; the next call tries again.
        EXPECT_EQ(DataAccess::peekInstance(), nullptr);
    }
    EXPECT_EQ(engine.boxes.size(), 2u);
    EXPECT_EQ(withoutSourceLine(engine.boxes[0]), "FATAL ERROR!: " + expected);
}

} // namespace
