// A crash after any single write of a save: the process ends right after write k, for every k of the
// options save, of adding a profile and of deleting one; a restart then finds each group of values wholly
// as it was or wholly as it became.
#include "data/DataAccess.h"
#include "dxdriver/RegistryKey.h"
#include "game/shell/UserList.h"
#include "game/shell/UserSwitch.h"
#include "game/shell/VelmarisOptions.h"
#include "game/shell/VelmarisUserData.h"
#include "tests/game/shell/ShellTestEngine.h"
#include "tests/support/ChildProcess.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

using shelltest::StoreShellEngine;

// Seen tells what a restart finds: the state before the operation, the state after it, or a mix of
// the two.
enum class Seen { Old, New, Torn };

struct UserSweep {
    // Writes the state before the operation.
    std::function<void(StoreShellEngine&)> prepare;
    // The operation, in the child; it may end the process at any write.
    std::function<void(StoreShellEngine&)> operation;
    // What a restart finds.
    std::function<Seen(StoreShellEngine&)> inspect;
};

// The failure is non-fatal: the sweep goes on, and the null store is returned.
std::shared_ptr<plat::KeyStore> openUserStore(const std::string& path) {
    plat::KeyStore::OpenResult opened = plat::KeyStore::open(path);
    if (!opened.store) {
        ADD_FAILURE() << opened.error;
    }
    return opened.store;
}

// Runs the sweep; returns the number of writes the operation makes.
int runUserSweep(const UserSweep& sweep) {
    // Counts the runs that crashed. For an operation that makes N writes, k = 1..N all crash (k =
    // N falls right after the last write), and k = N + 1 completes, so N is returned.
    int writes = 0;
    for (int k = 1; k < 200; ++k) {
        SCOPED_TRACE("crash after write " + std::to_string(k));
        // Each k starts from its own folder, so no run sees the store of an earlier run.
        testsupport::TempFolder folder;
        const std::string path = folder / "store.sqlite3";
        {
            StoreShellEngine engine(openUserStore(path));
            // The user list is process-wide, so it is cleared around every stage. Cached entries
            // from one stage must not hide what the store now holds.
            getUserList().reset();
            sweep.prepare(engine);
            getUserList().reset();
        }
        testsupport::ChildProcess child([&](int) {
            StoreShellEngine engine(openUserStore(path));
            getUserList().reset();
            // The child stops right after its k-th counted write, or returns 0 if the operation
            // makes fewer than k writes.
            engine.crashAfter = k;
            sweep.operation(engine);
            return 0;
        });
        const testsupport::ChildProcess::Result result = child.finish();
        EXPECT_TRUE(result.exited) << result.errors;
        // Exit code 77 means a planned crash. Any other nonzero code is a test failure.
        const bool crashed = result.exitCode == StoreShellEngine::kCrashExit;
        EXPECT_TRUE(crashed || result.exitCode == 0) << result.exitCode << result.errors;

        StoreShellEngine engine(openUserStore(path));
        getUserList().reset();
        const Seen seen = sweep.inspect(engine);
        getUserList().reset();
        // Whether or not the child crashed, the restart must find no mix of old and new values.
        EXPECT_NE(seen, Seen::Torn);
        // The first run that completes must show the new state, and ends the sweep.
        if (!crashed) {
            EXPECT_EQ(seen, Seen::New);
            return writes;
        }
        ++writes;
    }
    // Reached only if even 199 writes were not enough for the operation to finish.
    ADD_FAILURE() << "the operation never finished";
    return writes;
}

engine::Ref<engine::PersistKey> storeAppKey(StoreShellEngine& engine) {
    return engine::Ref<engine::PersistKey>(engine.openAppPersistKey());
}

