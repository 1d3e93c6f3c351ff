// The engine's persisted keys: the application's key, its sub keys and children, in the user's store.
#include "engine/PersistKey.h"
#include "engine/Ref.h"
#include "tests/dxdriver/EngineImplFixture.h"

#include <filesystem>

namespace dxdrivertest {
namespace {

using KeyRef = engine::Ref<engine::PersistKey>;

TEST_F(EngineImplFixture, PersistedKeysLiveBelowTheApplicationsPath) {
    engine.getDescriptor().registryPath = "Velmaris\\Quillamoor";
    KeyRef app(engine.openAppPersistKey());
    ASSERT_TRUE(app);
    EXPECT_TRUE(app->setInt("started", 1));
    KeyRef user(engine.openChildPersistKey(app.get(), "users\\Ann"));
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->setInt("level", 3));

    // Opened again by another road, the same values are there.
    KeyRef again(engine.openAppSubPersistKey("users\\Ann"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getInt("level", 0), 3);
    EXPECT_TRUE(std::filesystem::exists(home / "data/quillamoor/registry.sqlite3"));

    // A name the store refuses gives no key.
    EXPECT_FALSE(KeyRef(engine.openChildPersistKey(app.get(), "users\\\\empty")));
}

} // namespace
} // namespace dxdrivertest
