// Tests of the single-instance lock and the notify message, across processes.
#include "plat/InstanceLock.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::ChildProcess;
using testsupport::modeOf;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

constexpr const char* kProduct = "QuillamoorTest";

class InstanceLockTest : public testing::Test {
protected:
    TempFolder m_runtime;
    ScopedEnv m_env{"XDG_RUNTIME_DIR", m_runtime.path()};
    // The lock beside the key store is the test's own too.
    TempFolder m_dataHome;
    ScopedEnv m_dataEnv{"XDG_DATA_HOME", m_dataHome.path()};

    void SetUp() override { chmod(m_runtime.path().c_str(), 0700); }
};

// True when a notify arrives within the time.
bool awaitNotify(plat::InstanceLock& lock, int timeoutMs) {
    pollfd fd{lock.notifyDescriptor(), POLLIN, 0};
    return poll(&fd, 1, timeoutMs) == 1 && lock.takeNotify();
}

// Two starts with runtime folders of their own and one data home are one instance: the second is refused, and
// with the first gone it takes both locks.
TEST_F(InstanceLockTest, AStartWithAnotherRuntimeFolderButTheSameDataHomeIsRefused) {
    plat::InstanceResult first = plat::acquireInstance(kProduct);
    ASSERT_EQ(first.state, plat::InstanceState::Acquired) << first.error;
    EXPECT_TRUE(first.error.empty()) << first.error;
    EXPECT_EQ(modeOf(m_dataHome / "quillamoor/QuillamoorTest.lock"), 0600);

    TempFolder otherRuntime;
    chmod(otherRuntime.path().c_str(), 0700);
    const ScopedEnv runtime("XDG_RUNTIME_DIR", otherRuntime.path());
    plat::InstanceResult second = plat::acquireInstance(kProduct);
    EXPECT_EQ(second.state, plat::InstanceState::HeldElsewhere) << second.error;
    EXPECT_FALSE(second.lock.isHeld());

    first = plat::InstanceResult{};
    plat::InstanceResult again = plat::acquireInstance(kProduct);
    EXPECT_EQ(again.state, plat::InstanceState::Acquired) << again.error;
}

