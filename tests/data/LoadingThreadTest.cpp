// The loading thread: jobs in order, the hold before "wait" jobs, the "noupdate" flag, a failing
// job, stopping (also while held), and owners that go away while their worker is held.
#include "data/ClassLoaderRegistry.h"
#include "data/DataSet.h"
#include "data/DataSetLoader.h"
#include "data/DataSetLoaderClass.h"
#include "data/IDataSetTheme.h"
#include "data/classes/BoardClassLoaders.h"
#include "engine/Exception.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEngine.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A theme whose load holds until the test opens the gate: a job that is certainly running.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
    std::vector<std::string> files;
};

Gate* gGate = nullptr;

class GateTheme final : public engine::Object, public IDataSetTheme {
public:
    void load(const std::string& file) override {
        std::unique_lock lock(gGate->lock);
        gGate->files.push_back(file);
        gGate->entered = true;
        gGate->changed.notify_all();
        gGate->changed.wait(lock, [] { return gGate->open; });
    }
    void setParentTheme(IDataSetTheme*) override {}
    void reportUsage() override {}
};

IDataSetTheme* makeGateTheme() {
    return new GateTheme();
}

using Entry = DataSetLoaderClass::LoadEntry;

class LoadingThreadTest : public testing::Test {
protected:
    LoadingThreadTest() {
        engine.setLooseFiles(true);
        for (const char* name : {"a", "b", "c"}) {
            engine.addFile(std::string(name) + ".xml",
                           std::string("<velmarisdata><cellclass name='") + name + "'/></velmarisdata>");
        }
        engine.addFile("broken.xml", "<velmarisdata><cellclass name='half'/><nonsense/></velmarisdata>");
        gGate = &gate;
    }
    ~LoadingThreadTest() override {
        openGate();
        DataSet::setThemeFactory(nullptr);
        gGate = nullptr;
    }

