// Tests of the key store's repair of a damaged store: a kill after every change on the disk that the repair makes, a
// table whose columns another hand changed, a header whose version or schema format does not fit its tables, names
// that do not fold to their folded names or folded names that fold no name, a repair beside a store it does not belong
// to, and a write-ahead log damaged in its middle or in its header.
#include "plat/FileSystem.h"
#include "plat/store/KeyStore.h"
#include "plat/store/WalChecksum.h"
#include "plat/store/WriteAheadLog.h"
#include "tests/plat/store/FileChangeKill.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FinishedStoryStore.h"
#include "tests/support/StoreDamage.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using plat::KeyStore;
using plat::WriteAheadLogCheck;
using testsupport::ChildProcess;
using testsupport::readFile;
using testsupport::TempFolder;
using Status = KeyStore::Status;
using LogState = WriteAheadLogCheck::State;

constexpr int kKeys = 60;
constexpr const char* kStoreName = "registry.sqlite3";

void execOn(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A closed store of kKeys keys below the user's hive, key<i> holding its number i as "value", written in one save.
void writeStore(const std::string& path) {
    const KeyStore::OpenResult opened = KeyStore::open(path);
    ASSERT_TRUE(opened.store) << opened.error;
    KeyStore& store = *opened.store;
    KeyStore::Transaction save(store);
    for (int32_t i = 0; i < kKeys; ++i) {
        KeyStore::KeyId key = KeyStore::kNoKey;
        ASSERT_EQ(store.createKey(store.hive(KeyStore::Hive::CurrentUser), "key" + std::to_string(i), key), Status::Ok);
        ASSERT_EQ(store.setValue(key, "value", KeyStore::ValueType::Int32, &i, sizeof i), Status::Ok);
    }
    ASSERT_TRUE(save.commit());
}

// The store with saves that its log alone holds, as a program killed before it carried them over leaves it: save i
// gives key<i> the number 1000 + i, one frame each.
void writeLoggedSaves(const std::string& path, int saves) {
    writeStore(path);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
    for (int i = 0; i < saves; ++i) {
        sqlite3_stmt* update = nullptr;
        sqlite3_prepare_v2(db,
                           "UPDATE vals SET data = ?1 WHERE key = (SELECT id FROM keys WHERE fold = CAST(?2 AS BLOB))",
                           -1, &update, nullptr);
        const int32_t number = 1000 + i;
        const std::string name = "key" + std::to_string(i);
        sqlite3_bind_blob(update, 1, &number, sizeof number, SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(update), SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_finalize(update);
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
}

void flipByte(const std::string& path, std::uint64_t at) {
    const std::string bytes = readFile(path);
    ASSERT_LT(at, bytes.size());
    ASSERT_TRUE(testsupport::overwrite(path, at, std::string(1, static_cast<char>(~bytes[at]))));
}

// The log's header made to name another page size, with a checksum that holds for it.
void setLogPageSize(const std::string& log, std::uint32_t size) {
    std::string header = readFile(log).substr(0, 32);
    ASSERT_EQ(header.size(), 32u);
    const auto put = [&](size_t at, std::uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            header[at + i] = static_cast<char>(word >> (24 - 8 * i));
        }
    };
    put(8, size);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(header.data());
    const plat::WalChecksum sum = plat::WalChecksum{}.add(bytes, 24, (plat::bigEndian32(bytes) & 1) != 0);
    put(24, sum.s0);
    put(28, sum.s1);
    ASSERT_TRUE(testsupport::overwrite(log, 0, header));
}

// Where frame (counted from 1) of a log of 4096-byte pages starts.
std::uint64_t frameAt(int frame) {
    return 32 + static_cast<std::uint64_t>(frame - 1) * (24 + testsupport::kStorePageSize);
}

// Every key and value of the closed store at path, one line each in id order, as SQLite reads them.
std::string rowsOf(const std::string& path) {
    sqlite3* db = nullptr;
    std::ostringstream rows;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        for (const char* sql : {"SELECT id, coalesce(parent, 0), hex(name), hex(fold) FROM keys ORDER BY id",
                                "SELECT seq, key, hex(name), hex(fold), type, hex(data) FROM vals ORDER BY seq"}) {
            sqlite3_stmt* select = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &select, nullptr);
            while (sqlite3_step(select) == SQLITE_ROW) {
                for (int column = 0; column < sqlite3_column_count(select); ++column) {
                    rows << reinterpret_cast<const char*>(sqlite3_column_text(select, column)) << ' ';
                }
                rows << '\n';
            }
            sqlite3_finalize(select);
        }
    }
    sqlite3_close(db);
    return rows.str();
}

