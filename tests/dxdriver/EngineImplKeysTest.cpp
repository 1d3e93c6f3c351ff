// The engine's persisted keys: the application's key, its sub keys and children, in the user's store.
#include "engine/PersistKey.h"
#include "engine/Ref.h"
#include "tests/dxdriver/EngineImplFixture.h"
#include "tests/support/ScopedEnv.h"

#include <filesystem>
#include <optional>
#include <string>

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

} // namespace
} // namespace dxdrivertest