    engine::Ref<DataSetLoader> makeLoader(std::vector<Entry> loads) {
        loaderClass->name = "TestSet";
        loaderClass->loads = std::move(loads);
        return engine::Ref<DataSetLoader>(dynamic_cast<DataSetLoader*>(loaderClass->createInstance(nullptr)));
    }
    void waitForGate() {
        std::unique_lock lock(gate.lock);
        gate.changed.wait(lock, [this] { return gate.entered; });
    }
    void openGate() {
        const std::lock_guard guard(gate.lock);
        gate.open = true;
        gate.changed.notify_all();
    }
    static void waitUntilWaiting(DataSetLoader& loader) {
        while (!loader.isWaiting()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // How many workers have written their closing line.
    int finishedRuns() {
        int count = 0;
        for (size_t at = engine.log.find("Load finished"); at != std::string::npos;
             at = engine.log.find("Load finished", at + 1)) {
            ++count;
        }
        return count;
    }
    static bool holds(DataSet* set, const char* name) {
        return set && set->findItem(std::string("cellclass / ") + name) != nullptr;
    }

    testsupport::TestEngine engine;
    Gate gate;
    engine::Ref<DataSetLoaderClass> loaderClass{new DataSetLoaderClass()};
};

TEST_F(LoadingThreadTest, JobsRunInOrderIntoANewSetWithOneLoaderPerTag) {
    static int made = 0;
    made = 0;
    ClassLoaderRegistry::instance().registerLoader(
        [](DataSet* target) -> AbstractDataItemLoader* {
            ++made;
            return CellClassLoader::create(target);
        },
        "countedcell", "countedcellclass");
    engine.addFile("d.xml", "<velmarisdata><countedcell name='d1'/></velmarisdata>");
    engine.addFile("e.xml", "<velmarisdata><countedcell name='e1'/></velmarisdata>");
    const engine::Ref<DataSetLoader> loader =
        makeLoader({{"a.xml", "First", 0, false}, {"d.xml", "Second", 0, false}, {"e.xml", "Third", 0, false}});
    loaderClass->reportUnusedOnShutdown = true;
    EXPECT_FALSE(loader->isFinished());
    EXPECT_EQ(loader->takeDataSet(), nullptr);
    loader->start(1);
    ASSERT_TRUE(datatest::waitUntilEnded(*loader));

    EXPECT_EQ(loader->getError(), "");
    EXPECT_EQ(loader->getProgress(), 1.0f);
    EXPECT_EQ(loader->getCurrentJobName(), "Third");
    EXPECT_EQ(made, 1);
    IVelmarisDataSet* const taken = loader->takeDataSet();
    ASSERT_NE(taken, nullptr);
    DataSet* const set = taken->getDataSet();
    EXPECT_EQ(set->getName(), "TestSet");
    EXPECT_EQ(set->getReportOnDestroy(), 1);
    EXPECT_TRUE(holds(set, "a"));
    EXPECT_NE(set->findItem("cellclass / d1"), nullptr);
    EXPECT_NE(set->findItem("cellclass / e1"), nullptr);
    EXPECT_NE(engine.log.find("Starting Loading Job Second ...\n"), std::string::npos);
    EXPECT_NE(engine.log.find("Load finished"), std::string::npos);
    // The worker's handle once with its "0x", which the C library's "%p" writes itself.
    EXPECT_TRUE(std::regex_search(engine.log, std::regex("Attempting to CreateThread\ngot 0x[0-9a-f]+\n")))
        << engine.log;
    ClassLoaderRegistry::instance().registerLoader(nullptr, "countedcell", "countedcellclass");
}

TEST_F(LoadingThreadTest, AWaitJobHoldsTheWorkerUntilResumed) {
    const engine::Ref<DataSetLoader> loader = makeLoader(
        {{"a.xml", "A", 0, false}, {"b.xml", "B", DataSetLoaderClass::kWait, false}, {"c.xml", "C", 0, false}});
    loader->resume(); // before the start: nothing to release
    loader->start(0);
    waitUntilWaiting(*loader);
    EXPECT_FALSE(loader->isFinished());
    EXPECT_EQ(loader->getCurrentJobName(), "B");
    EXPECT_NEAR(loader->getProgress(), 1.0f / 3.0f, 1e-6f);

    loader->resume();
    ASSERT_TRUE(datatest::waitUntilEnded(*loader));
    EXPECT_FALSE(loader->isWaiting());
    DataSet* const set = loader->takeDataSet()->getDataSet();
    EXPECT_TRUE(holds(set, "b"));
    EXPECT_TRUE(holds(set, "c"));
}

TEST_F(LoadingThreadTest, ANoUpdateJobHoldsUpdatesOnlyWhileMoreJobsWait) {
    DataSet::setThemeFactory(&makeGateTheme);
    const engine::Ref<DataSetLoader> loader =
        makeLoader({{"look.xml", "Theme", DataSetLoaderClass::kNoUpdate, true}, {"a.xml", "A", 0, false}});
    EXPECT_TRUE(loader->allowsUpdate());
    loader->start(1);
    waitForGate();
    EXPECT_FALSE(loader->allowsUpdate());
    openGate();
    ASSERT_TRUE(datatest::waitUntilEnded(*loader));
    EXPECT_TRUE(loader->allowsUpdate());
    EXPECT_EQ(gate.files, std::vector<std::string>{"look.xml"});

    // The last job never holds updates: the queue is empty while it runs.
    gate.entered = gate.open = false;
    const engine::Ref<DataSetLoader> last =
        makeLoader({{"a.xml", "A", 0, false}, {"look.xml", "Theme", DataSetLoaderClass::kNoUpdate, true}});
    last->start(2);
    waitForGate();
    EXPECT_TRUE(last->allowsUpdate());
    openGate();
    ASSERT_TRUE(datatest::waitUntilEnded(*last));
    EXPECT_EQ(last->getError(), "");
    EXPECT_EQ(gate.files, (std::vector<std::string>{"look.xml", "look.xml"}));
}

TEST_F(LoadingThreadTest, AnErrorInTheSecondOfThreeJobsEndsTheLoad) {
    const engine::Ref<DataSetLoader> loader =
        makeLoader({{"a.xml", "A", 0, false}, {"broken.xml", "Broken", 0, false}, {"c.xml", "C", 0, false}});
    loader->start(1);
    ASSERT_TRUE(datatest::waitUntilEnded(*loader));
    const std::string error = loader->getError();
    EXPECT_EQ(error.substr(0, error.find("\nXML Location")),
              "ERROR DURING LOADING JOB!\nJOB: Broken\nERROR:\n\"nonsense\" is not a recognized top level tag!");
    EXPECT_EQ(loader->getProgress(), 1.0f);
    EXPECT_TRUE(loader->allowsUpdate());
    // A failed load never finishes, however long one waits: its error is the answer.
    EXPECT_FALSE(loader->isFinished());
    EXPECT_FALSE(loader->waitUntilFinished(0));
    // A failed set is never handed out; what it holds so far stays as it was.
    EXPECT_EQ(loader->takeDataSet(), nullptr);
    DataSet* const set = loader->getTargetDataSet();
    EXPECT_TRUE(holds(set, "a"));
    EXPECT_TRUE(holds(set, "half"));
    EXPECT_FALSE(holds(set, "c"));
    // The error is fatal to whoever stops and waits.
    EXPECT_THROW(loader->stopAndWait(), engine::Exception);
}

TEST_F(LoadingThreadTest, AStopEndsAHoldAndNoFurtherJobStarts) {
    DataSet::setThemeFactory(&makeGateTheme);
    const engine::Ref<DataSetLoader> held = makeLoader(
        {{"a.xml", "A", 0, false}, {"b.xml", "B", DataSetLoaderClass::kWait, false}, {"look.xml", "Theme", 0, true}});
    held->start(1);
    waitUntilWaiting(*held);
    held->requestStop();
    ASSERT_TRUE(datatest::waitUntilEnded(*held));
    EXPECT_FALSE(held->isWaiting());
    // The jobs that never ran were let go before the end showed: the set alone holds its theme.
    EXPECT_EQ(held->getTargetDataSet()->getTheme()->getRefCount(), 1);
    EXPECT_FALSE(holds(held->takeDataSet()->getDataSet(), "b"));
    EXPECT_TRUE(gate.files.empty());

    const engine::Ref<DataSetLoader> running = makeLoader({{"look.xml", "Theme", 0, true}, {"a.xml", "A", 0, false}});
    running->start(1);
    waitForGate();
    running->requestStop();
    openGate();
    EXPECT_TRUE(running->stopAndWait());
    EXPECT_TRUE(running->isFinished());
    EXPECT_FALSE(holds(running->takeDataSet()->getDataSet(), "a"));
}

TEST_F(LoadingThreadTest, AnOwnerThatGoesAwayStopsItsWorkerFirst) {
    engine::Ref<DataSetLoader> loader =
        makeLoader({{"b.xml", "B", DataSetLoaderClass::kWait, false}, {"c.xml", "C", 0, false}});
    loader->start(1);
    waitUntilWaiting(*loader);
    // Destroys the loader while its worker is held; the worker leaves before the loader's parts go. Its last
    // line is written on the way out, so it is in the log when the owner's end returns; the held jobs never ran.
    loader = nullptr;
    EXPECT_EQ(finishedRuns(), 1);
    EXPECT_EQ(engine.log.find("Starting Loading Job B"), std::string::npos);
    EXPECT_EQ(engine.log.find("Starting Loading Job C"), std::string::npos);

    // Destroyed while a job runs: the end waits for the job, which finishes, and for the worker to leave.
    DataSet::setThemeFactory(&makeGateTheme);
    engine::Ref<DataSetLoader> busy = makeLoader({{"look.xml", "Theme", 0, true}});
    busy->start(1);
    waitForGate();
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        openGate();
    });
    busy = nullptr;
    EXPECT_EQ(finishedRuns(), 2);
    EXPECT_NE(engine.log.find("Job Theme took"), std::string::npos);
    {
        const std::lock_guard guard(gate.lock);
        EXPECT_TRUE(gate.open);
        EXPECT_EQ(gate.files, std::vector<std::string>{"look.xml"});
    }
    opener.join();
}

