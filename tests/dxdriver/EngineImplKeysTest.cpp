// The engine's persisted keys: the application's key, its sub keys and children, in the user's store.
#include "engine/PersistKey.h"
#include "engine/PersistSave.h"
#include "engine/Ref.h"
#include "plat/Cp1252.h"
#include "plat/FileSystem.h"
#include "plat/store/BtreePage.h"
#include "plat/store/DatabasePages.h"
#include "plat/store/KeyStore.h"
#include "tests/dxdriver/EngineImplFixture.h"
#include "tests/dxdriver/EngineRunFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FinishedStoryStore.h"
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
#include <set>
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
             writeStarted(path, 0);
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

// Where a cell lies in a store's file: its page, its bytes there, the pages its payload goes on to, and its payload.
struct Cell {
    uint32_t page = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    std::vector<uint32_t> overflow;
    std::string payload;
};

// The cells of a whole store: every b-tree page's, those of the two tables' rows by row id, and those of the keys'
// index entries by key id.
struct StoreCells {
    std::map<uint32_t, std::vector<Cell>> byPage;
    std::map<int64_t, Cell> keys;
    std::map<int64_t, Cell> values;
    std::map<int64_t, Cell> keyEntries;
};

StoreCells cellsOf(const std::string& path) {
    std::set<uint32_t> keysIndex;
    sqlite3* db = openRows(path, true);
    sqlite3_stmt* indexPages = nullptr;
    sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = 'sqlite_autoindex_keys_1'", -1, &indexPages,
                       nullptr);
    while (sqlite3_step(indexPages) == SQLITE_ROW) {
        keysIndex.insert(static_cast<uint32_t>(sqlite3_column_int(indexPages, 0)));
    }
    sqlite3_finalize(indexPages);
    sqlite3_close(db);
    const std::string bytes = readFile(path);
    const plat::DatabasePages pages(plat::DatabasePages::inMemory(bytes), {});
    plat::BtreeReader reader(pages);
    StoreCells cells;
    for (const uint32_t number : pages.heldPages()) {
        const std::optional<plat::BtreePage> page = reader.read(number);
        for (const plat::BtreeCell& cell : page ? page->cells : std::vector<plat::BtreeCell>()) {
            const Cell place{number, cell.offset, cell.size, cell.overflow, cell.payload.value_or("")};
            cells.byPage[number].push_back(place);
            const std::optional<plat::Record> record = plat::decodeRecord(place.payload);
            if (page->kind == plat::BtreePage::Kind::TableLeaf && record && record->size() == 4) {
                cells.keys[cell.rowid] = place;
            } else if (page->kind == plat::BtreePage::Kind::TableLeaf && record && record->size() == 6) {
                cells.values[cell.rowid] = place;
            } else if (keysIndex.count(number) != 0 && record && record->size() == 3) {
                cells.keyEntries[(*record)[2].integer] = place;
            }
        }
    }
    return cells;
}

// Whether the store at path is found damaged as it opens: by SQLite's own check, or by a name that does not fold to the
// folded name stored with it.
bool damageFound(const std::string& path) {
    sqlite3* db = openRows(path, true);
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &check, nullptr);
    const bool found = sqlite3_step(check) != SQLITE_ROW || bytesColumn(check, 0) != "ok";
    sqlite3_finalize(check);
    sqlite3_close(db);
    if (found) {
        return true;
    }
    const StoreRows rows = allRows(path);
    const auto misnamed = [](const auto& row) {
        return plat::foldCp1252(std::get<1>(row.second)) != std::get<2>(row.second);
    };
    return std::any_of(rows.keys.begin(), rows.keys.end(), misnamed) ||
           std::any_of(rows.values.begin(), rows.values.end(), misnamed);
}

enum class Damage { Junk, Zeros, FlippedBytes, KeyColumn, Cut };

