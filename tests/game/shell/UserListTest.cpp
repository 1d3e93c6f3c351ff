// The user list on the key store: order, one profile per folded name, loading what is stored, deleting, and
// the picture folders that go with the profiles.
#include "game/shell/UserList.h"

#include "dxdriver/RegistryKey.h"
#include "game/shell/UserPictures.h"
#include "game/shell/VelmarisUserData.h"
#include "tests/game/shell/ShellTestEngine.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using shelltest::freshStore;

// Collects the names by index, in the list's own order.
std::vector<std::string> names(const UserList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.getCount(); ++i) {
        out.push_back(list.getUser(i)->name);
    }
    return out;
}

engine::Ref<engine::PersistKey> usersKey(engine::Engine& engine) {
    return engine::Ref<engine::PersistKey>(engine.openAppSubPersistKey("users"));
}

// The list is one shared object from getUserList(), so it is reset and loaded from this test's
// fresh store on construction and reset again on destruction, keeping profiles from leaking
// between tests.
struct UserListTest : ::testing::Test {
    UserListTest() {
        list.reset();
        list.load();
    }
    ~UserListTest() override { list.reset(); }

    testsupport::TempFolder storeFolder;
    shelltest::StoreShellEngine engine{freshStore(storeFolder)};
    UserList& list = getUserList();
};

// Three additions give three change signals; the list keeps a case-ignoring order while the last
// one added becomes current.
TEST_F(UserListTest, NamesAreSortedAndOneFoldMakesOneProfile) {
    int changes = 0;
    struct Counter : sigslot::HasSlots {
        int* count;
        void onChange() { ++*count; }
    } counter;
    counter.count = &changes;
    list.connect(&counter, &Counter::onChange);

    EXPECT_TRUE(list.addUser(new UserInfo("bob")));
    EXPECT_TRUE(list.addUser(new UserInfo("Alice")));
    EXPECT_TRUE(list.addUser(new UserInfo("carol")));
    EXPECT_EQ(names(list), (std::vector<std::string>{"Alice", "bob", "carol"}));
    EXPECT_EQ(list.getCurrentName(), "carol");
    EXPECT_EQ(changes, 3);

    usersKey(engine);
    const engine::Ref<engine::PersistKey> alice(engine.openAppSubPersistKey("users\\Alice"));
    alice->setString("story", "kept");
    // A name that differs only in case is refused, and the existing profile's stored value
    // survives the attempt.
    EXPECT_FALSE(list.addUser(new UserInfo("ALICE")));
    // The two escaped spellings fold to one profile: the second is refused and a third spelling
    // finds the same index.
    EXPECT_TRUE(list.addUser(new UserInfo("\xc9mile")));
    EXPECT_FALSE(list.addUser(new UserInfo("\xe9mile")));
    EXPECT_EQ(list.findUser("\xe9MILE"), list.findUser("\xc9mile"));
    EXPECT_EQ(alice->getString("story", ""), "kept");
    EXPECT_EQ(list.getCount(), 4);

    // Separators, control bytes, blank and empty names are each refused, leaving the count at 4.
    for (const char* bad : {"a\\b", "/", "x\x02", "   ", ""}) {
        EXPECT_FALSE(list.addUser(new UserInfo(bad))) << bad;
    }
    EXPECT_EQ(list.getCount(), 4);
}

// "Players" shows an accented name among its letter's names, as added and as loaded again.
TEST_F(UserListTest, AccentedNamesStandAmongTheirBaseLetters) {
    for (const char* name : {"Zoe", "\xc9mile", "Eve", "adam"}) {
        EXPECT_TRUE(list.addUser(new UserInfo(name))) << name;
    }
    const std::vector<std::string> expected = {"adam", "\xc9mile", "Eve", "Zoe"};
    // The accented name stands among the E names, and a fresh load gives the same order, so
    // loading sorts as adding does.
    EXPECT_EQ(names(list), expected);
    ASSERT_TRUE(list.load());
    EXPECT_EQ(names(list), expected);
}

TEST_F(UserListTest, LoadSkipsBadKeyNamesAndFollowsActiveUser) {
    const engine::Ref<engine::PersistKey> users = usersKey(engine);
    // Profiles are written straight into the store; the padded and control-byte names are skipped
    // on load, the padded one with a log line.
    for (const char* name : {"bob", "Alice", "carol", "  padded", "x\x01"}) {
        const engine::Ref<engine::PersistKey> profile(engine.openChildPersistKey(users.get(), name));
        profile->setString("note", name);
    }
    // The active user is matched ignoring case, so "CAROL" selects "carol".
    users->setString("activeUser", "CAROL");
    ASSERT_TRUE(list.load());
    EXPECT_EQ(names(list), (std::vector<std::string>{"Alice", "bob", "carol"}));
    EXPECT_EQ(list.getCurrentName(), "carol");
    // After sorting, index 1 is bob, and its params read that profile's own key.
    EXPECT_EQ(list.getUser(1)->params.getString("note", ""), "bob");
    EXPECT_NE(engine.log.find("Skipped the stored profile \"  padded\""), std::string::npos) << engine.log;

    users->setString("activeUser", "nobody");
    list.load();
    // An active user with no profile falls back to the first name in order.
    EXPECT_EQ(list.getCurrentName(), "Alice");
}