TEST(UserCrashSweepTest, TheOptionsSaveLandsWhole) {
    using Values = std::map<std::string, std::string>;
    // Absent values read as -100 or "(none)", which no save writes, so a missing value cannot
    // match either snapshot.
    const auto read = [](StoreShellEngine& engine) {
        const engine::Ref<engine::PersistKey> key = storeAppKey(engine);
        Values values;
        for (const char* name : {"showtimertext", "UseCustomCursor", "FullScreen", "MusicEnabled", "SoundEnabled",
                                 "MouseSpeed", "GameDetail", "ElapsedTime"}) {
            values[name] = std::to_string(key->getInt(name, -100));
        }
        for (const char* name : {"ILink", "VisitURL", "lastversion", "uid"}) {
            values[name] = key->getString(name, "(none)");
        }
        return values;
    };
    // Every value below differs from its default, so the old and new snapshots differ in each
    // value.
    const auto change = [](VelmarisOptions& options) {
        options.setShowTimerText(true);
        options.setUseCustomCursor(true);
        options.setFullScreen(true);
        options.setMusicEnabled(false);
        options.setSoundEnabled(false);
        options.setMouseSpeed(3);
        options.setGameDetail(0);
        options.setILink("link");
        options.setVisitURL("https://example.org/");
        options.setElapsedTime(77);
        options.setLastVersion(2.0f);
    };
    Values oldValues;
    Values newValues;
    const UserSweep sweep{
        [&](StoreShellEngine& engine) {
            const engine::Ref<VelmarisOptions> options(new VelmarisOptions());
            options->load();
            // The first save makes every value exist, so the old snapshot holds stored values and
            // not the read defaults.
            options->save();
            oldValues = read(engine);
            change(*options);
            options->save();
            newValues = read(engine);
            // Back to the old state for the run.
            options->load();
            const engine::Ref<engine::PersistKey> key = storeAppKey(engine);
            for (const auto& [name, value] : oldValues) {
                if (name == "ILink" || name == "VisitURL" || name == "lastversion" || name == "uid") {
                    key->setString(name, value);
                } else {
                    key->setInt(name, std::stoi(value));
                }
            }
        },
        [&](StoreShellEngine&) {
            const engine::Ref<VelmarisOptions> options(new VelmarisOptions());
            options->load();
            change(*options);
            options->save();
        },
        [&](StoreShellEngine& engine) {
            const Values values = read(engine);
            return values == oldValues ? Seen::Old : values == newValues ? Seen::New : Seen::Torn;
        },
    };
    // The save needs at least as many crash points as the twelve values that are compared.
    EXPECT_GE(runUserSweep(sweep), 12);
}

void addProfiles(StoreShellEngine& engine, std::initializer_list<const char*> names) {
    UserList& list = getUserList();
    list.load();
    for (const char* name : names) {
        // ASSERT in a void helper returns only from this helper. The caller's loop continues.
        ASSERT_TRUE(list.addUser(new UserInfo(name)));
        // Each profile carries its record, as after a user switch.
        const engine::Ref<engine::PersistKey> key(engine.openAppSubPersistKey((std::string("users\\") + name).c_str()));
        const engine::Ref<engine::PersistKey> data(engine.openChildPersistKey(key.get(), "data"));
        VelmarisUserDataFactory factory;
        const engine::Ref<AbstractClassInstance> record(factory.createInstance(data.get()));
        auto* const userData = dynamic_cast<VelmarisUserData*>(record.get());
        userData->userTurns = 12;
        userData->seenTooltips = {"first", "second"};
        userData->persist();
    }
}

// A record below "users" as the restart reads it: absent (Old), whole with every value and a matching
// digest (New), or torn.
Seen recordAt(StoreShellEngine& engine, const std::string& path) {
    // Opens the key through the raw store, so the check does not depend on any shell code.
    plat::KeyStore& store = *engine.store;
    plat::KeyStore::KeyId key = plat::KeyStore::kNoKey;
    const auto root = store.hive(plat::KeyStore::Hive::CurrentUser);
    const plat::KeyStore::Status status = store.openKey(root, "Software\\Quillamoor\\users\\" + path, key);
    if (status == plat::KeyStore::Status::NotFound) {
        return Seen::Old;
    }
    if (status != plat::KeyStore::Status::Ok) {
        return Seen::Torn;
    }
    plat::KeyStore::Value digest;
    const auto expected = dxdriver::RegistryKey::computeVerifyDigest(store, key);
    // A missing digest, a digest that cannot be computed, or a mismatch all count as torn.
    if (store.queryValue(key, "__verify", digest) != plat::KeyStore::Status::Ok || !expected ||
        digest.data != std::vector<uint8_t>(expected->begin(), expected->end())) {
        return Seen::Torn;
    }
    std::vector<std::string> values;
    store.listValues(key, values);
    // The six values and the digest, and the class name of a restored record.
    return values.size() == 7 || values.size() == 8 ? Seen::New : Seen::Torn;
}

// A profile with its record: absent (Old), whole (New) or torn.
Seen recordOf(StoreShellEngine& engine, const std::string& name) {
    plat::KeyStore::KeyId key = plat::KeyStore::kNoKey;
    // Only a missing profile key counts as absent. Any other outcome requires its data record to
    // be whole.
    if (engine.store->openKey(engine.store->hive(plat::KeyStore::Hive::CurrentUser),
                              "Software\\Quillamoor\\users\\" + name, key) == plat::KeyStore::Status::NotFound) {
        return Seen::Old;
    }
    return recordAt(engine, name + "\\data") == Seen::New ? Seen::New : Seen::Torn;
}

// Lists the names in order, each followed by a space, with "*" after the current user. For
// example, "Alice bob* " means bob is current.
std::string listed(StoreShellEngine&) {
    UserList& list = getUserList();
    list.load();
    std::string text;
    for (int i = 0; i < list.getCount(); ++i) {
        text += list.getUser(i)->name + (i == list.getCurrentIndex() ? "*" : "") + " ";
    }
    return text;
}

