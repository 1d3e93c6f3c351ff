// Tests of the key store: file and folder, the registry's key and value rules, saves, threads, and a process
// killed in the middle of writing.
#include "plat/store/KeyStore.h"

#include "plat/FileSystem.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/StoreDamage.h"
#include "tests/support/TempFolder.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using plat::KeyStore;
using testsupport::ChildProcess;
using testsupport::modeOf;
using testsupport::ScopedEnv;
using testsupport::TempFolder;
using Status = KeyStore::Status;
using ValueType = KeyStore::ValueType;

std::vector<uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class KeyStoreTest : public testing::Test {
protected:
    TempFolder m_folder;
    std::string m_path = m_folder / "data/quillamoor/registry.sqlite3";

    std::shared_ptr<KeyStore> openStore() {
        KeyStore::OpenResult opened = KeyStore::open(m_path);
        EXPECT_TRUE(opened.store) << opened.error;
        return opened.store;
    }

    static KeyStore::KeyId create(KeyStore& store, std::string_view path) {
        KeyStore::KeyId key = KeyStore::kNoKey;
        EXPECT_EQ(store.createKey(store.hive(KeyStore::Hive::CurrentUser), path, key), Status::Ok) << path;
        return key;
    }

    static KeyStore::KeyId find(KeyStore& store, std::string_view path) {
        KeyStore::KeyId key = KeyStore::kNoKey;
        store.openKey(store.hive(KeyStore::Hive::CurrentUser), path, key);
        return key;
    }

    static void setInt(KeyStore& store, KeyStore::KeyId key, const std::string& name, int32_t value) {
        ASSERT_EQ(store.setValue(key, name, ValueType::Int32, &value, sizeof value), Status::Ok) << name;
    }

    // The value's data as text, or "missing".
    static std::string read(KeyStore& store, KeyStore::KeyId key, std::string_view name) {
        KeyStore::Value value;
        if (store.queryValue(key, name, value) != Status::Ok) {
            return "missing";
        }
        return std::string(value.data.begin(), value.data.end());
    }

    static std::vector<std::string> values(KeyStore& store, KeyStore::KeyId key) {
        std::vector<std::string> names;
        EXPECT_EQ(store.listValues(key, names), Status::Ok);
        return names;
    }
};

TEST_F(KeyStoreTest, IsAPrivateFileInAPrivateFolderWithAWriteAheadLog) {
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(modeOf(m_path), 0600);
    EXPECT_EQ(modeOf(m_folder / "data"), 0700);
    EXPECT_EQ(modeOf(m_folder / "data/quillamoor"), 0700);
    setInt(*store, create(*store, "Software"), "x", 1);
    EXPECT_EQ(modeOf(m_path + "-wal"), 0600);
}

TEST_F(KeyStoreTest, DefaultPathIsUnderTheDataHome) {
    ScopedEnv home("HOME", m_folder / "home");
    struct Case {
        std::optional<std::string> dataHome;
        std::string expected;
    };
    for (const Case& c : {Case{m_folder / "xdg/", m_folder / "xdg/quillamoor/registry.sqlite3"},
                          Case{std::nullopt, m_folder / "home/.local/share/quillamoor/registry.sqlite3"},
                          Case{"relative", m_folder / "home/.local/share/quillamoor/registry.sqlite3"}}) {
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        const plat::PathResult path = KeyStore::defaultPath();
        ASSERT_TRUE(path.ok()) << path.error;
        EXPECT_EQ(path.path, c.expected);
    }
}

TEST_F(KeyStoreTest, RefusesWhatItCannotUse) {
    // A tool's open never leaves a store behind.
    EXPECT_FALSE(KeyStore::open(m_path, KeyStore::OpenMode::Existing).store);
    EXPECT_EQ(modeOf(m_path), -1);

    m_folder.write("junk.sqlite3", std::string(4096, 'x'));
    const KeyStore::OpenResult junk = KeyStore::open(m_folder / "junk.sqlite3");
    EXPECT_FALSE(junk.store);
    EXPECT_NE(junk.error.find("junk.sqlite3"), std::string::npos) << junk.error;

    // A link where the store should be is not followed.
    ASSERT_EQ(symlink((m_folder / "elsewhere").c_str(), (m_folder / "linked.sqlite3").c_str()), 0);
    EXPECT_FALSE(KeyStore::open(m_folder / "linked.sqlite3").store);
    EXPECT_EQ(modeOf(m_folder / "elsewhere"), -1);
}

using testsupport::noise;
using testsupport::rootPage;

// A store of many keys, each with its number, as the program writes them in one save.
void fillStore(KeyStore& store, int keys) {
    KeyStore::Transaction save(store);
    const KeyStore::KeyId user = store.hive(KeyStore::Hive::CurrentUser);
    for (int i = 0; i < keys; ++i) {
        KeyStore::KeyId key = KeyStore::kNoKey;
        ASSERT_EQ(store.createKey(user, "key" + std::to_string(i), key), Status::Ok);
        ASSERT_EQ(store.setValue(key, "value", ValueType::Int32, &i, sizeof i), Status::Ok);
    }
    ASSERT_TRUE(save.commit());
}

// How many of the keys fillStore wrote the store holds with their numbers.
int keysWithTheirNumbers(KeyStore& store, int keys) {
    int found = 0;
    for (int i = 0; i < keys; ++i) {
        KeyStore::KeyId key = KeyStore::kNoKey;
        KeyStore::Value value;
        found += store.openKey(store.hive(KeyStore::Hive::CurrentUser), "key" + std::to_string(i), key) == Status::Ok &&
                 store.queryValue(key, "value", value) == Status::Ok &&
                 value.data == std::vector<uint8_t>{static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0, 0};
    }
    return found;
}

