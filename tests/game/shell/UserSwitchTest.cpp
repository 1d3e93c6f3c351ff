// The user switch: the old record saved, the new user's key the user root, its record restored or made.
#include "game/shell/UserSwitch.h"

#include "data/DataAccess.h"
#include "game/shell/UserList.h"
#include "tests/game/shell/ShellTestEngine.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh key store in its own temporary folder, a "classes" data set with the user
// data factory registered and pushed onto DataAccess, and a user list loaded from that store.
struct UserSwitchTest : ::testing::Test {
    UserSwitchTest() {
        engine.setLooseFiles(true);
        engine.addFile("config/datasets.xml", "<velmarisdata/>");
        DataAccess* const access = DataAccess::instance();
        registerUserDataFactory(*classes);
        access->pushDataSet(classes.get(), "");
        // The list is reached through a global accessor, so it is reset before loading; otherwise
        // users from an earlier test would remain.
        getUserList().reset();
        getUserList().load();
    }
    ~UserSwitchTest() override {
        getUserList().reset();
        // Resetting the DataAccess instance drops the pushed "classes" set, so the next fixture's
        // instance() starts without it.
        DataAccess::resetInstance();
    }

    // The stored record of a user, through the store itself.
    bool recordExists(const std::string& user) {
        // A record counts as present only when openKey on its path under CurrentUser answers Ok.
        plat::KeyStore::KeyId key = plat::KeyStore::kNoKey;
        return engine.store->openKey(engine.store->hive(plat::KeyStore::Hive::CurrentUser),
                                     "Software\\Quillamoor\\users\\" + user + "\\velmarisuserdata:data",
                                     key) == plat::KeyStore::Status::Ok;
    }

    testsupport::TempFolder storeFolder;
    shelltest::StoreShellEngine engine{shelltest::freshStore(storeFolder)};
    engine::Ref<DataSet> classes{new DataSet("classes", 0)};
};

TEST_F(UserSwitchTest, TheOldRecordIsSavedAndTheNewOneMadeWithItsDefaults) {
    UserList& list = getUserList();
    ASSERT_TRUE(list.addUser(new UserInfo("Alice")));
    ASSERT_TRUE(list.addUser(new UserInfo("bob")));
    // Switching from nullptr has no old record to save. Alice has no record yet, so one is made
    // with defaults: showtooltips 1 and a 16-byte "__verify" value.
    engine::Ref<VelmarisUserData> alice = switchUserData(nullptr, "Alice");
    ASSERT_TRUE(alice);
    EXPECT_TRUE(recordExists("Alice"));
    EXPECT_EQ(alice->getPersistKey()->getInt("showtooltips", -1), 1);
    EXPECT_EQ(alice->getPersistKey()->getBinary("__verify", nullptr, 0), 16);
    alice->userTurns = 33;
    alice->userTime = 12.5f;

    // Leaving Alice saves her 33 turns and 12.5 time. Bob is new, so he starts at 0 turns.
    engine::Ref<VelmarisUserData> bob = switchUserData(alice.get(), "bob");
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->userTurns, 0);
    // "ALICE" reaches the record stored as "Alice", so the name is matched without regard to case.
    alice = switchUserData(bob.get(), "ALICE");
    EXPECT_EQ(alice->userTurns, 33);
    EXPECT_FLOAT_EQ(alice->userTime, 12.5f);

    // A name containing a backslash would nest keys in the store path. The switch returns null and
    // creates no key.
    EXPECT_FALSE(switchUserData(alice.get(), "a\\b"));
    EXPECT_FALSE(recordExists("a\\b"));
}

TEST_F(UserSwitchTest, ADeletedProfileIsNeverBroughtBackByItsRecord) {
    UserList& list = getUserList();
    ASSERT_TRUE(list.addUser(new UserInfo("Alice")));
    ASSERT_TRUE(list.addUser(new UserInfo("bob")));
    const engine::Ref<VelmarisUserData> bob = switchUserData(nullptr, "bob");
    ASSERT_TRUE(list.deleteUser(list.findUser("bob")));
    // The log is cleared so that the search below sees only messages from this switch.
    engine.log.clear();
    bob->userTurns = 9;
    // Saving the deleted bob's record must fail, as the logged error shows, rather than recreate
    // his key.
    const engine::Ref<VelmarisUserData> alice = switchUserData(bob.get(), list.getCurrentName());
    ASSERT_TRUE(alice);
    EXPECT_NE(engine.log.find("Failed to set registry value"), std::string::npos) << engine.log;
    EXPECT_FALSE(recordExists("bob"));
    EXPECT_TRUE(recordExists("Alice"));
    // Reloading from the store proves the deletion persisted: only Alice is left.
    list.load();
    EXPECT_EQ(list.getCount(), 1);
}

} // namespace