TEST(UserCrashSweepTest, AddingAProfileLandsWhole) {
    const UserSweep sweep{
        [](StoreShellEngine& engine) {
            addProfiles(engine, {"Alice", "bob"});
        },
        [](StoreShellEngine&) {
            UserList& list = getUserList();
            list.load();
            auto* const dave = new UserInfo("dave");
            dave->params.set("note", "stored with the profile");
            list.addUser(dave);
        },
        [](StoreShellEngine& engine) {
            const std::string names = listed(engine);
            // The existing profiles must be whole in either outcome.
            if (recordOf(engine, "Alice") != Seen::New || recordOf(engine, "bob") != Seen::New) {
                return Seen::Torn;
            }
            const engine::Ref<engine::PersistKey> dave(engine.openAppSubPersistKey("users\\dave"));
            const bool noted = dave->getString("note", "") == "stored with the profile";
            // After the prepare step the last profile added is current, which gives "Alice bob* ".
            // The new state has dave current and his note stored.
            if (names == "Alice bob* " && !noted) {
                return Seen::Old;
            }
            return names == "Alice bob dave* " && noted ? Seen::New : Seen::Torn;
        },
    };
    EXPECT_GE(runUserSweep(sweep), 3);
}

TEST(UserCrashSweepTest, DeletingAProfileLandsWhole) {
    const UserSweep sweep{
        [](StoreShellEngine& engine) {
            addProfiles(engine, {"Alice", "bob", "carol"});
            // Makes bob current, so deleting him also moves the current mark.
            getUserList().setCurrentUser(1);
        },
        [](StoreShellEngine&) {
            UserList& list = getUserList();
            list.load();
            list.deleteUser(list.findUser("bob"));
        },
        [](StoreShellEngine& engine) {
            const std::string names = listed(engine);
            const Seen bob = recordOf(engine, "bob");
            if (recordOf(engine, "Alice") != Seen::New || recordOf(engine, "carol") != Seen::New) {
                return Seen::Torn;
            }
            // The old state needs bob still current with a whole record. The new state needs carol
            // current and bob's key gone.
            if (names == "Alice bob* carol " && bob == Seen::New) {
                return Seen::Old;
            }
            return names == "Alice carol* " && bob == Seen::Old ? Seen::New : Seen::Torn;
        },
    };
    EXPECT_GE(runUserSweep(sweep), 2);
}

// The data classes the switch restores records with, for the life of the object.
struct UserClasses {
    // classes is built by its member initializer before this body runs, so it is valid here.
    explicit UserClasses(StoreShellEngine& engine) {
        engine.setLooseFiles(true);
        engine.addFile("config/datasets.xml", "<velmarisdata/>");
        registerUserDataFactory(*classes);
        DataAccess::instance()->pushDataSet(classes.get(), "");
    }
    // Clears the registration when the object goes away, which leaves the next stage to register
    // its own.
    ~UserClasses() { DataAccess::resetInstance(); }
    engine::Ref<DataSet> classes{new DataSet("classes", 0)};
};

// The turns in a user's record; -1 when it has none, -2 when it is not whole.
int turnsOf(StoreShellEngine& engine, const std::string& user) {
    // Goes through recordAt, so a torn record is reported as -2 before any value is read.
    const Seen seen = recordAt(engine, user + "\\velmarisuserdata:data");
    if (seen == Seen::Old) {
        return -1;
    }
    if (seen == Seen::Torn) {
        return -2;
    }
    const engine::Ref<engine::PersistKey> key(
        engine.openAppSubPersistKey(("users\\" + user + "\\velmarisuserdata:data").c_str()));
    // The turns are read as a float and cast to int. A value of -3 would mean the key is whole but
    // has no userTurns.
    return static_cast<int>(key->getFloat("userTurns", -3.0f));
}

TEST(UserCrashSweepTest, AUserSwitchLandsWhole) {
    const UserSweep sweep{
        [](StoreShellEngine& engine) {
            // The classes are registered both in the prepare step and in the child. The restart
            // check reads keys directly and needs no registration.
            const UserClasses classes(engine);
            UserList& list = getUserList();
            list.load();
            list.addUser(new UserInfo("Alice"));
            list.addUser(new UserInfo("bob"));
            const engine::Ref<VelmarisUserData> alice = switchUserData(nullptr, "Alice");
            alice->userTurns = 5;
            alice->persist();
        },
        [](StoreShellEngine& engine) {
            const UserClasses classes(engine);
            engine::Ref<VelmarisUserData> alice = switchUserData(nullptr, "Alice");
            alice->userTurns = 6;
            // Switching away from Alice with her record in hand is what must write her 6 and
            // create bob's record.
            switchUserData(alice.get(), "bob");
        },
        [](StoreShellEngine& engine) {
            const int alice = turnsOf(engine, "Alice");
            const int bob = turnsOf(engine, "bob");
            if (alice == 5 && bob == -1) {
                return Seen::Old;
            }
            // The new state has Alice at 6 and bob with a fresh record of 0 turns. The old state
            // has Alice at 5 and no record for bob.
            return alice == 6 && bob == 0 ? Seen::New : Seen::Torn;
        },
    };
    EXPECT_GE(runUserSweep(sweep), 2);
}

} // namespace