// The bytes of a page that damage changed: all of them, or those at the offsets, or (a file cut) those from the first
// offset on, and every later page's.
struct Damaged {
    uint32_t page = 0;
    bool whole = false;
    std::vector<uint32_t> offsets;
    bool cut = false;

    bool hit(const Cell& cell) const {
        const auto pageHit = [&](uint32_t other) { return other == page || (cut && other > page); };
        if (std::any_of(cell.overflow.begin(), cell.overflow.end(), pageHit)) {
            return true;
        }
        if (cut) {
            return cell.page > page || (cell.page == page && cell.offset + cell.size > offsets.front());
        }
        return cell.page == page && (whole || std::any_of(offsets.begin(), offsets.end(), [&](uint32_t offset) {
                                         return offset >= cell.offset && offset < cell.offset + cell.size;
                                     }));
    }
};

// Damages the page of the store at path as a hostile user might: noise or zeros over all of it, a byte flipped in a
// few of its cells, one flipped in the key column of one of its rows (the owner's id: a value's key, a key's parent),
// that of hero mode's row where it is on the page, or the file cut in the middle of it. Nothing where the page has no
// row for the key column.
std::optional<Damaged> damage(const std::string& path, uint32_t page, Damage how, const StoreCells& cells,
                              int64_t heroMode) {
    const uint64_t start = (page - 1) * testsupport::kStorePageSize;
    Damaged damaged{page, how == Damage::Junk || how == Damage::Zeros, {}};
    const auto flip = [&](uint32_t offset, char mask) {
        std::ifstream in(path, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(start + offset));
        const char byte = static_cast<char>(in.get());
        damaged.offsets.push_back(offset);
        return testsupport::overwrite(path, start + offset, std::string(1, static_cast<char>(byte ^ mask)));
    };
    const auto onPage = cells.byPage.find(page);
    const std::vector<Cell> none;
    const std::vector<Cell>& pageCells = onPage != cells.byPage.end() ? onPage->second : none;
    switch (how) {
    case Damage::Junk:
        EXPECT_TRUE(testsupport::damagePage(path, static_cast<int>(page)));
        break;
    case Damage::Zeros:
        EXPECT_TRUE(testsupport::overwrite(path, start, std::string(testsupport::kStorePageSize, '\0')));
        break;
    case Damage::Cut:
        damaged.cut = true;
        damaged.offsets.push_back(testsupport::kStorePageSize / 2);
        std::filesystem::resize_file(path, start + testsupport::kStorePageSize / 2);
        break;
    case Damage::FlippedBytes:
        if (pageCells.empty()) {
            for (const uint32_t offset : {1000u, 2000u, 3000u}) {
                EXPECT_TRUE(flip(offset, 0x10));
            }
        }
        for (const size_t i : std::set<size_t>{0, pageCells.size() / 2, pageCells.size() - 1}) {
            if (i < pageCells.size()) {
                const Cell& cell = pageCells[i];
                EXPECT_TRUE(flip(cell.offset + cell.size / 2, 0x10));
                EXPECT_TRUE(flip(cell.offset + cell.size - 2, 0x10));
            }
        }
        break;
    case Damage::KeyColumn: {
        std::vector<const Cell*> rows;
        for (const auto* table : {&cells.values, &cells.keys}) {
            for (const auto& entry : *table) {
                const std::string& payload = entry.second.payload;
                if (entry.second.page == page && entry.second.overflow.empty() && payload.size() > 2 &&
                    (payload[2] == 1 || payload[2] == 2)) {
                    rows.push_back(&entry.second);
                }
            }
        }
        if (rows.empty()) {
            return std::nullopt;
        }
        const auto hero = cells.values.find(heroMode);
        const Cell& row =
            hero != cells.values.end() && hero->second.page == page ? hero->second : *rows[rows.size() / 2];
        // The first column is the row id's place, stored as NULL; the owner's id follows in one or two bytes.
        const auto header = static_cast<uint8_t>(row.payload[0]);
        const auto ownerType = static_cast<uint8_t>(row.payload[2]);
        EXPECT_LT(header, 0x80);
        const uint32_t payloadAt = row.offset + row.size - static_cast<uint32_t>(row.payload.size());
        EXPECT_TRUE(flip(payloadAt + header + ownerType - 1, 0x01));
        damaged.offsets.clear();
        break;
    }
    }
    return damaged;
}

