// Tests of the engine's files and threads: paths found under the content root without regard to case, file
// streams, and threads that hold themselves while they run.
#include "dxdriver/FileInputStream.h"
#include "dxdriver/ThreadImpl.h"
#include "engine/InputStream.h"
#include "engine/Ref.h"
#include "engine/Runnable.h"
#include "engine/Thread.h"
#include "tests/dxdriver/EngineImplFixture.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// All state, such as engine, home, content and logText(), comes from the shared fixture.
class EngineFilesTest : public dxdrivertest::EngineImplFixture {};

// Relative paths resolve below the content root without regard to case, and backslashes also
// separate parts. Folders count as existing.
TEST_F(EngineFilesTest, FindsFilesUnderTheContentRootWithoutRegardToCase) {
    content.write("Config/Themes/Main.xml", "<theme/>");
    home.write("outside", "secret");
    for (const char* path : {"Config/Themes/Main.xml", "config\\themes\\MAIN.XML", "CONFIG/Themes", "config"}) {
        EXPECT_TRUE(engine.nativeFileExists(path)) << path;
    }
    // A path that leaves the content root through ".." fails even when its target exists, as
    // home/outside does. The empty path fails too.
    for (const char* path : {"config/missing.xml", "../outside", "config/../../outside", ""}) {
        EXPECT_FALSE(engine.nativeFileExists(path)) << path;
        EXPECT_EQ(engine.nativeOpenFile(path), nullptr) << path;
    }
    // The program's own files are named by absolute paths.
    EXPECT_TRUE(engine.nativeFileExists(home / "outside"));

    // A backslash-separated, lowercase path opens the same file. read returns the 8 bytes there,
    // less than the 16-byte buffer.
    const engine::Ref<engine::InputStream> stream(engine.nativeOpenFile("config\\themes\\main.xml"));
    ASSERT_TRUE(stream);
    char buffer[16] = {};
    EXPECT_EQ(stream->read(buffer, sizeof buffer), 8);
    EXPECT_EQ(std::string(buffer, 8), "<theme/>");
}

// Each failure logs the reason text. A path below the root is logged with its full resolved path,
// while one with ".." is logged as given.
TEST_F(EngineFilesTest, AFileThatCannotBeOpenedIsLoggedWithItsReason) {
    content.write("res/real.png", "png");
    EXPECT_EQ(engine.nativeOpenFile("res/Missing.png"), nullptr);
    EXPECT_EQ(engine.nativeOpenFile("res"), nullptr);
    EXPECT_EQ(engine.nativeOpenFile("../res/real.png"), nullptr);
    const std::string log = logText();
    EXPECT_NE(log.find("Failed to open file: \"" + content.path() + "/res/Missing.png\" (No such file or directory)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("/res\" (Is a directory)"), std::string::npos) << log;
    EXPECT_NE(log.find("Failed to open file: \"../res/real.png\""), std::string::npos) << log;
}

TEST_F(EngineFilesTest, FileStreamsSeekTellAndCloseOnce) {
    content.write("data.bin", "0123456789");
    const engine::Ref<engine::InputStream> opened(engine.nativeOpenFile("data.bin"));
    auto* stream = dynamic_cast<dxdriver::FileInputStream*>(opened.get());
    ASSERT_NE(stream, nullptr);
    char buffer[16] = {};
    // Ten bytes, so four back from the end is offset 6.
    EXPECT_TRUE(stream->seek(-4, engine::kSeekEnd));
    EXPECT_EQ(stream->tell(), 6);
    EXPECT_EQ(stream->read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "67");
    // After reading "67" the stream stands at 8. Skipping one leaves a single byte, and then read
    // returns 0 at the end.
    EXPECT_TRUE(stream->seek(1, engine::kSeekCur));
    EXPECT_EQ(stream->read(buffer, sizeof buffer), 1);
    EXPECT_EQ(stream->read(buffer, sizeof buffer), 0);
    // A negative absolute offset and an unknown origin (7) both fail and leave the position at 10.
    EXPECT_FALSE(stream->seek(-1, engine::kSeekSet));
    EXPECT_FALSE(stream->seek(0, 7));
    EXPECT_EQ(stream->tell(), 10);
    // Seeks to where the stream stands, as archive entries make before every read, and away.
    for (const auto& [offset, expected] : {std::pair{2, "23"}, {4, "45"}, {4, "45"}, {1, "12"}, {3, "34"}}) {
        // The repeated seek to 4 is made from offset 6, and the seek to 1 goes backwards. Each
        // read must start exactly at the requested offset.
        EXPECT_TRUE(stream->seek(offset, engine::kSeekSet));
        EXPECT_EQ(stream->tell(), offset);
        EXPECT_EQ(stream->read(buffer, 2), 2);
        EXPECT_EQ(std::string(buffer, 2), expected) << "from " << offset;
    }

    // Only the first close succeeds. After that, read gives 0 and tell gives -1.
    EXPECT_TRUE(stream->closeFile());
    EXPECT_FALSE(stream->closeFile());
    EXPECT_EQ(stream->read(buffer, 1), 0);
    EXPECT_EQ(stream->tell(), -1);
}

