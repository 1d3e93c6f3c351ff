// Readers over streams, little-endian integers and the file writer.
#include "engine/BinaryRead.h"
#include "engine/Exception.h"
#include "engine/Reader.h"
#include "engine/Ref.h"
#include "engine/Writer.h"
#include "tests/support/MemoryStream.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Reads through an InputStreamReader until it returns -1; chunk caps how many bytes the
// MemoryStream hands out per read, and the default leaves that cap effectively unlimited.
std::vector<int> readAll(const std::string& bytes, unsigned chunk = 0xffffffffu) {
    engine::Ref<engine::InputStreamReader> reader(
        new engine::InputStreamReader(new testsupport::MemoryStream(bytes, chunk)));
    std::vector<int> chars;
    for (int c = reader->read(); c != -1; c = reader->read()) {
        chars.push_back(c);
    }
    return chars;
}

// Bytes above 0x7F come back as 0..255 rather than negative chars, so -1 can only mean end of
// input.
TEST(StreamTest, ReaderGivesEveryByteAsZeroTo255) {
    EXPECT_TRUE(readAll("").empty());
    EXPECT_EQ(readAll("\x41\xFF\x42"), (std::vector<int>{0x41, 0xFF, 0x42}));
    EXPECT_EQ(readAll("\xE9"), (std::vector<int>{0xE9}));
    // More than one buffer's worth, delivered by a stream in small pieces.
    std::string big(10000, 'x');
    big[9999] = 'y';
    // 10000 bytes delivered in 7-byte pieces; the count and the final 'y' show no byte is lost or
    // repeated across refills.
    const std::vector<int> chars = readAll(big, 7);
    ASSERT_EQ(chars.size(), 10000u);
    EXPECT_EQ(chars.back(), 'y');
}

// Character reads and block reads share one buffer; a block read near the end returns only the 3
// bytes left, and closing the reader closes the underlying stream.
TEST(StreamTest, BlockAndCharacterReadsMix) {
    auto* stream = new testsupport::MemoryStream("abcdefgh");
    engine::Ref<engine::InputStreamReader> reader(new engine::InputStreamReader(stream));
    EXPECT_EQ(reader->read(), 'a');
    char block[5] = {};
    EXPECT_EQ(reader->read(block, 4), 4);
    EXPECT_EQ(std::string(block, 4), "bcde");
    EXPECT_EQ(reader->read(block, 5), 3);
    EXPECT_EQ(std::string(block, 3), "fgh");
    EXPECT_EQ(reader->read(), -1);
    reader->close();
    EXPECT_TRUE(stream->isClosed());
}

// With a chunk of 4 the first fill holds "abcd"; skipping 3 leaves "d", the next refill brings
// "ef", and a skip of 10 stops at the end of those 2.
TEST(StreamTest, BufferedWindowReadsOnlyWhatIsSkipped) {
    engine::Ref<engine::InputStreamReader> reader(
        new engine::InputStreamReader(new testsupport::MemoryStream("abcdef", 4)));
    EXPECT_EQ(reader->peekBuffered(), "abcd");
    reader->skipBuffered(3);
    EXPECT_EQ(reader->peekBuffered(), "d");
    EXPECT_EQ(reader->read(), 'd');
    // An empty buffer is refilled from the stream; skipping past the window stops at its end.
    EXPECT_EQ(reader->peekBuffered(), "ef");
    reader->skipBuffered(10);
    EXPECT_EQ(reader->peekBuffered(), "");
    EXPECT_EQ(reader->read(), -1);
}

// A chunk of 3 forces each integer to span several stream reads; the last byte 0x88 lands in the
// top position of the 64-bit value without sign extension.
TEST(StreamTest, LittleEndianIntegers) {
    testsupport::MemoryStream header("\x46\x46\x41\x53\x01\x02\x03\x04\x05\x06\x07\x88", 3);
    uint32_t magic = 0;
    uint64_t wide = 0;
    EXPECT_TRUE(engine::readUInt32(header, magic));
    EXPECT_EQ(magic, 0x53414646u);
    EXPECT_TRUE(engine::readUInt64(header, wide));
    EXPECT_EQ(wide, 0x8807060504030201ull);

    // The read reports failure, but the two bytes that did arrive are still assembled into magic.
    testsupport::MemoryStream truncated("\x01\x02");
    EXPECT_FALSE(engine::readUInt32(truncated, magic));
    EXPECT_EQ(magic, 0x0201u);
}

// A write after close returns 0 and a flush after close does not throw; the file keeps only the 5
// bytes written before close.
TEST(StreamTest, FileWriterWritesAndRefusesMissingFolders) {
    const auto path = std::filesystem::temp_directory_path() / "quillamoor-writer-test.bin";
    {
        engine::FileWriter writer(path.string());
        EXPECT_EQ(writer.write("hello", 5), 5);
        writer.flush();
        writer.close();
        EXPECT_EQ(writer.write("more", 4), 0);
        writer.flush();
    }
    EXPECT_EQ(std::filesystem::file_size(path), 5u);
    std::filesystem::remove(path);

    // A failed open throws an Exception whose message gives the path and the system's reason.
    try {
        engine::FileWriter writer("/nonexistent-folder-for-test/file.bin");
        FAIL() << "opened a file in a missing folder";
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Unable to open file\n/nonexistent-folder-for-test/file.bin: No such file or directory");
    }
}

// /dev/full opens normally but every real write fails with no space; the 5 bytes are only
// buffered, so the error must surface at flush or at close, and the loop checks both.
TEST(StreamTest, FileWriterReportsAFullDiskOnFlushAndOnClose) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    const std::string expected = "Unable to write file\n/dev/full: No space left on device";
    for (const bool flushFirst : {true, false}) {
        SCOPED_TRACE(flushFirst ? "flush" : "close");
        engine::FileWriter writer("/dev/full");
        EXPECT_EQ(writer.write("hello", 5), 5); // only buffered so far
        try {
            if (flushFirst) {
                writer.flush();
            } else {
                writer.close();
            }
            FAIL() << "a full disk was reported as written";
        } catch (const engine::Exception& e) {
            EXPECT_EQ(e.getMessage(), expected);
        }
    }
}

} // namespace
