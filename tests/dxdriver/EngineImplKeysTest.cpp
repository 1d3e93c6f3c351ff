// The engine's persisted keys: the application's key, its sub keys and children, in the user's store.
#include "engine/PersistKey.h"
#include "engine/PersistSave.h"
#include "engine/Ref.h"
#include "plat/FileSystem.h"
#include "plat/KeyStore.h"
#include "tests/dxdriver/EngineImplFixture.h"
#include "tests/dxdriver/EngineRunFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/StoreDamage.h"

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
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

// A damaged store is no reason to stop: the first key opened finds a fresh store in place of the damaged one, which is
// kept aside as it was found, and holds every value that can still be read of it; the player is told once which file
// was moved, and whether anything of it could be kept.
TEST_F(EngineImplFixture, ADamagedStoreIsMovedAsideAndThePlayerIsToldOnce) {
    const testsupport::ScopedEnv headless("SDL_VIDEODRIVER", "dummy");
    const testsupport::ScopedEnv noDisplay("DISPLAY", std::nullopt);
    const testsupport::ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
    engine.getDescriptor().registryPath = "Velmaris\\Quillamoor";
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> damage;
        int started;
        const char* outcome;
    };
    const Case cases[] = {
        {"junk", [&](const std::string& path) { home.write(path.substr(home.path().size() + 1), "no key store"); }, -1,
         "; nothing in it could be read, so the game starts with new settings."},
        {"index",
         [&](const std::string& path) {
             {
                 const plat::KeyStore::OpenResult opened = plat::KeyStore::open(path);
                 ASSERT_TRUE(opened.store) << opened.error;
                 plat::KeyStore::KeyId key = plat::KeyStore::kNoKey;
                 ASSERT_EQ(opened.store->createKey(opened.store->hive(plat::KeyStore::Hive::CurrentUser),
                                                   "Software\\Velmaris\\Quillamoor", key),
                           plat::KeyStore::Status::Ok);
                 const int32_t started = 7;
                 ASSERT_EQ(
                     opened.store->setValue(key, "started", plat::KeyStore::ValueType::Int32, &started, sizeof started),
                     plat::KeyStore::Status::Ok);
             }
             const int page = testsupport::rootPage(path, "sqlite_autoindex_keys_1");
             ASSERT_GT(page, 1);
             ASSERT_TRUE(testsupport::damagePage(path, page)) << path;
         },
         7, "; the game goes on with what could still be read from it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A data home of its own: the store is opened again for it.
        const std::string folder = home / (std::string(c.name) + "/quillamoor");
        const testsupport::ScopedEnv dataHome("XDG_DATA_HOME", home / c.name);
        const std::string path = folder + "/registry.sqlite3";
        ASSERT_TRUE(plat::fs::createFolders(folder));
        c.damage(path);
        const std::string before = readFile(path);
        testing::internal::CaptureStderr();
        PersistKeyRef app(engine.openAppPersistKey());
        PersistKeyRef again(engine.openAppSubPersistKey("users"));
        const std::string told = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(app);
        EXPECT_EQ(app->getInt("started", -1), c.started);
        EXPECT_TRUE(app->setInt("started", 1));
        const std::string moved =
            "Settings: The settings file " + path + " was damaged, so it has been moved to " + path + ".damaged-";
        EXPECT_EQ(told.rfind(moved, 0), 0u) << told;
        EXPECT_NE(told.find(c.outcome), std::string::npos) << told;
        EXPECT_EQ(told.find("Settings:", 1), std::string::npos) << "told once: " << told;
        size_t aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("registry.sqlite3.damaged-", 0) == 0 && name.find("-wal") == std::string::npos &&
                name.find("-shm") == std::string::npos) {
                ++aside;
                EXPECT_EQ(readFile(entry.path().string()), before);
            }
        }
        EXPECT_EQ(aside, 1u);
    }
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