// A runnable that reports its result and its end, and when it is destroyed.
class Job : public engine::Object, public engine::Runnable {
public:
    // Shared between the test and the job's thread. Every field is read and written under mutex,
    // and changed is notified after each change.
    struct Record {
        std::mutex mutex;
        std::condition_variable changed;
        bool ran = false;
        bool onMainThread = true;
        bool destroyed = false;

        template <typename Predicate>
        bool waitFor(Predicate done) {
            std::unique_lock lock(mutex);
            // Waits at most 30 seconds and returns whether done held, so a hung thread fails the
            // test instead of blocking it.
            return changed.wait_for(lock, std::chrono::seconds(30), done);
        }
    };

    Job(Record& record, int result) : m_record(record), m_result(result) {}
    // Marks the moment the last reference to the job is gone, which the test cannot observe any
    // other way.
    ~Job() override {
        std::lock_guard lock(m_record.mutex);
        m_record.destroyed = true;
        m_record.changed.notify_all();
    }

    int run() override {
        std::lock_guard lock(m_record.mutex);
        m_record.ran = true;
        m_record.onMainThread = engine::gEngine->isMainThread();
        m_record.changed.notify_all();
        return m_result;
    }

private:
    Record& m_record;
    int m_result;
};

// start succeeds only the first time, both while the thread runs and after it ends. join returns
// the value run gave, here 7.
TEST_F(EngineFilesTest, AThreadRunsItsRunnableOnceAndGivesItsResult) {
    Job::Record record;
    const engine::Ref<engine::Thread> thread(engine.createThread(new Job(record, 7)));
    auto* impl = dynamic_cast<dxdriver::ThreadImpl*>(thread.get());
    ASSERT_NE(impl, nullptr);
    EXPECT_TRUE(engine.isMainThread());
    ASSERT_TRUE(thread->start());
    EXPECT_FALSE(thread->start());
    EXPECT_EQ(impl->join(), 7);
    EXPECT_TRUE(record.ran);
    EXPECT_FALSE(record.onMainThread);
    EXPECT_FALSE(thread->start());
    // The thread gave back its own reference when it ended.
    EXPECT_EQ(thread->getRefCount(), 1);

    // A thread with no runnable still starts and joins with result 0.
    const engine::Ref<engine::Thread> empty(engine.createThread(nullptr));
    ASSERT_TRUE(empty->start());
    EXPECT_EQ(dynamic_cast<dxdriver::ThreadImpl&>(*empty).join(), 0);
}

TEST_F(EngineFilesTest, AThreadThatOnlyItselfHoldsIsDestroyedWhenItEnds) {
    Job::Record record;
    {
        // The test's reference ends right after start. Only the thread's own reference keeps the
        // object, and with it the job, alive until run returns.
        const engine::Ref<engine::Thread> thread(engine.createThread(new Job(record, 1)));
        ASSERT_TRUE(thread->start());
    }
    // The runnable goes with the thread object, which the thread released last.
    EXPECT_TRUE(record.waitFor([&] { return record.destroyed; }));
    EXPECT_TRUE(record.ran);
}

} // namespace

namespace {

// Records the nice value its thread runs at.
class NiceProbe : public engine::Object, public engine::Runnable {
public:
    int run() override {
        // On Linux, PRIO_PROCESS with a thread id yields that one thread's nice value.
        nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        return 0;
    }
    std::atomic<int> nice{0};
};

// Only priority -1 raises the nice value, by kLowNiceSteps, capped at 19, the highest nice value.
TEST_F(EngineFilesTest, OnlyTheLowestThreadPriorityRunsNicer) {
    const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    // The engine's scale: +1 above normal and 0 normal both stay at the process's priority.
    const struct {
        int priority;
        int expectedNice;
    } cases[] = {{1, base}, {0, base}, {-1, std::min(base + dxdriver::ThreadImpl::kLowNiceSteps, 19)}};
    for (const auto& c : cases) {
        // The test keeps its own reference so nice can still be read after the thread has ended
        // and released its reference.
        const engine::Ref<NiceProbe> probe(new NiceProbe());
        const engine::Ref<engine::Thread> thread(engine.createThread(probe.get()));
        thread->setPriority(c.priority);
        ASSERT_TRUE(thread->start());
        dynamic_cast<dxdriver::ThreadImpl&>(*thread).join();
        EXPECT_EQ(probe->nice.load(), c.expectedNice) << "priority " << c.priority;
    }
    // The main thread keeps its own.
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), base);
}

} // namespace
