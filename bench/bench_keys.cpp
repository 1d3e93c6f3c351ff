// Saving persisted values: a digest-guarded save of 20 values through the engine's registry key on
// the SQLite key store (one transaction, the values, then the key's "__verify" digest over all of
// them), beside the same 20 rows written in one plain SQLite transaction to a table of the same
// shape. Both files live in a temporary folder, with the store's journal settings. And the program's
// start on a finished player's store, with every check it makes as it opens.
#include "dxdriver/RegistryKey.h"
#include "engine/Ref.h"
#include "plat/store/KeyStore.h"
#include "tests/support/FinishedStoryStore.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int kValues = 20;

// A fresh folder for one benchmark's files, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillamoor-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            m_path = pattern;
        }
    }
    ~TempFolder() {
        if (!m_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

std::string valueName(int i) {
    return "Value" + std::to_string(i);
}

// Half numbers, half texts, as the game's options and progress are.
std::string textValue(int i, int64_t round) {
    return "level" + std::to_string(i) + "-round" + std::to_string(round);
}

void KeySave_Ours(benchmark::State& state) {
    const TempFolder folder;
    plat::KeyStore::OpenResult opened = plat::KeyStore::open(folder.path() + "/registry.sqlite3");
    if (!opened.store) {
        state.SkipWithError(opened.error.c_str());
        return;
    }
    engine::Ref<dxdriver::RegistryKey> key(new dxdriver::RegistryKey(opened.store));
    key->open(1, "Quillamoor\\Bench");
    int64_t round = 0;
    for (auto _ : state) {
        ++round;
        key->beginSave();
        for (int i = 0; i < kValues; ++i) {
            if (i % 2 == 0) {
                key->setInt(valueName(i), static_cast<int>(round + i));
            } else {
                key->setString(valueName(i), textValue(i, round));
            }
        }
        key->updateVerifyDigest();
        if (!key->endSave(true)) {
            state.SkipWithError("the save did not commit");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void KeySave_Sqlite(benchmark::State& state) {
    const TempFolder folder;
    sqlite3* db = nullptr;
    if (sqlite3_open((folder.path() + "/plain.sqlite3").c_str(), &db) != SQLITE_OK) {
        state.SkipWithError("SQLite could not open its file");
        sqlite3_close(db);
        return;
    }
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE vals(seq INTEGER PRIMARY KEY, key INTEGER NOT NULL, name BLOB NOT NULL,"
                 " type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, name));",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* write = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO vals(key, name, type, data) VALUES(1, ?1, ?2, ?3)"
                       " ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data",
                       -1, &write, nullptr);
    int64_t round = 0;
    for (auto _ : state) {
        ++round;
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < kValues; ++i) {
            const std::string name = valueName(i);
            sqlite3_bind_blob(write, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            if (i % 2 == 0) {
                const int32_t number = static_cast<int32_t>(round + i);
                sqlite3_bind_int(write, 2, 4);
                sqlite3_bind_blob(write, 3, &number, sizeof number, SQLITE_TRANSIENT);
            } else {
                const std::string text = textValue(i, round);
                sqlite3_bind_int(write, 2, 1);
                sqlite3_bind_blob(write, 3, text.c_str(), static_cast<int>(text.size() + 1), SQLITE_TRANSIENT);
            }
            sqlite3_step(write);
            sqlite3_reset(write);
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            state.SkipWithError("the transaction did not commit");
            break;
        }
    }
    sqlite3_finalize(write);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kValues);
}

void KeyStoreStart(benchmark::State& state) {
    const TempFolder folder;
    const std::string path = folder.path() + "/registry.sqlite3";
    if (!testsupport::writeFinishedStory(path)) {
        state.SkipWithError("the player's store could not be written");
        return;
    }
    for (auto _ : state) {
        plat::KeyStore::ProgramStore opened = plat::KeyStore::openForProgram(path);
        if (!opened.problem.empty() || opened.inMemory) {
            state.SkipWithError(opened.problem.c_str());
            break;
        }
    }
}

} // namespace

BENCHMARK(KeySave_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(KeySave_Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(KeyStoreStart)->Unit(benchmark::kMicrosecond);
