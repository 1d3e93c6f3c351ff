// Tests of keydump on stores made through the key store: a chain of keys deeper than any stack, a dump that
// leaves nothing beside the store, digests that match and that do not, and a FIFO in place of a store.
#include "dxdriver/RegistryKey.h"
#include "plat/store/KeyStore.h"

#include "plat/FileSystem.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using plat::KeyStore;
using testsupport::ChildProcess;
using testsupport::TempFolder;

class KeydumpTest : public testing::Test {
protected:
    TempFolder m_folder;
    std::string m_path = m_folder / "registry.sqlite3";

    std::shared_ptr<KeyStore> openStore() {
        KeyStore::OpenResult opened = KeyStore::open(m_path);
        EXPECT_TRUE(opened.store) << opened.error;
        return opened.store;
    }

    static KeyStore::KeyId create(KeyStore& store, const std::string& path) {
        KeyStore::KeyId key = KeyStore::kNoKey;
        EXPECT_EQ(store.createKey(store.hive(KeyStore::Hive::CurrentUser), path, key), KeyStore::Status::Ok);
        return key;
    }

    static void setInt(KeyStore& store, KeyStore::KeyId key, const std::string& name, int32_t value) {
        ASSERT_EQ(store.setValue(key, name, KeyStore::ValueType::Int32, &value, sizeof value), KeyStore::Status::Ok);
    }

    // The deep chain takes a few seconds of work under the sanitizers, more on a busy machine.
    static ChildProcess::Result keydump(const std::string& path, int timeoutMs = 240000) {
        ChildProcess child([&](int output) {
            dup2(output, STDOUT_FILENO);
            execl(QUILLAMOOR_KEYDUMP, "keydump", path.c_str(), static_cast<char*>(nullptr));
            return 127;
        });
        return child.finish(timeoutMs);
    }
};

// The walk keeps its own stack: a chain 20,000 keys deep is printed whole, its indentation bounded.
TEST_F(KeydumpTest, AChainDeeperThanAnyStackIsPrinted) {
    constexpr int kDepth = 20000;
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        std::string path = "k0";
        for (int i = 1; i < kDepth; ++i) {
            path += "\\k" + std::to_string(i);
        }
        setInt(*store, create(*store, path), "deepest", 7);
    }
    const ChildProcess::Result result = keydump(m_path);
    EXPECT_TRUE(result.exited) << "signal " << result.signal;
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(result.output.find("\n    k0\n        k1\n"), std::string::npos);
    EXPECT_NE(result.output.find("\n" + std::string(64 * 4, ' ') + "k19999\n" + std::string(65 * 4, ' ') +
                                 "deepest: int 7\n"),
              std::string::npos);
    // The path, the two hives and every key of the chain, with its one value.
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1 + 2 + kDepth + 1);
}

// A dump reads the closed store as it is: no log or index is left beside it.
TEST_F(KeydumpTest, ADumpLeavesNothingBesideTheStore) {
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        setInt(*store, create(*store, "Software"), "x", 1);
    }
    ASSERT_EQ(plat::fs::entryKind(m_path + "-wal"), plat::fs::EntryKind::Missing);
    const ChildProcess::Result result = keydump(m_path);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(result.output.find("x: int 1"), std::string::npos) << result.output;
    EXPECT_EQ(plat::fs::entryKind(m_path + "-wal"), plat::fs::EntryKind::Missing);
    EXPECT_EQ(plat::fs::entryKind(m_path + "-shm"), plat::fs::EntryKind::Missing);
}

// The whole tree is printed either way; a digest that does not match its values fails the dump.
TEST_F(KeydumpTest, ADigestThatDoesNotMatchFailsTheDump) {
    for (const bool tampered : {false, true}) {
        SCOPED_TRACE(tampered ? "tampered" : "as saved");
        ASSERT_TRUE(unlink(m_path.c_str()) == 0 || errno == ENOENT);
        {
            auto store = openStore();
            ASSERT_TRUE(store);
            const KeyStore::KeyId key = create(*store, "Software\\Game");
            setInt(*store, key, "score", 10);
            const auto digest = dxdriver::RegistryKey::computeVerifyDigest(*store, key);
            ASSERT_TRUE(digest);
            ASSERT_EQ(store->setValue(key, dxdriver::RegistryKey::kVerifyName, KeyStore::ValueType::Binary,
                                      digest->data(), digest->size()),
                      KeyStore::Status::Ok);
            if (tampered) {
                setInt(*store, key, "score", 9999);
            }
        }
        const ChildProcess::Result result = keydump(m_path);
        EXPECT_NE(result.output.find("score: int " + std::string(tampered ? "9999" : "10")), std::string::npos)
            << result.output;
        if (tampered) {
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_NE(result.output.find("[digest does not match]"), std::string::npos) << result.output;
            EXPECT_EQ(result.errors, "keydump: 1 digest does not match the values it guards\n");
        } else {
            EXPECT_EQ(result.exitCode, 0) << result.errors;
            EXPECT_NE(result.output.find("[digest matches]"), std::string::npos) << result.output;
        }
    }
}

// A key of empty name cannot be made through the store; one written into the file by other means is skipped
// with a line of its own, rather than opened as its parent again and again, and fails the dump.
TEST_F(KeydumpTest, AKeyOfEmptyNameIsSkippedWithALine) {
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        KeyStore::KeyId key = KeyStore::kNoKey;
        EXPECT_EQ(store->createKey(store->hive(KeyStore::Hive::CurrentUser), "Software\\\\x", key),
                  KeyStore::Status::BadName);
        create(*store, "Software");
        setInt(*store, create(*store, "After"), "y", 2);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.c_str(), &db), SQLITE_OK);
    const char* const insert = "INSERT INTO keys(parent, name, fold) SELECT id, x'', x'' FROM keys"
                               " WHERE name = CAST('Software' AS BLOB)";
    EXPECT_EQ(sqlite3_exec(db, insert, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    // A walk that never ends is stopped well before the deep chain's allowance.
    const ChildProcess::Result result = keydump(m_path, 20000);
    EXPECT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(
        result.output.find("    Software\n        (a key with an empty name, skipped)\n    After\n        y: int 2\n"),
        std::string::npos)
        << result.output;
    EXPECT_EQ(result.errors, "keydump: 1 key or value could not be read\n");
}

// A FIFO where the store should be is refused at once instead of waited on.
TEST_F(KeydumpTest, AFifoIsRefusedWithoutWaiting) {
    ASSERT_EQ(mkfifo(m_path.c_str(), 0600), 0);
    const ChildProcess::Result result = keydump(m_path);
    EXPECT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.errors, "keydump: " + m_path + ": the store is not a regular file\n");
}

} // namespace