// The program's own store is checked whole as it opens: a file that is no store at all (text, random bytes, a
// truncated store), one with a damaged page anywhere, and one whose log cannot be read through with it (as a
// killed program leaves them) is moved aside byte for byte, its log with it, and a fresh store takes its place with
// every key and value that can still be read: all of them past a damaged index, or past the keys' damaged table
// through their index, or from the file alone beside a damaged log when the file holds the saves.
TEST_F(KeyStoreTest, AProgramsDamagedStoreIsMovedAsideForAFreshOneWithWhatCanBeRead) {
    constexpr int kKeys = 200;
    const std::string wal = m_path + "-wal";
    // The store closed, or left by a program killed after its save (which the file holds, the log still beside it).
    const auto fill = [&](bool killed) {
        ChildProcess child([&](int) {
            auto store = openStore();
            fillStore(*store, kKeys);
            // A killed program closes nothing.
            if (killed) {
                _exit(0);
            }
            return 0;
        });
        ASSERT_TRUE(child.finish().exited);
        ASSERT_EQ(killed, plat::fs::fileSize(wal).value_or(0) > 0);
    };
    struct Case {
        const char* name;
        std::function<void()> damage;
        int kept;
    };
    const Case cases[] = {
        {"text", [&] { m_folder.write("data/quillamoor/registry.sqlite3", "this is no key store\n"); }, 0},
        {"random bytes", [&] { m_folder.write("data/quillamoor/registry.sqlite3", noise(5000)); }, 0},
        {"a truncated store",
         [&] {
             fill(false);
             ASSERT_EQ(truncate(m_path.c_str(), 4096), 0);
         },
         0},
        {"a damaged second page",
         [&] {
             fill(false);
             ASSERT_TRUE(testsupport::damagePage(m_path, 2));
         },
         kKeys},
        {"a damaged index page",
         [&] {
             fill(false);
             const int page = rootPage(m_path, "sqlite_autoindex_keys_1");
             ASSERT_GT(page, 1);
             ASSERT_TRUE(testsupport::damagePage(m_path, page));
         },
         kKeys},
        {"a damaged log header",
         [&] {
             fill(true);
             ASSERT_TRUE(testsupport::overwrite(wal, 8, noise(8)));
         },
         kKeys},
        {"an emptied file beside its log",
         [&] {
             fill(true);
             ASSERT_EQ(truncate(m_path.c_str(), 0), 0);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(plat::fs::createFolders(m_folder / "data/quillamoor"));
        c.damage();
        const std::string before = contents(m_path);
        const std::string logBefore = contents(wal);

        KeyStore::ProgramStore opened = KeyStore::openForProgram(m_path);
        ASSERT_TRUE(opened.store) << opened.problem;
        EXPECT_FALSE(opened.inMemory);
        EXPECT_NE(opened.problem.find(m_path), std::string::npos) << opened.problem;
        ASSERT_EQ(opened.movedTo.rfind(m_path + ".damaged-", 0), 0u) << opened.movedTo;
        EXPECT_EQ(keysWithTheirNumbers(*opened.store, kKeys), c.kept);
        EXPECT_EQ(opened.kept, c.kept > 0);
        EXPECT_EQ(contents(opened.movedTo), before);
        EXPECT_EQ(contents(opened.movedTo + "-wal"), logBefore);
        setInt(*opened.store, create(*opened.store, "Fresh"), "kept", 5);
        opened.store.reset();

        // The fresh store is an ordinary one, kept in the file.
        auto again = openStore();
        ASSERT_TRUE(again);
        EXPECT_EQ(read(*again, find(*again, "Fresh"), "kept"), std::string("\x05\0\0\0", 4));
        EXPECT_EQ(keysWithTheirNumbers(*again, kKeys), c.kept);
        again.reset();
        std::filesystem::remove_all(m_folder / "data");
    }
}

// A reader held back the last save from the file and the program was killed: damage in the file beside that log
// loses no more than the damaged page's rows, as the log's pages are read with the file's, and the rows the damage hit
// come back through their index.
TEST_F(KeyStoreTest, ASaveStillInTheLogIsKeptWithWhatTheFileHolds) {
    constexpr int kFirst = 400;
    constexpr int kKeys = 440;
    ChildProcess child([&](int output) -> int {
        auto store = openStore();
        fillStore(*store, kFirst);
        sqlite3* reader = nullptr;
        sqlite3_open(m_path.c_str(), &reader);
        sqlite3_stmt* leaf = nullptr;
        sqlite3_exec(reader, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(reader,
                           "SELECT pageno FROM dbstat WHERE name = 'keys' AND pagetype = 'leaf' ORDER BY path LIMIT 1",
                           -1, &leaf, nullptr);
        const std::string page = sqlite3_step(leaf) == SQLITE_ROW ? std::to_string(sqlite3_column_int(leaf, 0)) : "";
        {
            KeyStore::Transaction save(*store);
            for (int i = kFirst; i < kKeys; ++i) {
                setInt(*store, create(*store, "key" + std::to_string(i)), "value", i);
            }
            EXPECT_TRUE(save.commit());
        }
        (void)!write(output, page.data(), page.size());
        // Killed while the reader still holds the save in the log: nothing is closed or carried over.
        _exit(testing::Test::HasFailure() ? 1 : 0);
    });
    const ChildProcess::Result result = child.finish();
    ASSERT_TRUE(result.exited && result.exitCode == 0) << result.errors;
    const int leaf = std::atoi(result.output.c_str());
    ASSERT_GT(leaf, 2);
    ASSERT_GT(plat::fs::fileSize(m_path + "-wal").value_or(0), 0u);
    ASSERT_TRUE(testsupport::damagePage(m_path, leaf));

    KeyStore::ProgramStore opened = KeyStore::openForProgram(m_path);
    ASSERT_TRUE(opened.store) << opened.problem;
    EXPECT_NE(opened.movedTo, "");
    EXPECT_EQ(keysWithTheirNumbers(*opened.store, kKeys), kKeys);
}

// A key's row holds its name twice, as written and folded, and the keys' index holds the folded name again: a row
// whose folded name was damaged keeps the name as written; one whose two names were both damaged takes the index's,
// with the letter case of each letter that damage did not change. Either way the key's values stay with it.
TEST_F(KeyStoreTest, AKeyWhoseNameWasDamagedComesBackWithItsLetterCase) {
    struct Case {
        const char* name;
        std::vector<size_t> flipped; // in "Softwaresoftware", the key's row's two names side by side
    };
    const Case cases[] = {
        {"the folded name", {13}},
        {"both names", {3, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto store = openStore();
            setInt(*store, create(*store, "Software\\Game"), "score", 7);
        }
        std::string bytes = contents(m_path);
        const size_t names = bytes.find("Softwaresoftware");
        ASSERT_NE(names, std::string::npos);
        for (const size_t at : c.flipped) {
            ASSERT_TRUE(testsupport::overwrite(m_path, names + at,
                                               std::string(1, static_cast<char>(bytes[names + at] ^ 0x10))));
        }

        KeyStore::ProgramStore opened = KeyStore::openForProgram(m_path);
        ASSERT_TRUE(opened.store) << opened.problem;
        ASSERT_NE(opened.movedTo, "");
        std::vector<std::string> keys;
        ASSERT_EQ(opened.store->listSubKeys(opened.store->hive(KeyStore::Hive::CurrentUser), keys), Status::Ok);
        EXPECT_EQ(keys, std::vector<std::string>{"Software"});
        EXPECT_EQ(read(*opened.store, find(*opened.store, "Software\\Game"), "score"), std::string("\x07\0\0\0", 4));
        opened.store.reset();
        std::filesystem::remove_all(m_folder / "data");
    }
}

// Values are read past a damaged page wherever their row ids lie, from the lowest that SQLite can hold to the highest:
// with each page of values damaged in turn, the fresh store holds every value that its row id still finds.
TEST_F(KeyStoreTest, ValuesAreReadPastADamagedPageWhereverTheirRowIdsLie) {
    constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
    constexpr int64_t kHighest = std::numeric_limits<int64_t>::max();
    const std::vector<int64_t> seqs = {kLowest,   kLowest + 1,     -1000,     -999,         0,       1, 2, 3,
                                       1LL << 40, (1LL << 40) + 1, 1LL << 62, kHighest - 1, kHighest};
    const std::string whole = m_folder / "whole.sqlite3";
    {
        const KeyStore::OpenResult opened = KeyStore::open(whole);
        ASSERT_TRUE(opened.store) << opened.error;
        create(*opened.store, "Game");
    }
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(whole.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        // Two values fill a page.
        sqlite3_prepare_v2(
            db,
            "INSERT INTO vals(seq, key, name, fold, type, data) SELECT ?1, id, ?2, ?2, 3, zeroblob(1500) "
            "FROM keys WHERE fold = CAST('game' AS BLOB)",
            -1, &insert, nullptr);
        for (const int64_t seq : seqs) {
            const std::string name = "v" + std::to_string(seq);
            sqlite3_bind_int64(insert, 1, seq);
            sqlite3_bind_blob(insert, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    std::vector<int> leaves;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(whole.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* find = nullptr;
        sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = 'vals' AND pagetype = 'leaf'", -1, &find,
                           nullptr);
        while (sqlite3_step(find) == SQLITE_ROW) {
            leaves.push_back(sqlite3_column_int(find, 0));
        }
        sqlite3_finalize(find);
        sqlite3_close(db);
    }
    ASSERT_GE(leaves.size(), 5u);
    for (const int leaf : leaves) {
        SCOPED_TRACE("page " + std::to_string(leaf));
        ASSERT_TRUE(plat::fs::createFolders(m_folder / "data/quillamoor"));
        std::filesystem::copy_file(whole, m_path);
        ASSERT_TRUE(testsupport::damagePage(m_path, leaf));
        std::set<std::string> readable;
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            sqlite3_stmt* find = nullptr;
            sqlite3_prepare_v2(db, "SELECT name FROM vals WHERE seq = ?1", -1, &find, nullptr);
            for (const int64_t seq : seqs) {
                sqlite3_bind_int64(find, 1, seq);
                if (sqlite3_step(find) == SQLITE_ROW) {
                    readable.insert("v" + std::to_string(seq));
                }
                sqlite3_reset(find);
            }
            sqlite3_finalize(find);
            sqlite3_close(db);
        }
        ASSERT_LT(readable.size(), seqs.size());
        ASSERT_FALSE(readable.empty());

        const KeyStore::ProgramStore opened = KeyStore::openForProgram(m_path);
        ASSERT_TRUE(opened.store) << opened.problem;
        EXPECT_TRUE(opened.kept);
        const std::vector<std::string> kept = values(*opened.store, find(*opened.store, "Game"));
        EXPECT_EQ(std::set<std::string>(kept.begin(), kept.end()), readable);
        EXPECT_EQ(kept.size(), readable.size());
        std::filesystem::remove_all(m_folder / "data");
    }
}

// A save is carried over into the file as it ends, so the file alone holds it: a program killed after the save
// leaves it there whatever becomes of the log.
TEST_F(KeyStoreTest, AStoredSaveIsInTheFileItself) {
    ChildProcess child([&](int) -> int {
        auto store = openStore();
        KeyStore::Transaction save(*store);
        setInt(*store, create(*store, "Software\\Game"), "score", 7);
        // Killed after the save: nothing is closed.
        _exit(save.commit() ? 0 : 1);
    });
    const ChildProcess::Result result = child.finish();
    ASSERT_TRUE(result.exited && result.exitCode == 0) << result.errors;
    ASSERT_TRUE(std::filesystem::remove(m_path + "-wal"));
    const KeyStore::ProgramStore opened = KeyStore::openForProgram(m_path);
    EXPECT_TRUE(opened.problem.empty()) << opened.problem;
    EXPECT_EQ(read(*opened.store, find(*opened.store, "Software\\Game"), "score"), std::string("\x07\0\0\0", 4));
}

// Damage met while the program's store is in use (here an index that points into another table) is dealt with as
// at the open: the file goes aside, and the store goes on in a fresh file with everything that can still be read,
// under the same handles; the program is told once.
TEST_F(KeyStoreTest, DamageFoundInUseMovesTheFileAsideAndKeepsWhatCanBeRead) {
    KeyStore::ProgramStore opened = KeyStore::openForProgram(m_path);
    ASSERT_TRUE(opened.problem.empty()) << opened.problem;
    KeyStore& store = *opened.store;
    const KeyStore::KeyId game = create(store, "Software\\Game");
    setInt(store, game, "score", 7);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(m_path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db,
                               "PRAGMA writable_schema=ON;"
                               "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE name = "
                               "'vals') WHERE name = 'sqlite_autoindex_keys_1';"
                               "PRAGMA schema_version=100;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    EXPECT_EQ(find(store, "Software\\Game"), game);
    EXPECT_EQ(read(store, game, "score"), std::string("\x07\0\0\0", 4));
    const std::string notice = store.takeDamageNotice();
    EXPECT_EQ(notice.rfind(
                  "The settings file " + m_path + " was damaged, so it has been moved to " + m_path + ".damaged-", 0),
              0u)
        << notice;
    EXPECT_EQ(store.takeDamageNotice(), "");
    setInt(store, game, "level", 2);
    opened.store.reset();

    auto again = openStore();
    ASSERT_TRUE(again);
    const KeyStore::KeyId kept = find(*again, "Software\\Game");
    EXPECT_EQ(read(*again, kept, "score"), std::string("\x07\0\0\0", 4));
    EXPECT_EQ(read(*again, kept, "level"), std::string("\x02\0\0\0", 4));
}

// Where no store can be kept at the path, one in memory stands in and the path is left as it was; a store
// that can still be read starts the one in memory as its copy.
TEST_F(KeyStoreTest, AProgramsStoreThatCannotBeKeptGivesWayToOneInMemory) {
    m_folder.write("file", "not a folder");
    ASSERT_TRUE(plat::fs::createFolders(m_folder / "stores/folder.sqlite3"));
    ASSERT_EQ(symlink((m_folder / "elsewhere").c_str(), (m_folder / "stores/linked.sqlite3").c_str()), 0);
    for (const std::string& path : {m_folder / "file/quillamoor/registry.sqlite3", m_folder / "stores/folder.sqlite3",
                                    m_folder / "stores/linked.sqlite3"}) {
        SCOPED_TRACE(path);
        KeyStore::ProgramStore opened = KeyStore::openForProgram(path);
        ASSERT_TRUE(opened.store);
        EXPECT_TRUE(opened.inMemory);
        EXPECT_FALSE(opened.copied);
        EXPECT_TRUE(opened.movedTo.empty());
        EXPECT_FALSE(opened.problem.empty());
        setInt(*opened.store, create(*opened.store, "Software"), "x", 1);
        EXPECT_EQ(read(*opened.store, find(*opened.store, "Software"), "x"), std::string("\x01\0\0\0", 4));
    }
    EXPECT_EQ(contents(m_folder / "file"), "not a folder");
    EXPECT_EQ(plat::fs::entryKind(m_folder / "stores/folder.sqlite3"), plat::fs::EntryKind::Folder);
    EXPECT_EQ(plat::fs::entryKind(m_folder / "elsewhere"), plat::fs::EntryKind::Missing);

    auto store = openStore();
    ASSERT_TRUE(store);
    setInt(*store, create(*store, "Software\\Game"), "score", 7);
    KeyStore::OpenResult copy = KeyStore::openInMemory(store.get());
    ASSERT_TRUE(copy.store) << copy.error;
    const KeyStore::KeyId game = find(*copy.store, "Software\\Game");
    EXPECT_EQ(read(*copy.store, game, "score"), std::string("\x07\0\0\0", 4));
    setInt(*copy.store, game, "score", 8);
    EXPECT_EQ(read(*store, find(*store, "Software\\Game"), "score"), std::string("\x07\0\0\0", 4));
}

// From here on no file of the process grows past a few bytes, as on a full disk; with restore, writes grow files
// again. Only for a child process.
void fillTheDisk(bool restore = false) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = restore ? limit.rlim_max : 3;
    setrlimit(RLIMIT_FSIZE, &limit);
}

// A whole store opened on a full disk, where the program's own open cannot make the journal files it needs (and
// leaves stubs of them: an empty log, a few bytes of index), or finds such stubs from an earlier start: the
// program reads the store's progress into memory and writes nothing over the file.
TEST_F(KeyStoreTest, AWholeStoreIsReadOnAFullDiskWhateverItsJournalFilesHold) {
    {
        auto store = openStore();
        setInt(*store, create(*store, "Software\\Game"), "score", 7);
    }
    const std::string file = contents(m_path);
    for (const bool stubsBefore : {false, true}) {
        SCOPED_TRACE(stubsBefore ? "stubs left by an earlier start" : "no journal files");
        if (stubsBefore) {
            m_folder.write("data/quillamoor/registry.sqlite3-wal", "");
            m_folder.write("data/quillamoor/registry.sqlite3-shm", "\x01\x02\x03");
            // A tool reads it too: an empty log has nothing to read through.
            const KeyStore::OpenResult tool = KeyStore::open(m_path, KeyStore::OpenMode::Existing);
            ASSERT_TRUE(tool.store) << tool.error;
            EXPECT_EQ(read(*tool.store, find(*tool.store, "Software\\Game"), "score"), std::string("\x07\0\0\0", 4));
        }
        ChildProcess child([&](int) {
            fillTheDisk();
            const KeyStore::ProgramStore opened = KeyStore::openForProgram(m_path);
            if (!opened.inMemory || !opened.copied || opened.problem.empty()) {
                return 1;
            }
            return read(*opened.store, find(*opened.store, "Software\\Game"), "score") == std::string("\x07\0\0\0", 4)
                       ? 0
                       : 2;
        });
        const ChildProcess::Result result = child.finish();
        ASSERT_TRUE(result.exited) << result.errors;
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_EQ(contents(m_path), file);
    }
}

// A store that cannot be written at the start (a full disk) is read into memory and says so as a failed save;
// each save tries the file again, and the first that can write it stores the whole session there.
TEST_F(KeyStoreTest, AStoreOnAFullDiskAtTheStartIsWrittenOnceThereIsRoom) {
    {
        auto store = openStore();
        setInt(*store, create(*store, "Software\\Game"), "score", 7);
    }
    ChildProcess child([&](int output) {
        fillTheDisk();
        const KeyStore::ProgramStore opened = KeyStore::openForProgram(m_path);
        KeyStore& store = *opened.store;
        std::string seen = opened.retrying ? "retrying" : "not retrying";
        seen += store.lastWriteFailure().empty() ? "" : " reported";
        const KeyStore::KeyId game = find(store, "Software\\Game");
        for (const int score : {8, 9}) {
            fillTheDisk(score == 9);
            KeyStore::Transaction save(store);
            setInt(store, game, "score", score);
            setInt(store, create(store, "Software\\Game\\Chapter" + std::to_string(score)), "done", 1);
            seen += save.commit() ? " stored" : " failed";
            seen += store.lastWriteFailure().empty() ? "" : " reported";
        }
        (void)!write(output, seen.data(), seen.size());
        return 0;
    });
    const ChildProcess::Result result = child.finish();
    ASSERT_TRUE(result.exited) << result.errors;
    EXPECT_EQ(result.output, "retrying reported stored reported stored");
    auto store = openStore();
    EXPECT_EQ(read(*store, find(*store, "Software\\Game"), "score"), std::string("\x09\0\0\0", 4));
    EXPECT_NE(find(*store, "Software\\Game\\Chapter8"), KeyStore::kNoKey);
    EXPECT_NE(find(*store, "Software\\Game\\Chapter9"), KeyStore::kNoKey);
}

// A save that cannot be stored (the disk filled meanwhile) leaves what was stored before and is reported, with its
// cause, until a later save is stored; a save abandoned on purpose is no failure.
TEST_F(KeyStoreTest, ASaveThatFailsIsReportedAndTheNextOneIsTriedAgain) {
    ChildProcess child([&](int output) {
        auto store = openStore();
        const KeyStore::KeyId game = create(*store, "Software\\Game");
        setInt(*store, game, "score", 7);
        {
            KeyStore::Transaction abandoned(*store);
            setInt(*store, game, "score", 1);
        }
        std::string seen = "[" + store->lastWriteFailure() + "]";
        fillTheDisk();
        for (int score : {8, 9}) {
            KeyStore::Transaction save(*store);
            int32_t value = score;
            store->setValue(game, "score", ValueType::Int32, &value, sizeof value);
            seen += save.commit() ? " stored" : " failed";
            // Named with the cause the system gives, not only SQLite's word for any failed write.
            const std::string failure = store->lastWriteFailure();
            seen += failure.empty() ? "" : failure.find("(File too large)") != std::string::npos ? " too large" : " ?";
        }
        seen += " " + std::to_string(read(*store, game, "score")[0]);
        fillTheDisk(true);
        {
            KeyStore::Transaction save(*store);
            int32_t value = 10;
            store->setValue(game, "score", ValueType::Int32, &value, sizeof value);
            seen += save.commit() ? " stored" : " failed";
            seen += store->lastWriteFailure().empty() ? "" : " reported";
        }
        (void)!write(output, seen.data(), seen.size());
        return 0;
    });
    const ChildProcess::Result result = child.finish();
    ASSERT_TRUE(result.exited) << result.errors;
    EXPECT_EQ(result.output, "[] failed too large failed too large 7 stored");
    auto store = openStore();
    EXPECT_EQ(read(*store, find(*store, "Software\\Game"), "score"), std::string("\x0a\0\0\0", 4));
}

// Links among the folders are the user's own arrangement and are followed: a data home behind a link, or a
// linked store folder. Only a link in place of the store itself is refused, and nothing is made for it.
TEST_F(KeyStoreTest, OpensThroughLinkedFolders) {
    ASSERT_TRUE(plat::fs::createFolders(m_folder / "disk/share/quillamoor"));
    ASSERT_EQ(symlink((m_folder / "disk/share").c_str(), (m_folder / "home").c_str()), 0);
    ASSERT_TRUE(plat::fs::createFolders(m_folder / "real/quillamoor"));
    ASSERT_EQ(symlink((m_folder / "real/quillamoor").c_str(), (m_folder / "disk/share/linked").c_str()), 0);
    for (const std::string& path :
         {m_folder / "home/quillamoor/registry.sqlite3", m_folder / "home/linked/registry.sqlite3"}) {
        {
            KeyStore::OpenResult opened = KeyStore::open(path);
            ASSERT_TRUE(opened.store) << path << ": " << opened.error;
            setInt(*opened.store, create(*opened.store, "Software"), "x", 1);
        }
        KeyStore::OpenResult again = KeyStore::open(path, KeyStore::OpenMode::Existing);
        ASSERT_TRUE(again.store) << path << ": " << again.error;
        EXPECT_EQ(read(*again.store, find(*again.store, "Software"), "x"), std::string("\1\0\0\0", 4)) << path;
    }
    EXPECT_EQ(modeOf(m_folder / "disk/share/quillamoor/registry.sqlite3"), 0600);
    EXPECT_EQ(modeOf(m_folder / "real/quillamoor/registry.sqlite3"), 0600);

    // A link to a good store, in a linked folder, is still a link.
    ASSERT_EQ(symlink((m_folder / "real/quillamoor/registry.sqlite3").c_str(),
                      (m_folder / "home/quillamoor/other.sqlite3").c_str()),
              0);
    const std::string before = contents(m_folder / "real/quillamoor/registry.sqlite3");
    for (const KeyStore::OpenMode mode : {KeyStore::OpenMode::Create, KeyStore::OpenMode::Existing}) {
        const KeyStore::OpenResult refused = KeyStore::open(m_folder / "home/quillamoor/other.sqlite3", mode);
        EXPECT_FALSE(refused.store);
        EXPECT_NE(refused.error.find("symbolic link"), std::string::npos) << refused.error;
    }
    EXPECT_EQ(contents(m_folder / "real/quillamoor/registry.sqlite3"), before);
}

// A FIFO or a folder where the store should be is refused at once, in either mode, never waited on.
TEST_F(KeyStoreTest, RefusesAFifoOrAFolderWithoutBlocking) {
    ASSERT_EQ(mkfifo((m_folder / "fifo.sqlite3").c_str(), 0600), 0);
    ASSERT_TRUE(plat::fs::createFolders(m_folder / "folder.sqlite3"));
    struct Case {
        std::string name;
        std::string reason;
    };
    for (const Case& c : {Case{"fifo.sqlite3", "not a regular file"}, Case{"folder.sqlite3", "is a folder"}}) {
        for (const KeyStore::OpenMode mode : {KeyStore::OpenMode::Create, KeyStore::OpenMode::Existing}) {
            const KeyStore::OpenResult refused = KeyStore::open(m_folder / c.name, mode);
            EXPECT_FALSE(refused.store) << c.name;
            EXPECT_NE(refused.error.find(c.name), std::string::npos) << refused.error;
            EXPECT_NE(refused.error.find(c.reason), std::string::npos) << refused.error;
        }
    }
    EXPECT_EQ(plat::fs::entryKind(m_folder / "fifo.sqlite3-wal"), plat::fs::EntryKind::Missing);
}

// A tool reads a closed store as it is: no write-ahead log or index is left beside it, and a store in a
// folder the tool may not write is read all the same.
TEST_F(KeyStoreTest, AToolReadsAClosedStoreLeavingNothingBeside) {
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        setInt(*store, create(*store, "Software"), "x", 5);
    }
    const std::string folder = m_folder / "data/quillamoor";
    ASSERT_EQ(plat::fs::entryKind(m_path + "-wal"), plat::fs::EntryKind::Missing);
    for (const bool readOnlyFolder : {false, true}) {
        ASSERT_EQ(chmod(folder.c_str(), readOnlyFolder ? 0500 : 0700), 0);
        {
            KeyStore::OpenResult opened = KeyStore::open(m_path, KeyStore::OpenMode::Existing);
            ASSERT_TRUE(opened.store) << opened.error;
            EXPECT_EQ(read(*opened.store, find(*opened.store, "Software"), "x"), std::string("\5\0\0\0", 4));
        }
        EXPECT_EQ(plat::fs::entryKind(m_path + "-wal"), plat::fs::EntryKind::Missing) << readOnlyFolder;
        EXPECT_EQ(plat::fs::entryKind(m_path + "-shm"), plat::fs::EntryKind::Missing) << readOnlyFolder;
    }
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);

    // While the program has the store open, a tool reads through its log and sees its latest writes.
    auto writer = openStore();
    ASSERT_TRUE(writer);
    setInt(*writer, find(*writer, "Software"), "x", 6);
    KeyStore::OpenResult reader = KeyStore::open(m_path, KeyStore::OpenMode::Existing);
    ASSERT_TRUE(reader.store) << reader.error;
    EXPECT_EQ(read(*reader.store, find(*reader.store, "Software"), "x"), std::string("\6\0\0\0", 4));
}

// A tool's open reads only what is a store of this layout; any other file is refused and left exactly as it was.
TEST_F(KeyStoreTest, AToolsOpenChangesNothing) {
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        setInt(*store, create(*store, "Software"), "x", 7);
    }
    // Closed, the store is one file again, its header as SQLite wrote it.
    const std::string stored = contents(m_path);
    ASSERT_EQ(stored.substr(0, 16), std::string("SQLite format 3\0", 16));
    ASSERT_EQ(modeOf(m_path + "-wal"), -1);

    // The header's layout version (user_version) at 60, and the journal kind at 18 and 19 (1: rollback, 2: WAL).
    const auto patched = [&stored](uint8_t layout, uint8_t journal) {
        std::string bytes = stored;
        bytes[63] = static_cast<char>(layout);
        bytes[18] = bytes[19] = static_cast<char>(journal);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    for (const Case& c : {Case{"empty", "", "not a key store"}, Case{"foreign", patched(0, 1), "not a key store"},
                          Case{"newer", patched(2, 1), "newer version"}}) {
        const std::string path = m_folder / (std::string(c.name) + ".sqlite3");
        m_folder.write(std::string(c.name) + ".sqlite3", c.bytes);
        const KeyStore::OpenResult opened = KeyStore::open(path, KeyStore::OpenMode::Existing);
        EXPECT_FALSE(opened.store) << c.name;
        EXPECT_NE(opened.error.find(path), std::string::npos) << opened.error;
        EXPECT_NE(opened.error.find(c.reason), std::string::npos) << opened.error;
        EXPECT_TRUE(contents(path) == c.bytes) << c.name << " was changed";
        EXPECT_EQ(modeOf(path + "-wal"), -1) << c.name;
    }

    // The store itself reads, and refuses to be written.
    const KeyStore::OpenResult opened = KeyStore::open(m_path, KeyStore::OpenMode::Existing);
    ASSERT_TRUE(opened.store) << opened.error;
    const KeyStore::KeyId software = find(*opened.store, "Software");
    EXPECT_EQ(read(*opened.store, software, "x"), std::string("\7\0\0\0", 4));
    const int32_t value = 8;
    EXPECT_EQ(opened.store->setValue(software, "x", ValueType::Int32, &value, sizeof value), Status::Failed);
    EXPECT_TRUE(contents(m_path) == stored) << "the store was changed";
}

TEST_F(KeyStoreTest, NamesIgnoreLetterCaseAndKeepTheirStoredForm) {
    auto store = openStore();
    const KeyStore::KeyId game = create(*store, "Software\\Velmaris\\Quillamoor");
    EXPECT_EQ(find(*store, "SOFTWARE\\velmaris\\QUILLAMOOR"), game);
    EXPECT_EQ(find(*store, "Software\\Velmaris\\Quillamoor\\"), game);

    setInt(*store, game, "HighScore", 1);
    setInt(*store, game, "HIGHSCORE", 2);
    EXPECT_EQ(values(*store, game), std::vector<std::string>{"HighScore"});
    EXPECT_EQ(read(*store, game, "highscore"), std::string("\2\0\0\0", 4));

    std::vector<std::string> subKeys;
    ASSERT_EQ(store->listSubKeys(find(*store, "software"), subKeys), Status::Ok);
    EXPECT_EQ(subKeys, std::vector<std::string>{"Velmaris"});

    // CP1252 letters fold with their partners; signs that only look like pairs do not.
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    for (const Case& c : {Case{"\xC9t\xE9", "\xE9T\xC9", true}, Case{"\x8A", "\x9A", true}, Case{"\x8C", "\x9C", true},
                          Case{"\x8E", "\x9E", true}, Case{"\x9F", "\xFF", true}, Case{"\xD7", "\xF7", false},
                          Case{"\xDF", "\xFF", false}, Case{"[", "{", false}}) {
        const KeyStore::KeyId key = create(*store, std::string("Pairs\\") + c.a);
        EXPECT_EQ(find(*store, std::string("Pairs\\") + c.b) == key, c.same) << c.a << " " << c.b;
        setInt(*store, key, c.a, 7);
        EXPECT_EQ(read(*store, key, c.b) != "missing", c.same) << c.a << " " << c.b;
    }
}

TEST_F(KeyStoreTest, ListsInCreationOrderAndAnOverwriteKeepsItsPlace) {
    auto store = openStore();
    const KeyStore::KeyId key = create(*store, "Order");
    for (const char* name : {"zeta", "alpha", "mid"}) {
        setInt(*store, key, name, 1);
        create(*store, std::string("Order\\") + name);
    }
    setInt(*store, key, "ALPHA", 2);
    ASSERT_EQ(store->deleteValue(key, "zeta"), Status::Ok);
    setInt(*store, key, "Zeta", 3);
    EXPECT_EQ(values(*store, key), (std::vector<std::string>{"alpha", "mid", "Zeta"}));

    ASSERT_EQ(store->deleteKey(key, "zeta"), Status::Ok);
    create(*store, "Order\\zeta");
    std::vector<std::string> subKeys;
    ASSERT_EQ(store->listSubKeys(key, subKeys), Status::Ok);
    EXPECT_EQ(subKeys, (std::vector<std::string>{"alpha", "mid", "zeta"}));
}

TEST_F(KeyStoreTest, ValuesOfEveryTypeSurviveClosingAndReopening) {
    const std::string large(300000, '\xA5');
    struct Case {
        std::string name;
        ValueType type;
        std::string data;
    };
    const std::vector<Case> cases = {
        {"text", ValueType::String, std::string("caf\xE9\0", 5)},
        {"int", ValueType::Int32, std::string("\xFF\xFF\xFF\x7F", 4)},
        {"empty", ValueType::Binary, ""},
        {"zeros", ValueType::Binary, std::string("\0\1\0\xFF", 4)},
        {"large", ValueType::Binary, large},
        {"", ValueType::String, std::string("default\0", 8)},
    };
    {
        auto store = openStore();
        const KeyStore::KeyId key = create(*store, "Software\\Types");
        for (const Case& c : cases) {
            ASSERT_EQ(store->setValue(key, c.name, c.type, c.data.data(), c.data.size()), Status::Ok) << c.name;
        }
    }
    auto store = openStore();
    const KeyStore::KeyId key = find(*store, "Software\\Types");
    ASSERT_NE(key, KeyStore::kNoKey);
    for (const Case& c : cases) {
        KeyStore::Value value;
        ASSERT_EQ(store->queryValue(key, c.name, value), Status::Ok) << c.name;
        EXPECT_EQ(value.type, c.type) << c.name;
        EXPECT_EQ(value.data, bytes(c.data)) << c.name;
    }
}

TEST_F(KeyStoreTest, KeysAreDeletedOnlyWithoutSubKeys) {
    auto store = openStore();
    const KeyStore::KeyId parent = create(*store, "Users");
    const KeyStore::KeyId alice = create(*store, "Users\\Alice\\Progress");
    const KeyStore::KeyId aliceKey = find(*store, "Users\\Alice");
    setInt(*store, aliceKey, "level", 3);

    EXPECT_EQ(store->deleteKey(parent, "alice"), Status::HasSubKeys);
    EXPECT_EQ(read(*store, aliceKey, "level"), std::string("\3\0\0\0", 4));
    EXPECT_EQ(store->deleteKey(parent, "Alice\\Progress"), Status::Ok);
    EXPECT_EQ(store->deleteKey(parent, "ALICE"), Status::Ok);
    EXPECT_EQ(store->deleteKey(parent, "Alice"), Status::NotFound);

    // Handles to deleted keys stay dead, even once a key of the same name exists again.
    create(*store, "Users\\Alice");
    EXPECT_EQ(read(*store, aliceKey, "level"), "missing");
    int32_t one = 1;
    EXPECT_EQ(store->setValue(alice, "x", ValueType::Int32, &one, 4), Status::NotFound);
    std::vector<std::string> names;
    EXPECT_EQ(store->listValues(aliceKey, names), Status::NotFound);

    // The empty path would be the parent itself; the root keys are never deleted.
    EXPECT_EQ(store->deleteKey(parent, ""), Status::BadName);
    EXPECT_NE(find(*store, "Users"), KeyStore::kNoKey);
    EXPECT_EQ(store->deleteValue(parent, "never"), Status::NotFound);
}

TEST_F(KeyStoreTest, RefusesEmptyAndOverlongKeyNames) {
    auto store = openStore();
    const KeyStore::KeyId hive = store->hive(KeyStore::Hive::CurrentUser);
    KeyStore::KeyId key = KeyStore::kNoKey;
    for (const std::string& path : {std::string("a\\\\b"), std::string("\\a"), std::string("\\"), std::string(256, 'n'),
                                    "a\\" + std::string(256, 'n')}) {
        EXPECT_EQ(store->createKey(hive, path, key), Status::BadName) << path;
    }
    EXPECT_EQ(find(*store, "a"), KeyStore::kNoKey) << "a refused path leaves nothing behind";
    EXPECT_EQ(store->createKey(hive, std::string(255, 'n'), key), Status::Ok);
    // A user's name is a key name like any other, whatever it looks like as a file path.
    bool created = false;
    EXPECT_EQ(store->createKey(hive, "users\\../../etc/passwd", key, &created), Status::Ok);
    EXPECT_TRUE(created);
    EXPECT_EQ(modeOf(m_folder / "data/etc"), -1);
}

TEST_F(KeyStoreTest, ASaveCommitsWholeOrNotAtAll) {
    {
        auto store = openStore();
        const KeyStore::KeyId key = create(*store, "Save");
        setInt(*store, key, "before", 1);
        {
            KeyStore::Transaction save(*store);
            setInt(*store, key, "kept", 2);
            create(*store, "Save\\Child");
            EXPECT_TRUE(save.commit());
        }
        {
            KeyStore::Transaction save(*store);
            setInt(*store, key, "dropped", 3);
            create(*store, "Save\\Dropped");
            // Inside the save its writes are seen; it ends without commit.
            EXPECT_NE(read(*store, key, "dropped"), "missing");
        }
        {
            // An inner scope's commit only hands its writes on.
            KeyStore::Transaction outer(*store);
            {
                KeyStore::Transaction inner(*store);
                setInt(*store, key, "innerCommitted", 4);
                EXPECT_TRUE(inner.commit());
            }
        }
        {
            // An inner scope that ends without commit spoils the whole save.
            KeyStore::Transaction outer(*store);
            setInt(*store, key, "outerWrite", 5);
            { KeyStore::Transaction inner(*store); }
            EXPECT_EQ(store->setValue(key, "afterwards", ValueType::Binary, "x", 1), Status::Failed);
            EXPECT_FALSE(outer.commit());
        }
        setInt(*store, key, "after", 6);
    }
    auto store = openStore();
    const KeyStore::KeyId key = find(*store, "Save");
    EXPECT_EQ(values(*store, key), (std::vector<std::string>{"before", "kept", "after"}));
    EXPECT_NE(find(*store, "Save\\Child"), KeyStore::kNoKey);
    EXPECT_EQ(find(*store, "Save\\Dropped"), KeyStore::kNoKey);
}

TEST_F(KeyStoreTest, AnotherThreadsWriteIsNotPartOfASave) {
    auto store = openStore();
    const KeyStore::KeyId key = create(*store, "Shared");
    std::thread other;
    {
        KeyStore::Transaction save(*store);
        setInt(*store, key, "mine", 1);
        // The other thread's write waits for the save to end, so the save's rollback cannot take it along.
        other = std::thread([&] { setInt(*store, key, "theirs", 2); });
    }
    other.join();
    EXPECT_EQ(values(*store, key), std::vector<std::string>{"theirs"});
}

TEST_F(KeyStoreTest, TwoThreadsWriteAndReadTheSameStore) {
    auto store = openStore();
    constexpr int kCount = 200;
    auto work = [&](const std::string& own) {
        const KeyStore::KeyId key = create(*store, "Threads\\" + own);
        const KeyStore::KeyId shared = create(*store, "Threads\\Shared");
        for (int i = 0; i < kCount; ++i) {
            const std::string name = own + std::to_string(i);
            if (i % 10 == 0) {
                KeyStore::Transaction save(*store);
                setInt(*store, shared, name, i);
                setInt(*store, key, name, i);
                EXPECT_TRUE(save.commit());
            } else {
                setInt(*store, key, name, i);
            }
            EXPECT_EQ(read(*store, key, name), std::string(reinterpret_cast<const char*>(&i), 4));
        }
    };
    std::thread first(work, "a");
    std::thread second(work, "b");
    first.join();
    second.join();
    for (const char* own : {"a", "b"}) {
        EXPECT_EQ(values(*store, find(*store, std::string("Threads\\") + own)).size(), size_t{kCount}) << own;
    }
    EXPECT_EQ(values(*store, find(*store, "Threads\\Shared")).size(), size_t{2 * kCount / 10});
}

// The child writes single values ("W i" once each has returned) and, every fourth step, a save that makes a
// key with three values ("T i" once it has committed). At holdAt it stops inside a save ("H i") and waits.
int writeBurst(const std::string& path, int output, int holdAt) {
    KeyStore::OpenResult opened = KeyStore::open(path);
    if (!opened.store) {
        return 3;
    }
    KeyStore& store = *opened.store;
    KeyStore::KeyId burst = KeyStore::kNoKey;
    if (store.createKey(store.hive(KeyStore::Hive::CurrentUser), "Burst", burst) != Status::Ok) {
        return 4;
    }
    for (int32_t i = 0; i < 200000; ++i) {
        if (i % 4 != 3) {
            if (store.setValue(burst, "w" + std::to_string(i), ValueType::Int32, &i, 4) != Status::Ok) {
                return 5;
            }
            dprintf(output, "W %d\n", static_cast<int>(i));
            continue;
        }
        KeyStore::Transaction save(store);
        KeyStore::KeyId key = KeyStore::kNoKey;
        if (store.createKey(burst, "t" + std::to_string(i), key) != Status::Ok) {
            return 6;
        }
        for (const char* name : {"a", "b", "c"}) {
            if (store.setValue(key, name, ValueType::Int32, &i, 4) != Status::Ok) {
                return 7;
            }
            if (i == holdAt && name[0] == 'b') {
                dprintf(output, "H %d\n", static_cast<int>(i));
                for (;;) {
                    pause();
                }
            }
        }
        if (!save.commit()) {
            return 8;
        }
        dprintf(output, "T %d\n", static_cast<int>(i));
    }
    return 0;
}

TEST_F(KeyStoreTest, AProcessKilledWhileWritingLeavesEveryFinishedWriteAndNoPartOfASave) {
    struct Case {
        const char* file;
        int holdAt;        // -1: killed wherever the burst has got to
        const char* until; // killed once this has been reported
    };
    for (const Case& c : {Case{"burst.sqlite3", -1, "W 1500\n"}, Case{"held.sqlite3", 403, "H 403\n"}}) {
        SCOPED_TRACE(c.file);
        const std::string path = m_folder / c.file;
        ChildProcess child([&](int output) { return writeBurst(path, output, c.holdAt); });
        // Generous: on a loaded machine the child's writes may crawl.
        ASSERT_TRUE(child.waitForOutput(c.until, 120000)) << "the child did not get that far";
        // Kills the child with SIGKILL at once, wherever it is.
        const ChildProcess::Result result = child.finish(0);
        ASSERT_FALSE(result.exited) << result.exitCode << " " << result.errors;
        EXPECT_EQ(result.signal, SIGKILL);

        KeyStore::OpenResult opened = KeyStore::open(path);
        ASSERT_TRUE(opened.store) << opened.error;
        KeyStore& store = *opened.store;
        const KeyStore::KeyId burst = find(store, "Burst");
        ASSERT_NE(burst, KeyStore::kNoKey);

        std::istringstream reports(result.output);
        char kind = 0;
        int index = 0;
        int singles = 0;
        std::set<std::string> committed;
        while (reports >> kind >> index) {
            if (kind == 'W') {
                ++singles;
                EXPECT_EQ(read(store, burst, "w" + std::to_string(index)),
                          std::string(reinterpret_cast<const char*>(&index), 4));
            } else if (kind == 'T') {
                committed.insert("t" + std::to_string(index));
            }
        }
        EXPECT_GT(singles, 0);
        EXPECT_FALSE(committed.empty());

        std::vector<std::string> saves;
        ASSERT_EQ(store.listSubKeys(burst, saves), Status::Ok);
        for (const std::string& name : committed) {
            EXPECT_NE(find(store, "Burst\\" + name), KeyStore::kNoKey) << name;
        }
        // A save that did not report its commit may have made it before the kill, but only whole.
        for (const std::string& name : saves) {
            EXPECT_EQ(values(store, find(store, "Burst\\" + name)), (std::vector<std::string>{"a", "b", "c"})) << name;
        }
        if (c.holdAt >= 0) {
            EXPECT_EQ(find(store, "Burst\\t" + std::to_string(c.holdAt)), KeyStore::kNoKey);
            EXPECT_EQ(saves.size(), committed.size());
        }
    }
}

} // namespace