// The number key<i> holds, or -1.
int numberOf(KeyStore& store, int i) {
    KeyStore::KeyId key = KeyStore::kNoKey;
    KeyStore::Value value;
    if (store.openKey(store.hive(KeyStore::Hive::CurrentUser), "key" + std::to_string(i), key) != Status::Ok ||
        store.queryValue(key, "value", value) != Status::Ok || value.data.size() != 4) {
        return -1;
    }
    int32_t number = 0;
    std::memcpy(&number, value.data.data(), sizeof number);
    return number;
}

// A save lands in the store and is there when it is opened again.
void expectASaveLands(KeyStore::ProgramStore opened, const std::string& path) {
    {
        KeyStore& store = *opened.store;
        KeyStore::Transaction save(store);
        KeyStore::KeyId key = KeyStore::kNoKey;
        const int32_t number = 77;
        ASSERT_EQ(store.createKey(store.hive(KeyStore::Hive::CurrentUser), "Later", key), Status::Ok);
        ASSERT_EQ(store.setValue(key, "value", KeyStore::ValueType::Int32, &number, sizeof number), Status::Ok);
        EXPECT_TRUE(save.commit());
        EXPECT_EQ(store.lastWriteFailure(), "");
    }
    opened.store.reset();
    const KeyStore::ProgramStore again = KeyStore::openForProgram(path);
    EXPECT_EQ(again.problem, "") << "told again";
    KeyStore::KeyId key = KeyStore::kNoKey;
    KeyStore::Value value;
    EXPECT_EQ(again.store->openKey(again.store->hive(KeyStore::Hive::CurrentUser), "Later", key), Status::Ok);
    EXPECT_EQ(again.store->queryValue(key, "value", value), Status::Ok);
}

// What lies beside the store in its folder: the damaged store kept aside (its main file, and its log when it had one)
// with the bytes found, and nothing else of a repair. Without a log to hold it against, any log kept aside passes.
void expectKeptAsideOnce(const std::string& folder, const std::string& file, const std::optional<std::string>& log) {
    int asideFiles = 0;
    bool asideLog = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name == kStoreName || name == std::string(kStoreName) + "-wal" ||
            name == std::string(kStoreName) + "-shm") {
            continue;
        }
        ASSERT_EQ(name.rfind(std::string(kStoreName) + ".damaged-", 0), 0u) << name;
        if (name.ends_with("-shm")) {
            continue;
        }
        if (name.ends_with("-wal")) {
            EXPECT_EQ(readFile(entry.path().string()), log.value_or(readFile(entry.path().string()))) << name;
            asideLog = true;
            continue;
        }
        ASSERT_EQ(name.find_first_not_of("0123456789-", std::string(kStoreName).size() + 9), std::string::npos) << name;
        EXPECT_EQ(readFile(entry.path().string()), file) << name;
        ++asideFiles;
    }
    EXPECT_EQ(asideFiles, 1);
    EXPECT_TRUE(asideLog || log.value_or("").empty());
}

// The damaged stores the sweep repairs: each kind found by another check.
struct SweepCase {
    const char* name;
    // Writes the store as the program finds it at its start.
    std::function<void(const std::string& path)> write;
    // Damages the store the program has open, from another connection, before it reads on; none for damage found at
    // the start.
    std::function<bool(const std::string& path)> damageInUse;
};

void PrintTo(const SweepCase& sweep, std::ostream* out) {
    *out << sweep.name;
}

