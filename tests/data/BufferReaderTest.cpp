// Reading memory blocks and persisted byte values as input streams.
#include "data/BufferReader.h"

#include "tests/support/MemoryPersistKey.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Calls read count times with a buffer of chunk bytes and collects the byte counts it returns, so
// an exhausted or closed reader shows up as zeros.
std::vector<int> readsOf(BufferReader& reader, unsigned chunk, int count) {
    std::vector<int> got;
    std::string buffer(chunk, '\0');
    for (int i = 0; i < count; ++i) {
        got.push_back(reader.read(buffer.data(), chunk));
    }
    return got;
}

TEST(BufferReaderTest, ReadsTheBlockInChunksUntilItsEnd) {
    const std::string bytes = "abcdefghijklmnopqrstuvwxy";
    BufferReader reader(bytes.data(), static_cast<unsigned>(bytes.size()));
    std::string first(10, '\0');
    EXPECT_EQ(reader.read(first.data(), 10), 10);
    EXPECT_EQ(first, "abcdefghij");
    // Of the 25 bytes, 15 remain after the first read: one full chunk of 10, then the last 5, then
    // 0 at the end.
    EXPECT_EQ(readsOf(reader, 10, 3), (std::vector<int>{10, 5, 0}));
    reader.close();
    EXPECT_EQ(readsOf(reader, 10, 1), std::vector<int>{0});
    // A reader built without a block reads nothing.
    BufferReader none;
    EXPECT_EQ(readsOf(none, 4, 1), std::vector<int>{0});
}

TEST(BufferReaderTest, APersistedValueIsReadFromItsOwnCopy) {
    auto store = std::make_shared<testsupport::MemoryKeyNode>();
    testsupport::MemoryPersistKey key(store, "Software\\Quillamoor\\buildings");
    const std::string image = "\x89PNG-bytes";
    key.setBinary("tower", image.data(), static_cast<int>(image.size()));
    key.setString("label", "not bytes");

    PersistKeyReader reader(&key, "tower");
    // The value may change afterwards; the reader keeps what it copied.
    key.setBinary("tower", "x", 1);
    std::string read(32, '\0');
    // read returns only the bytes the copy holds, fewer than the 32 asked for.
    ASSERT_EQ(reader.read(read.data(), 32), static_cast<int>(image.size()));
    EXPECT_EQ(read.substr(0, image.size()), image);
    reader.close();
    EXPECT_EQ(readsOf(reader, 8, 1), std::vector<int>{0});

    // A missing value and a value stored as a string both give a reader that returns 0 at once, as
    // does the empty binary value below.
    for (const char* name : {"absent", "label"}) {
        PersistKeyReader empty(&key, name);
        EXPECT_EQ(readsOf(empty, 8, 1), std::vector<int>{0}) << name;
    }
    key.setBinary("empty", "", 0);
    PersistKeyReader emptyValue(&key, "empty");
    EXPECT_EQ(readsOf(emptyValue, 8, 1), std::vector<int>{0});
}

} // namespace