TEST_F(InstanceLockTest, SecondStartIsRefusedAndNotifiesTheFirst) {
    ChildProcess first([](int output) {
        plat::InstanceResult result = plat::acquireInstance(kProduct);
        if (result.state != plat::InstanceState::Acquired || !result.error.empty()) {
            return 3;
        }
        if (write(output, "held\n", 5) != 5) {
            return 4;
        }
        // Ends with _exit, as after a crash: lock and socket are left to the system.
        return awaitNotify(result.lock, 120000) ? 0 : 5;
    });
    ASSERT_TRUE(first.waitForOutput("held\n"));

    plat::InstanceResult second = plat::acquireInstance(kProduct);
    EXPECT_EQ(second.state, plat::InstanceState::HeldElsewhere) << second.error;
    EXPECT_FALSE(second.lock.isHeld());
    std::string error;
    EXPECT_TRUE(plat::sendNotify(kProduct, &error)) << error;

    const ChildProcess::Result ended = first.finish();
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.exitCode, 0) << "3: not acquired, 5: no notify";
    EXPECT_EQ(modeOf(m_runtime / "QuillamoorTest.lock"), 0600);

    // The lock ended with its process; the socket it left behind is replaced, and notifies reach us now.
    plat::InstanceResult next = plat::acquireInstance(kProduct);
    ASSERT_EQ(next.state, plat::InstanceState::Acquired) << next.error;
    EXPECT_TRUE(next.error.empty()) << next.error;
    EXPECT_FALSE(next.lock.takeNotify());
    EXPECT_TRUE(plat::sendNotify(kProduct, &error)) << error;
    EXPECT_TRUE(awaitNotify(next.lock, 10000));

    // Released with the object: the socket goes, the lock can be taken again.
    next = plat::InstanceResult{};
    EXPECT_FALSE(plat::sendNotify(kProduct, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(plat::acquireInstance(kProduct).state, plat::InstanceState::Acquired);
}

TEST_F(InstanceLockTest, ProgramsTheInstanceStartsDoNotKeepTheLock) {
    // The game starts a browser through xdg-open; were the lock inherited, the next start after the game
    // ended would be refused for as long as the browser runs.
    std::optional<plat::InstanceResult> held = plat::acquireInstance(kProduct);
    ASSERT_EQ(held->state, plat::InstanceState::Acquired) << held->error;
    // The program says when it runs. posix_spawn returns as soon as the new program's memory is in place, and a
    // busy system may close the descriptors marked close-on-exec only a while later: only a program that runs has
    // closed them.
    int started[2];
    ASSERT_EQ(pipe2(started, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, started[1], STDOUT_FILENO);
    pid_t sleeper = 0;
    char shell[] = "sh";
    char command[] = "-c";
    char script[] = "echo started; exec sleep 30";
    char* argv[] = {shell, command, script, nullptr};
    ASSERT_EQ(posix_spawn(&sleeper, "/bin/sh", &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(started[1]);
    // The bound only ends a start that hangs.
    pollfd said{started[0], POLLIN, 0};
    char word[8] = {};
    const bool running = poll(&said, 1, 120000) == 1 && read(started[0], word, sizeof word) > 0;
    close(started[0]);
    EXPECT_TRUE(running);
    held.reset();

    const plat::InstanceResult next = plat::acquireInstance(kProduct);
    EXPECT_EQ(next.state, plat::InstanceState::Acquired) << next.error;
    kill(sleeper, SIGKILL);
    waitpid(sleeper, nullptr, 0);
}

TEST_F(InstanceLockTest, IgnoresMessagesThatAreNotNotify) {
    plat::InstanceResult held = plat::acquireInstance(kProduct);
    ASSERT_EQ(held.state, plat::InstanceState::Acquired) << held.error;
    const int stranger = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = m_runtime / "QuillamoorTest.notify";
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(sendto(stranger, "Notify me", 9, 0, reinterpret_cast<sockaddr*>(&address), sizeof address), 9);
    close(stranger);
    pollfd fd{held.lock.notifyDescriptor(), POLLIN, 0};
    ASSERT_EQ(poll(&fd, 1, 10000), 1);
    EXPECT_FALSE(held.lock.takeNotify());
}

TEST_F(InstanceLockTest, UsesAPrivateFolderInTmpWhenTheRuntimeFolderIsUnusable) {
    const std::string product = "QuillamoorTest" + std::to_string(getpid());
    const std::string fallback = "/tmp/" + product + "-" + std::to_string(getuid());
    // Left by an earlier run of this test that was killed, under the same process id (ids come round again): made
    // open to all at the end of the test, it would be refused from the start.
    std::filesystem::remove_all(fallback);
    chmod(m_runtime.path().c_str(), 0770);
    const std::optional<std::string> runtimes[] = {std::nullopt, std::string("relative/run"), m_runtime.path()};
    for (const std::optional<std::string>& runtime : runtimes) {
        ScopedEnv env("XDG_RUNTIME_DIR", runtime);
        plat::InstanceResult result = plat::acquireInstance(product);
        EXPECT_EQ(result.state, plat::InstanceState::Acquired) << result.error;
        EXPECT_EQ(modeOf(fallback), 0700);
        EXPECT_EQ(modeOf(fallback + "/" + product + ".lock"), 0600);
        EXPECT_EQ(modeOf(m_runtime / (product + ".lock")), -1);
    }

    // A fallback folder that others may enter is not trusted.
    chmod(fallback.c_str(), 0777);
    ScopedEnv env("XDG_RUNTIME_DIR", std::nullopt);
    const plat::InstanceResult refused = plat::acquireInstance(product);
    EXPECT_EQ(refused.state, plat::InstanceState::Failed);
    EXPECT_NE(refused.error.find(fallback), std::string::npos) << refused.error;
    EXPECT_FALSE(plat::sendNotify(product));
    std::filesystem::remove_all(fallback);
}

TEST_F(InstanceLockTest, RefusesProductNamesThatAreNotOneFileName) {
    for (const char* product : {"", "..", "../escape", "a/b"}) {
        const plat::InstanceResult result = plat::acquireInstance(product);
        EXPECT_EQ(result.state, plat::InstanceState::Failed) << product;
        EXPECT_FALSE(result.error.empty());
        EXPECT_FALSE(plat::sendNotify(product));
    }
}

} // namespace