TEST_F(LoadingThreadTest, EdgesOfTheLoaderLife) {
    // A class without entries finishes at once with its empty set.
    const engine::Ref<DataSetLoader> empty = makeLoader({});
    EXPECT_EQ(empty->getError(), "");
    empty->start(1);
    ASSERT_TRUE(datatest::waitUntilEnded(*empty));
    EXPECT_EQ(empty->getProgress(), 0.0f);
    IVelmarisDataSet* const set = empty->takeDataSet();
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->getDataSet()->getEntries().empty());
    // A second start is refused.
    empty->start(1);
    EXPECT_NE(engine.log.find("started twice"), std::string::npos);

    // A theme entry of a set without a theme fails with a message rather than reading nothing.
    const engine::Ref<DataSetLoader> themeless = makeLoader({{"look.xml", "Look", 0, true}});
    themeless->start(1);
    ASSERT_TRUE(datatest::waitUntilEnded(*themeless));
    EXPECT_NE(themeless->getError().find("NO THEME TO READ \"look.xml\" INTO"), std::string::npos);

    // A missing data file is an error naming it.
    const engine::Ref<DataSetLoader> missing = makeLoader({{"gone.xml", "Gone", 0, false}});
    missing->start(1);
    ASSERT_TRUE(datatest::waitUntilEnded(*missing));
    EXPECT_EQ(missing->getError(),
              "ERROR DURING LOADING JOB!\nJOB: Gone\nERROR:\nCOULD NOT OPEN DATA FILE \"gone.xml\"");
}

} // namespace