// The keys' index made to point into the values, as an earlier test of damage found in use does.
bool pointTheKeysIndexAtTheValues(const std::string& path) {
    sqlite3* db = nullptr;
    const bool done =
        sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_exec(db,
                     "PRAGMA writable_schema=ON;"
                     "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE name = 'vals') "
                     "WHERE name = 'sqlite_autoindex_keys_1';"
                     "PRAGMA schema_version=100;",
                     nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

const SweepCase kSweepCases[] = {
    {"APageOfTheKeysIndex",
     [](const std::string& path) {
         writeStore(path);
         ASSERT_TRUE(testsupport::damagePage(path, testsupport::rootPage(path, "sqlite_autoindex_keys_1")));
     },
     nullptr},
    {"AFrameInTheMiddleOfTheLog",
     [](const std::string& path) {
         writeLoggedSaves(path, 4);
         ASSERT_TRUE(testsupport::overwrite(path + "-wal", frameAt(2) + 24 + 100, testsupport::noise(16)));
     },
     nullptr},
    {"ARenamedColumn",
     [](const std::string& path) {
         writeStore(path);
         execOn(path, "ALTER TABLE vals RENAME COLUMN data TO datum");
     },
     nullptr},
    {"DamageFoundInUse", writeStore, pointTheKeysIndexAtTheValues},
};

struct RepairRun {
    bool killed = false;
    bool told = false;
};

// The program's start on the store at path, in a child ended right after its change on the disk number killAt (0:
// never) counted from the damage on: the store is opened (and read after the damage done in use), and what was found
// told to the player.
RepairRun startInChild(const SweepCase& sweep, const std::string& path, int killAt) {
    ChildProcess child([&](int output) {
        plattest::killAfterChange(sweep.damageInUse ? 0 : killAt);
        KeyStore::ProgramStore opened = KeyStore::openForProgram(path);
        std::string notice = opened.problem;
        if (sweep.damageInUse) {
            if (!notice.empty() || !sweep.damageInUse(path)) {
                return 3;
            }
            plattest::killAfterChange(killAt);
            KeyStore::KeyId key = KeyStore::kNoKey;
            opened.store->openKey(opened.store->hive(KeyStore::Hive::CurrentUser), "key0", key);
            notice = opened.store->takeDamageNotice();
            if (notice.empty()) {
                return 4;
            }
        }
        if (!notice.empty()) {
            (void)!::write(output, "told", 4);
            opened.store->noticeTold();
        }
        return 0;
    });
    const ChildProcess::Result result = child.finish();
    EXPECT_TRUE(result.exited) << result.errors;
    EXPECT_TRUE(result.exitCode == 0 || result.exitCode == plattest::kKilledExit) << result.exitCode << result.errors;
    return {result.exitCode == plattest::kKilledExit, result.output == "told"};
}

void copyStore(const std::string& from, const std::string& to) {
    std::filesystem::create_directories(to);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string file = from + "/" + kStoreName + suffix;
        if (std::filesystem::exists(file)) {
            std::filesystem::copy_file(file, to + "/" + kStoreName + suffix);
        }
    }
}

class RepairKillSweepTest : public testing::TestWithParam<SweepCase> {};

// A kill after any change on the disk the repair makes, and the next start keeps every row that the repair keeps when
// nothing stops it: the damaged store stays in its place until the repair is whole on the disk, and a whole repair is
// put in place by the next start. The player is told once, whichever start tells, and the damaged store is kept
// aside once, byte for byte, its log with it (damage done in use writes a log of its own).
TEST_P(RepairKillSweepTest, EveryKillLeavesEveryReadableRow) {
    const SweepCase& sweep = GetParam();
    TempFolder fixture;
    sweep.write(fixture / kStoreName);
    const std::string file = readFile(fixture / kStoreName);
    const std::optional<std::string> log =
        sweep.damageInUse ? std::nullopt : std::optional(readFile(fixture / (std::string(kStoreName) + "-wal")));

    std::string keptRows;
    for (int killAt = 0;; ++killAt) {
        SCOPED_TRACE("killed after change " + std::to_string(killAt));
        TempFolder run;
        copyStore(fixture.path(), run.path());
        const std::string path = run / kStoreName;
        const RepairRun killed = startInChild(sweep, path, killAt);
        if (killAt > 0 && !killed.killed) {
            break;
        }
        ASSERT_LT(killAt, 1000) << "the repair never ended";
        KeyStore::ProgramStore next = KeyStore::openForProgram(path);
        ASSERT_TRUE(next.store);
        EXPECT_FALSE(next.inMemory);
        const bool toldNow = !next.problem.empty();
        EXPECT_EQ(int(killed.told) + int(toldNow), 1) << next.problem;
        if (toldNow) {
            EXPECT_EQ(next.movedTo.rfind(path + ".damaged-", 0), 0u) << next.movedTo;
            // Anything beyond the root key and the two hives.
            EXPECT_EQ(next.kept, std::count(keptRows.begin(), keptRows.end(), '\n') > 3);
            next.store->noticeTold();
        }
        next.store.reset();
        if (killAt == 0) {
            keptRows = rowsOf(path);
            ASSERT_NE(keptRows, "");
            expectKeptAsideOnce(run.path(), file, log);
            expectASaveLands(KeyStore::openForProgram(path), path);
            continue;
        }
        EXPECT_EQ(rowsOf(path), keptRows);
        expectKeptAsideOnce(run.path(), file, log);
    }
}

INSTANTIATE_TEST_SUITE_P(APageOfTheKeysIndex, RepairKillSweepTest, testing::Values(kSweepCases[0]));
INSTANTIATE_TEST_SUITE_P(AFrameInTheMiddleOfTheLog, RepairKillSweepTest, testing::Values(kSweepCases[1]));
INSTANTIATE_TEST_SUITE_P(ARenamedColumn, RepairKillSweepTest, testing::Values(kSweepCases[2]));
INSTANTIATE_TEST_SUITE_P(DamageFoundInUse, RepairKillSweepTest, testing::Values(kSweepCases[3]));

// A store whose tables have this layout's names but not its columns passes every other check, and no save would ever
// land in it: it is damage, told once and kept aside, and a renamed column is read back under its own name.
TEST(KeyStoreColumnsTest, AStoreOfOtherColumnsIsRepairedWithWhatItsColumnsHold) {
    struct Case {
        const char* change;
        int keysKept;
        int numbersKept;
    };
    for (const Case& c :
         {Case{"ALTER TABLE vals RENAME COLUMN data TO datum", kKeys, kKeys},
          Case{"ALTER TABLE keys RENAME COLUMN name TO title", kKeys, kKeys},
          Case{"ALTER TABLE keys RENAME COLUMN id TO ident", kKeys, kKeys}, Case{"DROP TABLE vals", kKeys, 0},
          Case{"DROP TABLE vals; CREATE TABLE vals(seq INTEGER PRIMARY KEY, key, name, fold, type)", kKeys, 0}}) {
        SCOPED_TRACE(c.change);
        TempFolder folder;
        const std::string path = folder / kStoreName;
        writeStore(path);
        execOn(path, c.change);
        const std::string file = readFile(path);

        KeyStore::ProgramStore opened = KeyStore::openForProgram(path);
        ASSERT_TRUE(opened.store);
        EXPECT_FALSE(opened.inMemory);
        EXPECT_NE(opened.problem.find("not a key store ("), std::string::npos) << opened.problem;
        EXPECT_EQ(opened.movedTo.rfind(path + ".damaged-", 0), 0u) << opened.movedTo;
        int keys = 0;
        int numbers = 0;
        for (int i = 0; i < kKeys; ++i) {
            KeyStore::KeyId key = KeyStore::kNoKey;
            keys += opened.store->openKey(opened.store->hive(KeyStore::Hive::CurrentUser), "key" + std::to_string(i),
                                          key) == Status::Ok;
            numbers += numberOf(*opened.store, i) == i;
        }
        EXPECT_EQ(keys, c.keysKept);
        EXPECT_EQ(numbers, c.numbersKept);
        opened.store->noticeTold();
        expectKeptAsideOnce(folder.path(), file, "");
        expectASaveLands(std::move(opened), path);
    }
}

// What SQLite's own check says of the store at path.
std::string integrityOf(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        if (sqlite3_step(check) == SQLITE_ROW) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        }
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return result;
}

