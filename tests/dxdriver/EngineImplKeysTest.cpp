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

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <tuple>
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

// A closed store whose application key holds "started" = 7, then saves that only its log holds (as a program killed
// before it carried them over leaves them), each giving "started" the next number, one frame of the log each.
void writeStarted(const std::string& path, int loggedSaves) {
    {
        const plat::KeyStore::OpenResult opened = plat::KeyStore::open(path);
        ASSERT_TRUE(opened.store) << opened.error;
        plat::KeyStore::KeyId key = plat::KeyStore::kNoKey;
        ASSERT_EQ(opened.store->createKey(opened.store->hive(plat::KeyStore::Hive::CurrentUser),
                                          "Software\\Velmaris\\Quillamoor", key),
                  plat::KeyStore::Status::Ok);
        const int32_t started = 7;
        ASSERT_EQ(opened.store->setValue(key, "started", plat::KeyStore::ValueType::Int32, &started, sizeof started),
                  plat::KeyStore::Status::Ok);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
    for (int i = 0; i < loggedSaves; ++i) {
        sqlite3_stmt* update = nullptr;
        sqlite3_prepare_v2(db, "UPDATE vals SET data = ?1 WHERE name = CAST('started' AS BLOB)", -1, &update, nullptr);
        const int32_t started = 8 + i;
        sqlite3_bind_blob(update, 1, &started, sizeof started, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(update), SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_finalize(update);
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
}

// A damaged store is no reason to stop: the first key opened finds a fresh store in place of the damaged one, which is
// kept aside as it was found, and holds every value that can still be read of it; the player is told once which file
// was moved, and whether anything of it could be kept. A store whose columns another hand renamed is damaged too, and
// so is one whose log goes on past a damaged frame (kept aside with it, and read up to there).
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
        {"columns",
         [&](const std::string& path) {
             writeStarted(path, 0);
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(db, "ALTER TABLE vals RENAME COLUMN data TO datum", nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
         },
         7, "; the game goes on with what could still be read from it."},
        {"log",
         [&](const std::string& path) {
             writeStarted(path, 3);
             // The second save's page: the first save is read, the third is lost with it.
             ASSERT_TRUE(testsupport::overwrite(path + "-wal", 32 + 4120 + 24 + 1000, testsupport::noise(8)));
         },
         8, "; the game goes on with what could still be read from it."},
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

// The rows of a store's two tables, as SQLite reads them; a row that cannot be read is not there.
struct StoreRows {
    // id: parent, name, folded name
    std::map<int64_t, std::tuple<int64_t, std::string, std::string>> keys;
    // seq: key, name, folded name, type, data
    std::map<int64_t, std::tuple<int64_t, std::string, std::string, int64_t, std::string>> values;
    bool operator==(const StoreRows&) const = default;
};

std::string bytesColumn(sqlite3_stmt* row, int column) {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(row, column));
    return data != nullptr ? std::string(data, static_cast<size_t>(sqlite3_column_bytes(row, column))) : std::string();
}

sqlite3* openRows(const std::string& path, bool unchanging) {
    sqlite3* db = nullptr;
    const std::string target = unchanging ? "file:" + path + "?immutable=1" : path;
    EXPECT_EQ(sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr), SQLITE_OK);
    return db;
}

// Every row of a whole store.
StoreRows allRows(const std::string& path) {
    StoreRows rows;
    sqlite3* db = openRows(path, false);
    sqlite3_stmt* keys = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, coalesce(parent, 0), name, fold FROM keys", -1, &keys, nullptr);
    while (sqlite3_step(keys) == SQLITE_ROW) {
        rows.keys[sqlite3_column_int64(keys, 0)] = {sqlite3_column_int64(keys, 1), bytesColumn(keys, 2),
                                                    bytesColumn(keys, 3)};
    }
    sqlite3_finalize(keys);
    sqlite3_stmt* values = nullptr;
    sqlite3_prepare_v2(db, "SELECT seq, key, name, fold, type, data FROM vals", -1, &values, nullptr);
    while (sqlite3_step(values) == SQLITE_ROW) {
        rows.values[sqlite3_column_int64(values, 0)] = {sqlite3_column_int64(values, 1), bytesColumn(values, 2),
                                                        bytesColumn(values, 3), sqlite3_column_int64(values, 4),
                                                        bytesColumn(values, 5)};
    }
    sqlite3_finalize(values);
    sqlite3_close(db);
    return rows;
}

// What can be kept of a damaged store whose rows were whole: each key that its row id still finds, or failing that its
// parent and folded name in the keys' index, with the folded name as its name, below a kept parent; and each value
// that its row id still finds, of a kept key. The root keys are in every store.
StoreRows keepableRows(const std::string& path, const StoreRows& whole, int64_t rootKeys) {
    StoreRows rows;
    sqlite3* db = openRows(path, true);
    sqlite3_stmt* byId = nullptr;
    sqlite3_prepare_v2(db, "SELECT coalesce(parent, 0), name, fold FROM keys WHERE id = ?1", -1, &byId, nullptr);
    sqlite3_stmt* byIndex = nullptr;
    sqlite3_prepare_v2(db, "SELECT id FROM keys INDEXED BY sqlite_autoindex_keys_1 WHERE parent = ?1 AND fold = ?2", -1,
                       &byIndex, nullptr);
    for (const auto& [id, key] : whole.keys) {
        const auto& [parent, name, fold] = key;
        std::optional<std::tuple<int64_t, std::string, std::string>> found;
        sqlite3_reset(byId);
        sqlite3_bind_int64(byId, 1, id);
        sqlite3_reset(byIndex);
        sqlite3_bind_int64(byIndex, 1, parent);
        sqlite3_bind_blob(byIndex, 2, fold.data(), static_cast<int>(fold.size()), SQLITE_TRANSIENT);
        if (id <= rootKeys) {
            found = key;
        } else if (sqlite3_step(byId) == SQLITE_ROW) {
            found = {{sqlite3_column_int64(byId, 0), bytesColumn(byId, 1), bytesColumn(byId, 2)}};
        } else if (sqlite3_step(byIndex) == SQLITE_ROW && sqlite3_column_int64(byIndex, 0) == id) {
            found = {{parent, fold, fold}};
        }
        if (found && (id <= rootKeys || rows.keys.count(std::get<0>(*found)) != 0)) {
            rows.keys[id] = *found;
        }
    }
    sqlite3_finalize(byId);
    sqlite3_finalize(byIndex);
    sqlite3_stmt* value = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, name, fold, type, data FROM vals WHERE seq = ?1", -1, &value, nullptr);
    for (const auto& entry : whole.values) {
        sqlite3_reset(value);
        sqlite3_bind_int64(value, 1, entry.first);
        if (sqlite3_step(value) == SQLITE_ROW && rows.keys.count(sqlite3_column_int64(value, 0)) != 0) {
            rows.values[entry.first] = {sqlite3_column_int64(value, 0), bytesColumn(value, 1), bytesColumn(value, 2),
                                        sqlite3_column_int64(value, 3), bytesColumn(value, 4)};
        }
    }
    sqlite3_finalize(value);
    sqlite3_close(db);
    return rows;
}

// The store of a player who finished the story: the active player, each chapter's map with its levels' high scores
// and stars, and last the player's own record with hero mode open. Its keys fill more than one page, and so do the
// keys' index and the values.
void writeFinishedStory(const std::string& path) {
    using plat::KeyStore;
    const KeyStore::OpenResult opened = KeyStore::open(path);
    ASSERT_TRUE(opened.store) << opened.error;
    KeyStore& store = *opened.store;
    KeyStore::Transaction save(store);
    const auto key = [&](const std::string& name) {
        KeyStore::KeyId id = KeyStore::kNoKey;
        EXPECT_EQ(
            store.createKey(store.hive(KeyStore::Hive::CurrentUser), "Software\\Velmaris\\Quillamoor\\" + name, id),
            KeyStore::Status::Ok);
        return id;
    };
    const auto setInt = [&](KeyStore::KeyId id, const std::string& name, int32_t number) {
        EXPECT_EQ(store.setValue(id, name, KeyStore::ValueType::Int32, &number, sizeof number), KeyStore::Status::Ok);
    };
    const auto setText = [&](KeyStore::KeyId id, const std::string& name, const std::string& text) {
        EXPECT_EQ(store.setValue(id, name, KeyStore::ValueType::String, text.c_str(), text.size() + 1),
                  KeyStore::Status::Ok);
    };
    setText(key(""), "activeuser", "Ivy Stone");
    for (int chapter = 1; chapter <= 8; ++chapter) {
        const std::string map = "users\\Ivy Stone\\VelmarisMap:Chapter" + std::to_string(chapter);
        setText(key(map), "currentlevel", "Level" + std::to_string(chapter) + "20");
        for (int level = 1; level <= 20; ++level) {
            const KeyStore::KeyId id = key(map + "\\GameLevel:Level" + std::to_string(chapter * 100 + level));
            setInt(id, "highscore", 1000 * chapter + level);
            setInt(id, "stars", level % 4);
        }
    }
    const KeyStore::KeyId user = key("users\\Ivy Stone\\VelmarisUserData:Ivy Stone");
    setText(user, "seentooltips", "coins|crown|frenzy|jackpot|medusa|minotaur|siren|storm");
    setInt(user, "heromodeunlocked", 1);
    ASSERT_TRUE(save.commit());
}

// Each page of a finished story's store damaged in turn: the store is moved aside and the player told once, and the
// fresh store holds every row that can still be read by its row id, or through the keys' index where a key's own row
// is lost: rows on the pages past a damaged one, keys whose table is damaged, and never a value without its key.
TEST_F(EngineImplFixture, EveryRowThatCanStillBeReadIsKeptWhicheverPageIsDamaged) {
    const testsupport::ScopedEnv headless("SDL_VIDEODRIVER", "dummy");
    const testsupport::ScopedEnv noDisplay("DISPLAY", std::nullopt);
    const testsupport::ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
    engine.getDescriptor().registryPath = "Velmaris\\Quillamoor";
    const std::string fixture = home / "story.sqlite3";
    writeFinishedStory(fixture);
    const StoreRows whole = allRows(fixture);
    // The root key and the two hives below it, which every store makes for itself.
    const int64_t rootKeys = std::count_if(whole.keys.begin(), whole.keys.end(),
                                           [](const auto& key) { return std::get<0>(key.second) <= 1; });
    const int64_t heroMode = std::find_if(whole.values.begin(), whole.values.end(), [](const auto& value) {
                                 return std::get<1>(value.second) == "heromodeunlocked";
                             })->first;
    const int keysPage = testsupport::rootPage(fixture, "keys");
    const int firstValuesLeaf = testsupport::firstLeafPage(fixture, "vals");
    ASSERT_GT(firstValuesLeaf, testsupport::rootPage(fixture, "vals")) << "the values fill one page";
    ASSERT_GT(whole.keys.size(), 150u);
    const auto pages = static_cast<int>(plat::fs::fileSize(fixture).value_or(0) / testsupport::kStorePageSize);
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const std::string folder = home / ("page" + std::to_string(page) + "/quillamoor");
        const testsupport::ScopedEnv dataHome("XDG_DATA_HOME", home / ("page" + std::to_string(page)));
        const std::string path = folder + "/registry.sqlite3";
        ASSERT_TRUE(plat::fs::createFolders(folder));
        std::filesystem::copy_file(fixture, path);
        ASSERT_TRUE(testsupport::damagePage(path, page));
        const StoreRows keepable = keepableRows(path, whole, rootKeys);

        testing::internal::CaptureStderr();
        PersistKeyRef app(engine.openAppPersistKey());
        const std::string told = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(app);
        EXPECT_EQ(told.rfind("Settings: The settings file " + path + " was damaged", 0), 0u) << told;
        EXPECT_EQ(told.find("Settings:", 1), std::string::npos) << "told once: " << told;
        const bool kept = keepable.keys.size() > static_cast<size_t>(rootKeys) || !keepable.values.empty();
        EXPECT_NE(told.find(kept ? "; the game goes on with what could still be read from it."
                                 : "; nothing in it could be read"),
                  std::string::npos)
            << told;
        // Opening writes nothing: the store holds what was kept of the damaged one and no more.
        EXPECT_EQ(allRows(path), keepable);
        if (page == keysPage) {
            EXPECT_EQ(keepable.keys.size(), whole.keys.size()) << "keys lost though their index holds them";
            EXPECT_EQ(keepable.values, whole.values);
        }
        if (page == firstValuesLeaf) {
            EXPECT_EQ(keepable.values.count(heroMode), 1u) << "the rows past the first page of values were lost";
        }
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