TEST_F(UserListTest, DeletingMovesTheCurrentProfileAsAPlayerExpects) {
    for (const char* name : {"a", "b", "c"}) {
        list.addUser(new UserInfo(name));
    }
    // With three profiles, index 3 and -1 are both out of range and delete nothing.
    EXPECT_FALSE(list.deleteUser(3));
    EXPECT_FALSE(list.deleteUser(-1));
    ASSERT_TRUE(list.deleteUser(2)); // the last and current: the new last becomes current
    EXPECT_EQ(list.getCurrentName(), "b");
    list.setCurrentUser(0);
    ASSERT_TRUE(list.deleteUser(0)); // current, not last: the next one takes its place, also after a restart
    EXPECT_EQ(list.getCurrentName(), "b");
    list.load();
    EXPECT_EQ(list.getCurrentName(), "b");
    ASSERT_TRUE(list.deleteUser(0));
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.getCurrentName(), "");
    // Once the list is empty the current name is blank, but the stored active user still names the
    // last current profile.
    EXPECT_EQ(usersKey(engine)->getString("activeUser", ""), "b");

    UserListModel model(list);
    // An empty list shows the placeholder text for any row, including -1.
    EXPECT_EQ(model.getItemText(-1), ">_<");
    EXPECT_EQ(model.getItemText(0), ">_<");
}

TEST_F(UserListTest, ARecreatedProfileInheritsNoPicturesAndNoData) {
    ASSERT_TRUE(list.addUser(new UserInfo("Anne-Marie")));
    const std::string folder = userPictureFolder("Anne-Marie");
    // The picture folder uses the escaped folder form of the name, not the name itself.
    EXPECT_EQ(folder, engine.dataFolder / "users/Anne#45#Marie");
    engine.dataFolder.write("users/Anne#45#Marie/story/building1.png", "picture");
    engine::Ref<engine::PersistKey>(engine.openAppSubPersistKey("users\\Anne-Marie"))->setString("x", "old");

    // Deleting through a case-folded lookup removes the profile's picture folder along with it.
    ASSERT_TRUE(list.deleteUser(list.findUser("anne-marie")));
    EXPECT_FALSE(std::filesystem::exists(folder));

    // A stale folder and key left by another run (a crash, an older version) are cleared too.
    engine.dataFolder.write("users/Anne#45#Marie/hero/old.png", "picture");
    engine::Ref<engine::PersistKey>(engine.openAppSubPersistKey("users\\ANNE-MARIE"))->setString("x", "old");
    // Adding a name whose folder or differently-cased key survived a delete clears both, so the
    // new profile starts empty.
    ASSERT_TRUE(list.addUser(new UserInfo("Anne-Marie")));
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(engine::Ref<engine::PersistKey>(engine.openAppSubPersistKey("users\\Anne-Marie"))->getString("x", ""),
              "");
    // Another profile's folder is untouched.
    engine.dataFolder.write("users/bob/story/b.png", "picture");
    list.addUser(new UserInfo("bobby"));
    list.deleteUser(list.findUser("bobby"));
    // "bobby" shares a prefix with "bob", yet deleting it leaves bob's folder in place.
    EXPECT_TRUE(std::filesystem::exists(engine.dataFolder / "users/bob/story/b.png"));
}

// Without the fixture, this test resets and loads the shared list itself and resets it at the end.
TEST(UserListStoreTest, AWriteThroughADeletedProfileFailsAndIsLogged) {
    testsupport::TempFolder folder;
    shelltest::StoreShellEngine engine(freshStore(folder));
    UserList& list = getUserList();
    list.reset();
    ASSERT_TRUE(list.load());
    ASSERT_TRUE(list.addUser(new UserInfo("Alice")));
    ASSERT_TRUE(list.addUser(new UserInfo("bob")));

    VelmarisUserDataFactory factory;
    const engine::Ref<engine::PersistKey> aliceKey(engine.openAppSubPersistKey("users\\Alice"));
    const engine::Ref<AbstractClassInstance> record(factory.createInstance(aliceKey.get()));
    auto* const data = dynamic_cast<VelmarisUserData*>(record.get());
    ASSERT_NE(data, nullptr);

    // A child name is one component: a path never reaches a grandchild.
    const engine::Ref<engine::PersistKey> app(engine.openAppPersistKey());
    // A path given as a child name is refused, so both profiles still load.
    EXPECT_FALSE(app->deleteSubKey("users\\Alice", true));
    list.load();
    EXPECT_EQ(names(list), (std::vector<std::string>{"Alice", "bob"}));

    ASSERT_TRUE(list.deleteUser(list.findUser("Alice")));
    engine.log.clear();
    data->userTurns = 5;
    // The record still holds Alice's key after her profile is deleted; its persist fails and only
    // logs.
    data->persist();
    EXPECT_NE(engine.log.find("Failed to set registry value"), std::string::npos) << engine.log;

    plat::KeyStore::KeyId key = plat::KeyStore::kNoKey;
    // The raw store confirms the profile key is gone from the application's users path.
    EXPECT_EQ(engine.store->openKey(engine.store->hive(plat::KeyStore::Hive::CurrentUser),
                                    "Software\\Quillamoor\\users\\Alice", key),
              plat::KeyStore::Status::NotFound);
    list.load();
    EXPECT_EQ(names(list), (std::vector<std::string>{"bob"}));
    list.reset();
}

} // namespace