// A row holds its name twice, as written and folded, and only the folded name is indexed, so a bit flipped in the name
// as written passes SQLite's own check: a key would hold every value under a wrong name, or two values of one name.
// It is damage, told once and kept aside; the name comes back from its folded form, each other letter in its case.
TEST(KeyStoreNamesTest, ANameThatDoesNotFoldToItsFoldedNameIsDamage) {
    struct Case {
        const char* name;
        // A row's two names side by side, and which byte of them the flipped bit is in.
        const char* names;
        size_t at;
    };
    for (const Case& c : {Case{"a key's name: Softw`re", "Softwaresoftware", 5},
                          Case{"a value's name: the other value's", "score:10score:10", 7}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder / kStoreName;
        {
            const KeyStore::OpenResult opened = KeyStore::open(path);
            ASSERT_TRUE(opened.store) << opened.error;
            KeyStore::KeyId key = KeyStore::kNoKey;
            ASSERT_EQ(opened.store->createKey(opened.store->hive(KeyStore::Hive::CurrentUser), "Software\\Game", key),
                      Status::Ok);
            for (const int32_t score : {10, 11}) {
                ASSERT_EQ(opened.store->setValue(key, "score:" + std::to_string(score), KeyStore::ValueType::Int32,
                                                 &score, sizeof score),
                          Status::Ok);
            }
        }
        const std::string rows = rowsOf(path);
        const size_t names = readFile(path).find(c.names);
        ASSERT_NE(names, std::string::npos);
        const char flipped = static_cast<char>(c.names[c.at] ^ 1);
        ASSERT_TRUE(testsupport::overwrite(path, names + c.at, std::string(1, flipped)));
        ASSERT_EQ(integrityOf(path), "ok");
        const std::string file = readFile(path);

        KeyStore::ProgramStore opened = KeyStore::openForProgram(path);
        ASSERT_TRUE(opened.store);
        EXPECT_FALSE(opened.inMemory);
        EXPECT_NE(opened.problem.find("the file is damaged ("), std::string::npos) << opened.problem;
        EXPECT_EQ(opened.movedTo.rfind(path + ".damaged-", 0), 0u) << opened.movedTo;
        EXPECT_TRUE(opened.kept);
        opened.store->noticeTold();
        opened.store.reset();
        EXPECT_EQ(rowsOf(path), rows);
        expectKeptAsideOnce(folder.path(), file, "");
        expectASaveLands(KeyStore::openForProgram(path), path);
    }
}

// One bit of the header makes this layout's tables claim a version no program of it writes, or a schema format SQLite
// does not know and refuses before reading a table. The tables are exactly this layout's: it is damage, told once, kept
// aside, every row kept, and the store in its place has this layout's header again.
TEST(KeyStoreHeaderTest, AHeaderThatDoesNotFitThisLayoutsTablesIsDamage) {
    struct Case {
        const char* name;
        std::uint64_t at;
        std::uint32_t number;
    };
    for (const Case& c : {Case{"the user version one bit off", testsupport::kUserVersionAt, 0x01000001},
                          Case{"the user version 0", testsupport::kUserVersionAt, 0},
                          Case{"the user version's sign bit", testsupport::kUserVersionAt, 0x80000001},
                          Case{"the schema format one bit off", testsupport::kSchemaFormatAt, 5},
                          Case{"the schema format's last byte 0xff", testsupport::kSchemaFormatAt, 0xff}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder / kStoreName;
        writeStore(path);
        ASSERT_EQ(testsupport::headerNumber(path, testsupport::kSchemaFormatAt), 4u);
        ASSERT_TRUE(testsupport::setHeaderNumber(path, c.at, c.number));
        const std::string file = readFile(path);

        KeyStore::ProgramStore opened = KeyStore::openForProgram(path);
        ASSERT_TRUE(opened.store);
        EXPECT_FALSE(opened.inMemory);
        EXPECT_NE(opened.problem.find("the file is damaged (its header gives"), std::string::npos) << opened.problem;
        EXPECT_EQ(opened.movedTo.rfind(path + ".damaged-", 0), 0u) << opened.movedTo;
        int numbers = 0;
        for (int i = 0; i < kKeys; ++i) {
            numbers += numberOf(*opened.store, i) == i;
        }
        EXPECT_EQ(numbers, kKeys);
        opened.store->noticeTold();
        opened.store.reset();
        EXPECT_EQ(testsupport::headerNumber(path, testsupport::kUserVersionAt), 1u);
        EXPECT_EQ(testsupport::headerNumber(path, testsupport::kSchemaFormatAt), 4u);
        expectKeptAsideOnce(folder.path(), file, "");
        expectASaveLands(KeyStore::openForProgram(path), path);
    }
}

// A store whose tables are another layout's, under a newer version or a schema format SQLite does not know, is no
// damage this program can judge: it stays as it is, never moved, and the game goes on in memory.
TEST(KeyStoreHeaderTest, AnotherLayoutsStoreStaysRefused) {
    struct Case {
        const char* name;
        const char* change;
        std::uint32_t format;
    };
    for (const Case& c : {Case{"a newer layout with a table more", "CREATE TABLE more(x); PRAGMA user_version=2", 4},
                          Case{"a newer layout with a renamed column",
                               "ALTER TABLE vals RENAME COLUMN data TO datum; PRAGMA user_version=2", 4},
                          Case{"a table more in a schema format SQLite does not know", "CREATE TABLE more(x)", 5}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder / kStoreName;
        writeStore(path);
        execOn(path, c.change);
        ASSERT_TRUE(testsupport::setHeaderNumber(path, testsupport::kSchemaFormatAt, c.format));
        const std::string file = readFile(path);

        for (int start = 0; start < 2; ++start) {
            const KeyStore::ProgramStore opened = KeyStore::openForProgram(path);
            ASSERT_TRUE(opened.store);
            EXPECT_TRUE(opened.inMemory);
            EXPECT_NE(opened.problem, "");
            EXPECT_EQ(opened.movedTo, "");
            EXPECT_EQ(opened.problem.find("damaged"), std::string::npos) << opened.problem;
        }
        EXPECT_EQ(readFile(path), file);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
    }
}

// A folded name that the row and its index entry agree on but that is the fold of no name, as a hand's edit in SQL
// leaves it (SQLite's own check finds nothing): the repair keeps the player's key under its name's own fold, so that
// the repaired store passes the open's checks: over three starts one store is moved aside, and none starts in memory.
TEST(KeyStoreNamesTest, AFoldedNameThatFoldsNoNameIsRepairedOnce) {
    const std::string user = testsupport::kFinishedStoryRoot + "users\\Ivy Stone\\VelmarisUserData:Ivy Stone";
    for (const char* edit :
         {"UPDATE keys SET fold = 'Ivy None' WHERE fold = CAST('ivy stone' AS BLOB)",
          "UPDATE keys SET fold = CAST('Ivy None' AS BLOB) WHERE fold = CAST('ivy stone' AS BLOB)"}) {
        SCOPED_TRACE(edit);
        TempFolder folder;
        const std::string path = folder / kStoreName;
        ASSERT_TRUE(testsupport::writeFinishedStory(path));
        execOn(path, edit);
        ASSERT_EQ(integrityOf(path), "ok");

        int moved = 0;
        for (int start = 0; start < 3; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            KeyStore::ProgramStore opened = KeyStore::openForProgram(path);
            ASSERT_TRUE(opened.store);
            EXPECT_FALSE(opened.inMemory) << opened.problem;
            EXPECT_EQ(opened.problem.empty(), start > 0) << opened.problem;
            moved += !opened.movedTo.empty();
            KeyStore::KeyId key = KeyStore::kNoKey;
            KeyStore::Value heroMode;
            EXPECT_EQ(opened.store->openKey(opened.store->hive(KeyStore::Hive::CurrentUser), user, key), Status::Ok);
            EXPECT_EQ(opened.store->queryValue(key, "heromodeunlocked", heroMode), Status::Ok);
            opened.store->noticeTold();
        }
        EXPECT_EQ(moved, 1);
    }
}

// The folder in which the first whole repair ends the process, and that repair's name.
std::string gRepairFolder;
std::string gRepairFound;

bool findRepair() {
    for (const auto& entry : std::filesystem::directory_iterator(gRepairFolder)) {
        if (entry.path().string().ends_with(".repaired")) {
            gRepairFound = entry.path().string();
            return true;
        }
    }
    return false;
}

// The whole repair of a damaged store at path that a run killed before putting it in place leaves beside it, with its
// mark; its name.
std::string repairLeftByAKill(const std::string& path) {
    writeStore(path);
    if (!testsupport::damagePage(path, testsupport::rootPage(path, "sqlite_autoindex_keys_1"))) {
        return {};
    }
    gRepairFolder = std::filesystem::path(path).parent_path().string();
    ChildProcess child([&](int) {
        KeyStore::setChangeObserver([] {
            if (findRepair()) {
                _exit(plattest::kKilledExit);
            }
        });
        KeyStore::openForProgram(path);
        return 0;
    });
    return child.finish().exitCode == plattest::kKilledExit && findRepair() ? gRepairFound : std::string();
}

// The good store of kKeys keys put in the place of the store at path: a new file, as a copy made anew, or written over
// the file there, as a backup put back with its own older time. Either way the file system may give it the inode of
// the damaged store it replaces.
void putBackAsANewFile(const std::string& path, const std::string& good) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path + suffix);
    }
    std::filesystem::copy_file(good, path);
}

