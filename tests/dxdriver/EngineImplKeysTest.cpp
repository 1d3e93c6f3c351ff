// The engine's persisted keys: the application's key, its sub keys and children, in the user's store.
#include "engine/PersistKey.h"
#include "engine/PersistSave.h"
#include "engine/Ref.h"
#include "tests/dxdriver/EngineImplFixture.h"
#include "tests/dxdriver/EngineRunFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedEnv.h"

#include <csignal>
#include <filesystem>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace dxdrivertest {
namespace {

using PersistKeyRef = engine::Ref<engine::PersistKey>;

TEST_F(EngineImplFixture, PersistedKeysLiveBelowTheApplicationsPath) {
    engine.getDescriptor().registryPath = "Velmaris\\Quillamoor";
    PersistKeyRef app(engine.openAppPersistKey());
    ASSERT_TRUE(app);
    EXPECT_TRUE(app->setInt("started", 1));
    PersistKeyRef user(engine.openChildPersistKey(app.get(), "users\\Ann"));
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->setInt("level", 3));

    // Opened again by another road, the same values are there.
    PersistKeyRef again(engine.openAppSubPersistKey("users\\Ann"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getInt("level", 0), 3);
    EXPECT_TRUE(std::filesystem::exists(home / "data/quillamoor/registry.sqlite3"));

    // A name the store refuses gives no key.
    EXPECT_FALSE(PersistKeyRef(engine.openChildPersistKey(app.get(), "users\\\\empty")));
}

// A damaged store is no reason to stop: the first key opened finds a fresh store in place of the damaged one,
// which is kept aside, and the player is told once which file was moved.
TEST_F(EngineImplFixture, ADamagedStoreIsMovedAsideAndThePlayerIsToldOnce) {
    const testsupport::ScopedEnv headless("SDL_VIDEODRIVER", "dummy");
    const testsupport::ScopedEnv noDisplay("DISPLAY", std::nullopt);
    const testsupport::ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
    home.write("data/quillamoor/registry.sqlite3", "this is no key store");
    engine.getDescriptor().registryPath = "Velmaris\\Quillamoor";
    testing::internal::CaptureStderr();
    PersistKeyRef app(engine.openAppPersistKey());
    PersistKeyRef again(engine.openAppSubPersistKey("users"));
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(app);
    EXPECT_TRUE(app->setInt("started", 1));
    const std::string path = home / "data/quillamoor/registry.sqlite3";
    EXPECT_EQ(told.rfind("Settings: The settings file " + path + " was damaged, so it has been moved to " + path +
                             ".damaged-",
                         0),
              0u)
        << told;
    EXPECT_EQ(told.find("Settings:", 1), std::string::npos) << "told once: " << told;
    size_t aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home / "data/quillamoor")) {
        if (entry.path().filename().string().rfind("registry.sqlite3.damaged-", 0) == 0) {
            ++aside;
            EXPECT_EQ(readFile(entry.path().string()), "this is no key store");
        }
    }
    EXPECT_EQ(aside, 1u);
}

// Files of the process grow no further, as on a full disk, or again. Only for a child process.
void setDiskFull(bool full) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = full ? 3 : limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
}

// The disk fills while the game runs: the saves that follow fail, the player is told once in the game, and each
// later save point tries again; what was saved before stays, and the first save that is stored again is kept.
TEST_F(RunFixture, ASaveThatFailsIsToldOnceAndTriedAgainAtTheNextSave) {
    app->onDescribe = [](engine::AppDescriptor& descriptor) { descriptor.registryPath = "Velmaris\\Quillamoor"; };
    testsupport::ChildProcess child([&](int output) {
        PersistKeyRef key;
        std::string seen;
        onFrame = [&](const engine::UpdateContext& context) {
            const int frame = static_cast<int>(context.frameNumber);
            if (frame == 0) {
                key = engine.openAppPersistKey();
            }
            // Frames 2 and 3 save on a full disk; frame 5 saves with room again.
            setDiskFull(frame >= 2 && frame <= 3);
            if (frame == 4) {
                // What the failed saves found stored is still there.
                seen += std::to_string(key->getInt("progress", -1));
            }
            engine::PersistSave save(key.get());
            key->setInt("progress", frame);
            key->updateVerifyDigest();
            seen += save.commit() ? "s" : "f";
            if (frame == 5) {
                for (const plat::FakeWindow::Message& message : window->messages()) {
                    seen += "\n" + message.caption + ": " + message.text;
                }
                engine.quit(0);
            }
        };
        const int status = run();
        (void)!write(output, seen.data(), seen.size());
        return status;
    });
    const testsupport::ChildProcess::Result result = child.finish();
    ASSERT_TRUE(result.exited) << result.errors;
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const std::string path = home / "data/quillamoor/registry.sqlite3";
    EXPECT_EQ(result.output.substr(0, result.output.find('\n')), "ssff1ss");
    EXPECT_EQ(result.output.find("\nProgress not saved: Your progress cannot be saved in " + path), 7u)
        << result.output;
    EXPECT_EQ(result.output.find("\nProgress not saved", 8), std::string::npos) << "told once: " << result.output;

    engine.getDescriptor().registryPath = "Velmaris\\Quillamoor";
    PersistKeyRef again(engine.openAppPersistKey());
    EXPECT_EQ(again->getInt("progress", -1), 5);
}

// Damage that turns up while the game runs (here the values' index made to point into the keys) is told at the end
// of the frame that found it, once, naming the file moved aside; the game reads on from what could still be read.
TEST_F(RunFixture, DamageFoundWhileRunningIsToldOnceAndTheGameGoesOn) {
    app->onDescribe = [](engine::AppDescriptor& descriptor) { descriptor.registryPath = "Velmaris\\Quillamoor"; };
    const std::string path = home / "data/quillamoor/registry.sqlite3";
    PersistKeyRef key;
    std::string seen;
    std::vector<std::string> notices;
    onFrame = [&](const engine::UpdateContext& context) {
        switch (context.frameNumber) {
        case 0: {
            key = engine.openAppPersistKey();
            key->setInt("progress", 3);
            sqlite3* db = nullptr;
            sqlite3_open(path.c_str(), &db);
            EXPECT_EQ(sqlite3_exec(db,
                                   "PRAGMA writable_schema=ON;"
                                   "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE "
                                   "name = 'keys') WHERE name = 'sqlite_autoindex_vals_1';"
                                   "PRAGMA schema_version=100;",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK)
                << sqlite3_errmsg(db);
            sqlite3_close(db);
            break;
        }
        case 1:
        case 2:
            seen += std::to_string(key->getInt("progress", -1));
            break;
        default:
            for (const plat::FakeWindow::Message& message : window->messages()) {
                notices.push_back(message.caption + ": " + message.text.substr(0, message.text.find(';')));
            }
            engine.quit(0);
        }
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(seen, "33");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].rfind("Settings: The settings file " + path + " was damaged, so it has been moved to " + path +
                                   ".damaged-",
                               0),
              0u)
        << notices[0];
}

} // namespace
} // namespace dxdrivertest