// Each page of a finished story's store damaged in turn, as a hostile user would: noise or zeros over it, a few bytes
// flipped, a byte flipped in a row's key column, the file cut in its middle. The store is moved aside and the player
// told once (flipped bytes that nothing can see aside), and the fresh store holds every key whose row or index entry is
// whole (each key, where one page is damaged) and every value whose row is still whole on its page, past any damaged
// page above it; a row whose key column was damaged goes back under its own key. Of the rows the damage hit, what is
// kept is never under another key or name than its own.
TEST_F(EngineImplFixture, EveryRowThatCanStillBeReadIsKeptWhicheverPageIsDamaged) {
    const testsupport::ScopedEnv headless("SDL_VIDEODRIVER", "dummy");
    const testsupport::ScopedEnv noDisplay("DISPLAY", std::nullopt);
    const testsupport::ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
    engine.getDescriptor().registryPath = "Quillworks\\Quillamoor";
    const std::string fixture = home / "story.sqlite3";
    ASSERT_TRUE(testsupport::writeFinishedStory(fixture));
    const StoreRows whole = allRows(fixture);
    const StoreCells cells = cellsOf(fixture);
    ASSERT_EQ(cells.keys.size(), whole.keys.size());
    ASSERT_EQ(cells.values.size(), whole.values.size());
    // The root key and the two hives below it, which every store makes for itself.
    const int64_t rootKeys = std::count_if(whole.keys.begin(), whole.keys.end(),
                                           [](const auto& key) { return std::get<0>(key.second) <= 1; });
    const int64_t heroMode = std::find_if(whole.values.begin(), whole.values.end(), [](const auto& value) {
                                 return std::get<1>(value.second) == "heromodeunlocked";
                             })->first;
    for (const char* tree : {"keys", "sqlite_autoindex_keys_1", "vals"}) {
        ASSERT_NE(testsupport::firstLeafPage(fixture, tree), testsupport::rootPage(fixture, tree)) << tree;
    }
    const auto pages = static_cast<uint32_t>(plat::fs::fileSize(fixture).value_or(0) / testsupport::kStorePageSize);
    int unseen = 0;
    for (uint32_t page = 1; page <= pages; ++page) {
        for (const Damage how : {Damage::Junk, Damage::Zeros, Damage::FlippedBytes, Damage::KeyColumn, Damage::Cut}) {
            const std::string variant = "page" + std::to_string(page) + "-" + std::to_string(static_cast<int>(how));
            SCOPED_TRACE(variant);
            const std::string folder = home / (variant + "/quillamoor");
            const testsupport::ScopedEnv dataHome("XDG_DATA_HOME", home / variant);
            const std::string path = folder + "/registry.sqlite3";
            ASSERT_TRUE(plat::fs::createFolders(folder));
            std::filesystem::copy_file(fixture, path);
            const std::optional<Damaged> damaged = damage(path, page, how, cells, heroMode);
            if (!damaged) {
                continue;
            }
            const bool found = damageFound(path);

            testing::internal::CaptureStderr();
            PersistKeyRef app(engine.openAppPersistKey());
            const std::string told = testing::internal::GetCapturedStderr();
            ASSERT_TRUE(app);
            if (!found) {
                // Bytes flipped where nothing holds a second copy of them (in a value's data) cannot be told from what
                // was written, by SQLite or the store: the store goes on as it is.
                EXPECT_EQ(how, Damage::FlippedBytes);
                EXPECT_EQ(told, "");
                ++unseen;
                continue;
            }
            // A key is kept where its row or its index entry is whole, below a kept parent: each key, where one page
            // is damaged. A value is kept where its row is whole, below a kept key.
            std::set<int64_t> keepable;
            for (const auto& [id, key] : whole.keys) {
                const auto entry = cells.keyEntries.find(id);
                const bool read = !damaged->hit(cells.keys.at(id)) ||
                                  (entry != cells.keyEntries.end() && !damaged->hit(entry->second));
                if (std::get<0>(key) <= 1 || (read && keepable.count(std::get<0>(key)) != 0)) {
                    keepable.insert(id);
                }
            }
            if (how != Damage::Cut) {
                EXPECT_EQ(keepable.size(), whole.keys.size());
            }
            StoreRows wholeValues;
            for (const auto& [seq, value] : whole.values) {
                if (!damaged->hit(cells.values.at(seq)) && keepable.count(std::get<0>(value)) != 0) {
                    wholeValues.values.emplace(seq, value);
                }
            }
            const bool anyKept = keepable.size() > static_cast<size_t>(rootKeys) || !wholeValues.values.empty();
            EXPECT_EQ(told.rfind("Settings: The settings file " + path + " was damaged", 0), 0u) << told;
            EXPECT_EQ(told.find("Settings:", 1), std::string::npos) << "told once: " << told;
            EXPECT_NE(told.find(anyKept ? "; the game goes on with what could still be read from it."
                                        : "; nothing in it could be read"),
                      std::string::npos)
                << told;

            // Opening writes nothing: the store holds what was kept of the damaged one and no more.
            const StoreRows kept = allRows(path);
            for (const auto& [id, key] : kept.keys) {
                EXPECT_EQ(whole.keys.count(id), 1u) << "a key that was not there: " << std::get<1>(key);
            }
            for (const auto& [id, key] : whole.keys) {
                const auto found = kept.keys.find(id);
                if (found == kept.keys.end()) {
                    EXPECT_EQ(keepable.count(id), 0u) << "key " << id << " lost";
                    continue;
                }
                const auto& [parent, name, fold] = found->second;
                EXPECT_EQ(parent, std::get<0>(key)) << "key " << id << " under another parent";
                EXPECT_EQ(fold, std::get<2>(key)) << "key " << id << " renamed";
                EXPECT_EQ(plat::foldCp1252(name), fold) << "key " << id;
                if (!damaged->hit(cells.keys.at(id))) {
                    EXPECT_EQ(name, std::get<1>(key)) << "key " << id << " lost its letter case";
                }
            }
            for (const auto& [seq, value] : kept.values) {
                if (wholeValues.values.count(seq) != 0) {
                    continue;
                }
                // The key and the folded name are named apart: a lambda of clang 14 cannot capture a structured
                // binding.
                const int64_t keyId = std::get<0>(value);
                const std::string& fold = std::get<2>(value);
                const auto own = std::find_if(whole.values.begin(), whole.values.end(), [&](const auto& original) {
                    return std::get<0>(original.second) == keyId && std::get<2>(original.second) == fold;
                });
                ASSERT_NE(own, whole.values.end()) << "a value under another key or name: " << std::get<1>(value);
                EXPECT_TRUE(damaged->hit(cells.values.at(own->first))) << std::get<1>(value);
                EXPECT_EQ(plat::foldCp1252(std::get<1>(value)), std::get<2>(value));
            }
            for (const auto& [seq, value] : wholeValues.values) {
                const auto found = kept.values.find(seq);
                EXPECT_TRUE(found != kept.values.end() && found->second == value)
                    << (seq == heroMode ? "hero mode" : "value " + std::get<1>(value)) << " of key "
                    << std::get<0>(value) << " lost or changed";
            }
        }
    }
    EXPECT_LT(2 * unseen, static_cast<int>(pages)) << "the flipped bytes mostly go unseen";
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