void putBackOverTheFile(const std::string& path, const std::string& good) {
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::remove(path + suffix);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << readFile(good);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(24));
}

// The mark of the repair waiting as stray rewritten as an earlier version wrote it: the damaged store's device and
// inode alone.
void markAsBefore(const std::string& stray) {
    const std::string mark = stray.substr(0, stray.size() - std::string(".repaired").size()) + ".untold";
    std::istringstream text(readFile(mark));
    std::string word, device, inode;
    text >> word >> device >> inode;
    ASSERT_TRUE(text);
    std::filesystem::remove(mark);
    std::ofstream(mark) << word << ' ' << device << ' ' << inode;
}

// A whole repair beside the store is put in its place only as the last step of its own repair: its mark is there and
// the store in its place is the damaged one it was made from. Any other (a copy, or the repair of a store that has
// been put back since, even in the damaged one's inode) leaves the player's store and itself as they were, and is
// logged, not told; so does a repair whose mark names the damaged store by its device and inode alone.
TEST(KeyStoreRepairFilesTest, ARepairBesideAStoreItWasNotMadeFromIsLeftAlone) {
    struct Case {
        const char* name;
        // Leaves a repair beside the store at path, and says its name.
        std::function<std::string(const std::string& path)> leave;
        std::function<void(const std::string& path, const std::string& good)> putBack;
    };
    const auto repairMarkedAsBefore = [](const std::string& path) {
        const std::string stray = repairLeftByAKill(path);
        if (!stray.empty()) {
            markAsBefore(stray);
        }
        return stray;
    };
    const Case cases[] = {
        {"a copy without a mark",
         [](const std::string& path) {
             const std::string stray = path + ".damaged-1700000000.repaired";
             writeStore(stray);
             return stray;
         },
         putBackAsANewFile},
        {"an earlier repair's, the damaged store since replaced", repairLeftByAKill, putBackAsANewFile},
        {"an earlier repair's, the damaged store since written over", repairLeftByAKill, putBackOverTheFile},
        {"an earlier repair's marked by device and inode alone", repairMarkedAsBefore, putBackOverTheFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder / (std::string("store/") + kStoreName);
        std::filesystem::create_directories(folder / "store");
        const std::string stray = c.leave(path);
        ASSERT_NE(stray, "");
        TempFolder good;
        writeStore(good / kStoreName);
        c.putBack(path, good / kStoreName);
        const std::string file = readFile(path);
        const std::string repair = readFile(stray);

        for (int start = 0; start < 2; ++start) {
            KeyStore::ProgramStore opened = KeyStore::openForProgram(path);
            ASSERT_TRUE(opened.store);
            EXPECT_EQ(opened.problem, "");
            EXPECT_EQ(opened.movedTo, "");
            EXPECT_NE(opened.logNote.find(stray), std::string::npos) << opened.logNote;
            int numbers = 0;
            for (int i = 0; i < kKeys; ++i) {
                numbers += numberOf(*opened.store, i) == i;
            }
            EXPECT_EQ(numbers, kKeys);
        }
        EXPECT_EQ(readFile(path), file);
        EXPECT_EQ(readFile(stray), repair);
    }
}

// What SQLite would read of a log, and what the program does with it: a frame damaged before a finished save is
// damage, told once with the store and its log kept aside, and what SQLite reads up to there is kept; a torn or cut
// last save is the ordinary end of a log that a kill left, read as SQLite reads it, without a word. Save i of four
// gives key<i> the number 1000 + i.
TEST(KeyStoreLogTest, AFrameDamagedBeforeAFinishedSaveIsToldAndTheLogKeptAside) {
    struct Case {
        const char* name;
        std::function<void(const std::string& log)> damage;
        LogState state;
        std::uint64_t damagedFrame;
        int savesKept;
    };
    const Case cases[] = {
        {"whole", [](const std::string&) {}, LogState::Whole, 0, 4},
        {"the second frame's page",
         [](const std::string& log) {
             ASSERT_TRUE(testsupport::overwrite(log, frameAt(2) + 24 + 2000, testsupport::noise(8)));
         },
         LogState::DamagedFrame, 2, 1},
        {"the first frame's header",
         [](const std::string& log) {
             ASSERT_TRUE(testsupport::overwrite(log, frameAt(1) + 16, testsupport::noise(8)));
         },
         LogState::DamagedFrame, 1, 0},
        {"the third frame's salt", [](const std::string& log) { flipByte(log, frameAt(3) + 8); },
         LogState::DamagedFrame, 3, 2},
        {"the last frame's page",
         [](const std::string& log) {
             ASSERT_TRUE(testsupport::overwrite(log, frameAt(4) + 24 + 4000, testsupport::noise(8)));
         },
         LogState::Whole, 0, 3},
        {"the last frame cut",
         [](const std::string& log) { ASSERT_EQ(::truncate(log.c_str(), static_cast<off_t>(frameAt(4) + 1000)), 0); },
         LogState::Whole, 0, 3},
        {"the header's salt", [](const std::string& log) { flipByte(log, 16); }, LogState::DamagedHeader, 0, 0},
        // SQLite takes 1 for 65536 in a database's header only, and passes over a log whose header says 1.
        {"the header's page size 1, its checksum made to hold", [](const std::string& log) { setLogPageSize(log, 1); },
         LogState::DamagedHeader, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder / kStoreName;
        const std::string logPath = path + "-wal";
        writeLoggedSaves(path, 4);
        ASSERT_EQ(plat::fs::fileSize(logPath), frameAt(5));
        c.damage(logPath);
        const std::string file = readFile(path);
        const std::string log = readFile(logPath);
        {
            const int fd = ::open(logPath.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            const WriteAheadLogCheck check = plat::checkWriteAheadLog(fd, log.size());
            ::close(fd);
            EXPECT_EQ(check.state, c.state);
            EXPECT_EQ(check.damagedFrame, c.damagedFrame);
        }

        KeyStore::ProgramStore opened = KeyStore::openForProgram(path);
        ASSERT_TRUE(opened.store);
        EXPECT_FALSE(opened.inMemory);
        const bool damage = c.state != LogState::Whole;
        EXPECT_EQ(opened.problem.empty(), !damage) << opened.problem;
        EXPECT_EQ(opened.movedTo.empty(), !damage) << opened.movedTo;
        int saves = 0;
        for (int i = 0; i < 4; ++i) {
            saves += numberOf(*opened.store, i) == 1000 + i;
        }
        EXPECT_EQ(saves, c.savesKept);
        if (damage) {
            EXPECT_NE(opened.problem.find(logPath), std::string::npos) << opened.problem;
            opened.store->noticeTold();
            expectKeptAsideOnce(folder.path(), file, log);
        }
        expectASaveLands(std::move(opened), path);
    }
}

} // namespace
