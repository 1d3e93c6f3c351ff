// The loading thread and the main thread that waits for it: a wait for the end returns the moment the worker
// leaves, and the worker wakes the main loop when it holds before a "wait" job and when it leaves, so that
// frames paced ten a second while loading see it at once.
#include "data/DataSetLoader.h"
#include "data/DataSetLoaderClass.h"
#include "engine/Ref.h"
#include "tests/support/TestEngine.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

class WakeCountingEngine : public testsupport::TestEngine {
public:
    // Each wake takes a while: one that came after the hold or the end was seen would not be counted yet.
    void wakeForFrame() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++wakes;
    }
    std::atomic<int> wakes{0};
};

using Entry = DataSetLoaderClass::LoadEntry;

TEST(LoaderWakeTest, TheWaitForTheEndEndsWithTheLoadAndTheMainLoopIsWokenForTheHoldAndTheEnd) {
    WakeCountingEngine engine;
    engine.setLooseFiles(true);
    engine.addFile("a.xml", "<velmarisdata><cellclass name='a'/></velmarisdata>");
    engine.addFile("b.xml", "<velmarisdata><cellclass name='b'/></velmarisdata>");
    const engine::Ref<DataSetLoaderClass> loaderClass(new DataSetLoaderClass());
    loaderClass->name = "WakeSet";
    loaderClass->loads = std::vector<Entry>{{"a.xml", "A", 0, false}, {"b.xml", "B", DataSetLoaderClass::kWait, false}};
    const engine::Ref<DataSetLoader> loader(dynamic_cast<DataSetLoader*>(loaderClass->createInstance(nullptr)));
    ASSERT_TRUE(loader);

    // Not started: nothing to wait for, at once.
    EXPECT_FALSE(loader->waitUntilFinished(0));
    loader->start(1);
    while (!loader->isWaiting()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Held before "B": not finished, and the main loop was told to look before the hold could be seen.
    EXPECT_FALSE(loader->waitUntilFinished(0));
    EXPECT_EQ(engine.wakes.load(), 1);
    loader->resume();
    // Far longer than the load takes; the wait ends when it does.
    EXPECT_TRUE(loader->waitUntilFinished(60000));
    // The wake for the end is the worker's last touch of the engine, done before anyone sees the end, so an
    // owner that goes away then, engine and all, never races it.
    EXPECT_EQ(engine.wakes.load(), 2);
    EXPECT_TRUE(loader->isFinished());
    EXPECT_EQ(loader->getError(), "");
    EXPECT_TRUE(loader->waitUntilFinished(0));
}

} // namespace
