// The user record: a new user's values, what reads back, and the tooltip switches.
#include "game/shell/UserList.h"
#include "game/shell/VelmarisUserData.h"
#include "game/shell/VelmarisUserManager.h"
#include "tests/game/shell/ShellTestEngine.h"

#include <gtest/gtest.h>

namespace {

struct UserDataTest : ::testing::Test {
    // Builds a record from the factory on the fixture's key and downcasts it; a failed cast leaves
    // the returned reference holding null, which the ASSERT_TRUE below catches.
    engine::Ref<VelmarisUserData> make() {
        const engine::Ref<AbstractClassInstance> made(factory->createInstance(key.get()));
        return engine::Ref<VelmarisUserData>(dynamic_cast<VelmarisUserData*>(made.get()));
    }

    testsupport::TempFolder storeFolder;
    // Members are built in declaration order, so the temporary folder exists before the store
    // engine opens in it, and the engine exists before the key is opened through it.
    shelltest::StoreShellEngine engine{shelltest::freshStore(storeFolder)};
    engine::Ref<engine::PersistKey> key{engine.openAppSubPersistKey("users\\Alice\\data")};
    engine::Ref<VelmarisUserDataFactory> factory{new VelmarisUserDataFactory()};
};

// An empty key gets every default written when the record is made: the -1 and "" fallbacks would
// show through if a value were only assumed on read.
TEST_F(UserDataTest, ANewUsersKeyHoldsEveryDefaultAndADigest) {
    const engine::Ref<VelmarisUserData> data = make();
    ASSERT_TRUE(data);
    EXPECT_EQ(key->getInt("showtooltips", -1), 1);
    EXPECT_EQ(key->getInt("heromodeunlocked", -1), 0);
    EXPECT_EQ(key->getString("userTime", ""), "0");
    EXPECT_EQ(key->getString("userTurns", ""), "0");
    EXPECT_EQ(key->getString("bonusthingybonuslifetime", ""), "0");
    // Asked with no buffer, the binary read reports the stored length, so the digest is expected
    // to take 16 bytes.
    EXPECT_EQ(key->getBinary("__verify", nullptr, 0), 16);
}

TEST_F(UserDataTest, StoredValuesReadBackAsTheGameUsesThem) {
    key->setString("userTurns", "12.9");
    key->setStringSet("seentooltips", {"Tip", "tip", "other"});
    const engine::Ref<VelmarisUserData> data = make();
    // Turns are stored as text and come back as an integer: "12.9" reads as 12.
    EXPECT_EQ(data->userTurns, 12);
    EXPECT_EQ(data->seenTooltips, (std::set<std::string>{"other", "tip"}));
    EXPECT_FALSE(data->shouldShowTooltip("tip"));
    EXPECT_TRUE(data->shouldShowTooltip("Tip"));

    data->showTooltips = false;
    EXPECT_FALSE(data->shouldShowTooltip("never"));
    data->showTooltips = true;
    data->resetSeenTooltips();
    EXPECT_TRUE(data->shouldShowTooltip("tip"));
    // Resetting writes the empty set to the key at once, so the read finds an empty string rather
    // than the "absent" fallback.
    EXPECT_EQ(key->getString("seentooltips", "absent"), "");

    // Play time and turns reach the key with the next persist (the application's shutdown is one).
    data->userTime = 90.5f;
    data->userTurns = 40;
    data->persist();
    // Each make() builds a new record from the key, so these reads prove the persist wrote both
    // values.
    EXPECT_EQ(make()->userTurns, 40);
    EXPECT_FLOAT_EQ(make()->userTime, 90.5f);
}

TEST_F(UserDataTest, TheCurrentNamesNeedTheManager) {
    EXPECT_EQ(getCurrentUserName(), "");
    EXPECT_EQ(getSafeUserName(), "");
}

} // namespace
