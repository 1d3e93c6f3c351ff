// SAF archives: a written archive reads back byte for byte, damaged ones are refused with their
// reason or read with the digest warning, and entry streams share the file-stream pool safely.
#include "devtools/saf/SafWriter.h"
#include "engine/ArchiveInputStream.h"
#include "engine/ArchiveLoader.h"
#include "engine/ArchiveToc.h"
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TestEngine.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::ArchiveInputStream;
using engine::ArchiveLoader;
using engine::Ref;

// Deterministic filler bytes: each index is mixed by a multiplication, offset by the seed and
// shifted down. Different seeds and sizes give different contents, so a read that comes from the
// wrong entry shows.
std::string pattern(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 2654435761u + seed) >> 13);
    }
    return bytes;
}

// Three files: text, binary larger than one read buffer, and an empty one.
saf::SafWriter sampleWriter() {
    saf::SafWriter writer;
    writer.add("config/Main.xml", "<main version=\"1\"/>\n");
    writer.add("res/Tiles.bin", pattern(5000, 1));
    writer.add("empty.txt", "");
    return writer;
}

// The default chunk of 7 bytes makes reads cross the reader's buffer boundaries often. It stops at
// the first read that returns 0 or less.
std::string readAll(engine::InputStream& stream, unsigned chunk = 7) {
    std::string out;
    std::vector<char> buffer(chunk);
    for (int n; (n = stream.read(buffer.data(), chunk)) > 0;) {
        out.append(buffer.data(), static_cast<size_t>(n));
    }
    return out;
}

// Writes value little-endian over the four bytes at `at`. The string must already be at least at +
// 4 bytes long.
void patch32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * i));
    }
}

// Reads the little-endian 32-bit value at byte 8. The tests treat it as the TOC offset and patch
// that same field to move the TOC.
uint32_t tocOffsetOf(const std::string& bytes) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[8 + i])) << (8 * i);
    }
    return value;
}

class ArchiveTest : public testing::Test {
protected:
    // Opens bytes as the archive file "game.saf". The log then holds only why the open failed;
    // a successful open leaves it empty.
    bool mount(const std::string& bytes) {
        engine.addFile("game.saf", bytes);
        engine.log.clear();
        const bool opened = loader->open("game.saf");
        if (opened) {
            // A successful open has already made the first pooled stream. The test checks for that
            // line and clears it, so later log checks see only what follows.
            EXPECT_EQ(engine.log, "MADE NEW STREAM FOR \"game.saf\", stream pool size 1\n");
            engine.log.clear();
        }
        return opened;
    }

    // verify false turns off the digest check for this entry. A missing entry gives a null Ref.
    Ref<ArchiveInputStream> entry(const std::string& name, bool verify = true) {
        return Ref<ArchiveInputStream>(loader->openEntry(name, verify));
    }

    testsupport::TestEngine engine;
    Ref<ArchiveLoader> loader{new ArchiveLoader()};
};

TEST_F(ArchiveTest, WrittenArchiveReadsBack) {
    saf::SafWriter writer = sampleWriter();
    // Enough entries that the TOC spans several of the reader's buffers.
    for (int i = 0; i < 150; ++i) {
        writer.add("levels/pack" + std::to_string(i) + "/board.xml", pattern(i, i));
    }
    ASSERT_TRUE(mount(writer.build()));
    // 3 sample files plus 150 pack files.
    EXPECT_EQ(loader->getToc()->getEntries().size(), 153u);

    const struct {
        const char* lookup;
        std::string bytes;
    } files[] = {
        {"CONFIG/main.XML", "<main version=\"1\"/>\n"},
        {"res/tiles.bin", pattern(5000, 1)},
        {"Empty.txt", ""},
        {"levels/PACK149/board.xml", pattern(149, 149)},
    };
    for (const auto& file : files) {
        Ref<ArchiveInputStream> stream = entry(file.lookup);
        ASSERT_TRUE(stream) << file.lookup;
        EXPECT_EQ(readAll(*stream), file.bytes) << file.lookup;
        // After a whole read, tell equals the entry's size.
        EXPECT_EQ(stream->tell(), static_cast<int>(file.bytes.size()));
        stream->close();
    }
    EXPECT_EQ(engine.log, "") << "no digest warning, and the one pooled stream served every entry";
}

TEST_F(ArchiveTest, SeekAndTellStayInsideTheWindow) {
    ASSERT_TRUE(mount(sampleWriter().build()));
    Ref<ArchiveInputStream> stream = entry("res/Tiles.bin");
    const std::string tiles = pattern(5000, 1);
    char buffer[10];

    // −10 from the end of a 5000-byte entry gives 4990. A read of 100 then returns only the last
    // 10 bytes.
    EXPECT_TRUE(stream->seek(-10, engine::kSeekEnd));
    EXPECT_EQ(stream->tell(), 4990);
    EXPECT_EQ(stream->read(buffer, 100), 10);
    EXPECT_EQ(std::string(buffer, 10), tiles.substr(4990));
    EXPECT_EQ(stream->read(buffer, 10), 0);

    // Before the window's start is refused and leaves the position alone.
    EXPECT_FALSE(stream->seek(-1, engine::kSeekSet));
    EXPECT_FALSE(stream->seek(-5001, engine::kSeekEnd));
    EXPECT_FALSE(stream->seek(0, 7));
    EXPECT_EQ(stream->tell(), 5000);

    // Past the end is accepted; reads there give nothing, not the bytes of the next entry.
    EXPECT_TRUE(stream->seek(20, engine::kSeekEnd));
    EXPECT_EQ(stream->tell(), 5020);
    EXPECT_EQ(stream->read(buffer, 10), 0);

    // From 5020, −5017 leads to 3, so the next 4 bytes are bytes 3 to 6 of the entry.
    EXPECT_TRUE(stream->seek(-5020 + 3, engine::kSeekCur));
    EXPECT_EQ(stream->read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), tiles.substr(3, 4));
}

// The digest warning depends on how the entry was read: only an unbroken read from the start
// (finished by close when the reader stops early) is checked.
TEST_F(ArchiveTest, DigestIsCheckedOnlyForAnUnbrokenRead) {
    std::string damaged = sampleWriter().build();
    const saf::ArchiveImage image = sampleWriter().image();
    // Flips one bit at byte 4321 of the second entry's data, res/Tiles.bin. The archive's
    // structure is untouched.
    damaged[image.entries[1].dataOffset + 4321] ^= 0x01;
    const std::string warning = "Invalid Archive Detected!\n"
                                "Entry res/tiles.bin of game.saf does not match its digest.\n";

    const struct {
        const char* name;
        bool damagedData;
        bool verify;
        std::function<void(ArchiveInputStream&)> use;
        bool warns;
    } cases[] = {
        {"whole, intact", false, true, [](ArchiveInputStream& s) { readAll(s); }, false},
        {"whole, damaged", true, true, [](ArchiveInputStream& s) { readAll(s, 4096); }, true},
        {"nothing read, damaged: close reads the rest", true, true, [](ArchiveInputStream&) {}, true},
        {"nothing read, intact", false, true, [](ArchiveInputStream&) {}, false},
        {"check off", true, false, [](ArchiveInputStream& s) { readAll(s); }, false},
        {"half, seek to 0, whole: the seek ends the check", true, true,
         [](ArchiveInputStream& s) {
             char half[2500];
             s.read(half, sizeof half);
             s.seek(0, engine::kSeekSet);
             readAll(s);
         },
         false},
        {"seek to where it already is", true, true, [](ArchiveInputStream& s) { s.seek(0, engine::kSeekCur); }, false},
    };
    // Each case mounts a fresh copy and opens the entry anew, so no read state carries over
    // between cases.
    for (const auto& c : cases) {
        ASSERT_TRUE(mount(c.damagedData ? damaged : sampleWriter().build()));
        Ref<ArchiveInputStream> stream = entry("res/tiles.bin", c.verify);
        c.use(*stream);
        stream->close();
        EXPECT_EQ(engine.log, c.warns ? warning : "") << c.name;
    }

    // Destroying an open stream closes it, with the same check.
    ASSERT_TRUE(mount(damaged));
    // The temporary Ref dies at the end of this statement. Its destruction closes the stream, and
    // that close runs the digest check.
    entry("res/tiles.bin");
    EXPECT_EQ(engine.log, warning);

    // The empty entry's digest is that of no bytes.
    engine.log.clear();
    entry("empty.txt")->close();
    EXPECT_EQ(engine.log, "");
}

TEST_F(ArchiveTest, ClosedStreamRefusesReads) {
    ASSERT_TRUE(mount(sampleWriter().build()));
    Ref<ArchiveInputStream> stream = entry("config/main.xml");
    stream->close();
    // A second close is allowed. Only a read after close throws.
    stream->close();
    char c;
    try {
        stream->read(&c, 1);
        FAIL() << "read after close returned";
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Attempt to read from closed stream\n");
    }
}

TEST_F(ArchiveTest, MissingEntriesAndFiles) {
    ASSERT_TRUE(mount(sampleWriter().build()));
    // A folder prefix is not an entry.
    EXPECT_FALSE(loader->getToc()->has("config"));
    EXPECT_FALSE(entry("config/Missing.xml"));
    EXPECT_EQ(engine.log, "config/Missing.xml not found in Archive.\n");

    Ref<ArchiveLoader> absent(new ArchiveLoader());
    engine.log.clear();
    EXPECT_FALSE(absent->open("nowhere.saf"));
    EXPECT_EQ(absent->getToc(), nullptr);
    EXPECT_NE(engine.log.find("Unable to open archive file nowhere.saf.\n"), std::string::npos) << engine.log;
    // An open that failed leaves no TOC, so asking for an entry gives null instead of failing.
    EXPECT_FALSE(absent->openEntry("empty.txt", true));
}

TEST_F(ArchiveTest, PoolGrowsOnlyWhenEveryStreamIsBusy) {
    ASSERT_TRUE(mount(sampleWriter().build()));
    // The mount itself opened the file once, for the first pooled stream.
    ASSERT_EQ(engine.fileOpens, 1);
    {
        Ref<ArchiveInputStream> first = entry("config/main.xml");
        Ref<ArchiveInputStream> second = entry("res/tiles.bin");
        EXPECT_EQ(engine.log, "MADE NEW STREAM FOR \"game.saf\", stream pool size 2\n");
        // Interleaved reads keep their own positions.
        char a[5];
        char b[5];
        first->read(a, 5);
        second->read(b, 5);
        first->read(a, 5);
        // first reads "<main", then " vers", while second's read in between does not move first's
        // position.
        EXPECT_EQ(std::string(a, 5), " vers");
        EXPECT_EQ(std::string(b, 5), pattern(5, 1));
        first->close();
    }
    engine.log.clear();
    // first and second were released at the end of the block, so third reuses a pooled stream. No
    // new stream is logged and the file is not opened a third time.
    Ref<ArchiveInputStream> third = entry("empty.txt");
    EXPECT_EQ(engine.log, "");
    EXPECT_EQ(loader->getPoolSize(), 2u);
    EXPECT_EQ(engine.fileOpens, 2);
}

TEST_F(ArchiveTest, ReopenWithOpenStreamsIsFatal) {
    ASSERT_TRUE(mount(sampleWriter().build()));
    Ref<ArchiveInputStream> busy = entry("config/main.xml");
    testsupport::ErrorCapture capture;
    // open on a loader with a stream still in use throws and logs the warning.
    EXPECT_THROW(loader->open("game.saf"), engine::Exception);
    EXPECT_NE(capture.log.find("CLOSING ARCHIVE WHILE IT HAS OPEN STREAMS!!!!"), std::string::npos);

    busy->close();
    ASSERT_TRUE(loader->open("game.saf"));
    // Once every stream is closed, reopening starts over with a pool of one.
    EXPECT_EQ(loader->getPoolSize(), 1u);
    EXPECT_TRUE(loader->getToc()->has("empty.txt"));
}

TEST_F(ArchiveTest, ThreadsShareThePool) {
    saf::SafWriter writer;
    for (int i = 0; i < 8; ++i) {
        writer.add("file" + std::to_string(i), pattern(3000 + i, i));
    }
    ASSERT_TRUE(mount(writer.build()));
    std::vector<std::thread> threads;
    // Each thread counts its mismatches in its own slot, so no counter is shared between threads.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 40; ++round) {
                const int i = (t + round) % 8;
                Ref<ArchiveInputStream> stream = entry("file" + std::to_string(i));
                // The Ref from the previous round is released before the next entry is opened.
                // Each thread therefore holds at most one stream, and four threads need at most
                // four pooled streams.
                mismatches[t] += stream && readAll(*stream, 1000) == pattern(3000 + i, i) ? 0 : 1;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
    EXPECT_LE(loader->getPoolSize(), 4u);
    EXPECT_EQ(engine.log.find("Invalid"), std::string::npos);
}

// Every damaged archive is refused with its reason; none is read past its end.
TEST_F(ArchiveTest, DamagedArchivesAreRefused) {
    const std::string good = sampleWriter().build();
    const uint32_t toc = tocOffsetOf(good);
    // Two ways to damage an archive: change the image and lay it out again, or patch bytes of the
    // good file. Layout changes move the TOC, which is why noEntries reads its own offset.
    const auto fromImage = [](const std::function<void(saf::ArchiveImage&)>& damage) {
        saf::ArchiveImage image = sampleWriter().image();
        damage(image);
        return saf::SafWriter::layOut(image);
    };
    const auto fromBytes = [&good](const std::function<void(std::string&)>& damage) {
        std::string bytes = good;
        damage(bytes);
        return bytes;
    };
    const std::string unreadable = "Unable to read Archive TOC.\n";
    const std::string noEntries = fromImage([](saf::ArchiveImage& i) { i.entries.clear(); });
    const std::string tocMismatch =
        "Archive TOC of game.saf at offset " + std::to_string(toc) + " does not match its digest.\n";

    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> expected;
    } cases[] = {
        {"empty file", "", {"Archive file has invalid magic number.  game.saf\n"}},
        {"wrong magic",
         fromImage([](saf::ArchiveImage& i) { i.magic = 0x53414647; }),
         {"Archive file has invalid magic number.  game.saf\n"}},
        {"version 1.1",
         fromImage([](saf::ArchiveImage& i) { i.versionMinor = 1; }),
         {"Archive file has invalid version number. game.saf\n"}},
        {"cut inside the header", good.substr(0, 10), {"Archive file game.saf ends inside its header.\n"}},
        {"TOC offset past the end",
         fromBytes([](std::string& b) { patch32(b, 8, static_cast<uint32_t>(b.size() + 1)); }),
         {"Unable to access Archive TOC.\n", "Archive TOC of game.saf at offset " + std::to_string(good.size() + 1) +
                                                 " cannot be reached in the file of " + std::to_string(good.size()) +
                                                 " bytes.\n"}},
        {"TOC offset at the end",
         fromBytes([](std::string& b) { patch32(b, 8, static_cast<uint32_t>(b.size())); }),
         {"ends at offset", unreadable}},
        {"TOC version 2.0",
         fromImage([](saf::ArchiveImage& i) { i.tocVersionMajor = 2; }),
         {"Archive TOC has wrong version number\n",
          "Archive TOC of game.saf at offset " + std::to_string(toc) + " has version 2.0; only 1.0 is read.\n",
          unreadable}},
        {"no entries",
         noEntries,
         {"Archive TOC contains no entries.\n",
          "Archive TOC of game.saf at offset " + std::to_string(tocOffsetOf(noEntries)) + " lists no entries.\n",
          unreadable}},
        {"count lowered",
         fromBytes([toc](std::string& b) { patch32(b, toc + 20, 2); }),
         {"Archive TOC validation failed.\n", tocMismatch, unreadable}},
        {"count raised beyond the file",
         fromBytes([toc](std::string& b) { patch32(b, toc + 20, 0xffffffffu); }),
         {"claims 4294967295 entries", unreadable}},
        {"TOC digest altered",
         fromBytes([toc](std::string& b) { b[toc + 4] ^= 0x40; }),
         {"Archive TOC validation failed.\n", tocMismatch, unreadable}},
        {"entry name altered",
         fromBytes([&good](std::string& b) { b[good.find("empty.txt")] = 'E'; }),
         {"Archive TOC validation failed.\n", tocMismatch, unreadable}},
        {"file cut inside the last entry",
         good.substr(0, good.size() - 3),
         {"ends inside entry 2 at offset", unreadable}},
        {"name field of 261 bytes",
         fromImage([](saf::ArchiveImage& i) { i.entries[0].nameField = std::string(260, 'n') + '\0'; }),
         {"entry 0 at offset", "has a name field of 261 bytes; 1 to 260 are allowed.\n", unreadable}},
        {"name field of 0 bytes",
         fromImage([](saf::ArchiveImage& i) { i.entries[2].nameField.clear(); }),
         {"has a name field of 0 bytes", unreadable}},
        {"name without its zero",
         fromImage([](saf::ArchiveImage& i) { i.entries[1].nameField = "res/Tiles.bin"; }),
         {"Archive TOC of game.saf: the name of entry 1 at offset", "has no terminating zero.\n", unreadable}},
        {"name length past the end",
         fromImage([](saf::ArchiveImage& i) { i.entries[2].nameLength = 200; }),
         {"ends inside entry 2", unreadable}},
        {"entry data past the end",
         fromImage([](saf::ArchiveImage& i) { i.entries[1].dataSize = 0xfffffff0u; }),
         {"entry \"res/Tiles.bin\" (offset 32, size 4294967280) lies beyond the end of the file", unreadable}},
    };
    // Each case uses a fresh loader. Every expected text must appear somewhere in the log, which
    // mount cleared before the open.
    for (const auto& c : cases) {
        Ref<ArchiveLoader> fresh(new ArchiveLoader());
        loader = fresh;
        EXPECT_FALSE(mount(c.bytes)) << c.name;
        EXPECT_EQ(loader->getToc(), nullptr) << c.name;
        for (const std::string& text : c.expected) {
            EXPECT_NE(engine.log.find(text), std::string::npos) << c.name << ": no \"" << text << "\" in\n"
                                                                << engine.log;
        }
    }
}

// Archives that are unusual but valid: each opens, and the entry reads as the format says.
TEST_F(ArchiveTest, UnusualArchivesAreRead) {
    const struct {
        const char* name;
        std::function<void(saf::ArchiveImage&)> alter;
        std::string lookup;
        std::string expected;
    } cases[] = {
        {"two names equal but for case: the first is used",
         [](saf::ArchiveImage& i) {
             // Entry 1's name now equals entry 0's but for case. The lookup then reads entry 0's
             // data.
             i.entries[1].nameField = "CONFIG/main.xml";
             i.entries[1].nameField += '\0';
         },
         "config/MAIN.xml", "<main version=\"1\"/>\n"},
        {"bytes after the name's zero are not part of it",
         [](saf::ArchiveImage& i) { i.entries[2].nameField = std::string("empty.txt\0junk\0", 15); }, "empty.txt", ""},
        {"a name field of 260 bytes",
         [](saf::ArchiveImage& i) { i.entries[2].nameField = std::string(259, 'n') + '\0'; },
         "NNN" + std::string(256, 'n'), ""},
        {"data overlapping the header",
         [](saf::ArchiveImage& i) {
             // The data window covers the first four bytes of the file, inside the header, and is
             // read as they are.
             i.entries[2].dataOffset = 0;
             i.entries[2].dataSize = 4;
         },
         "empty.txt", "FFAS"},
    };
    for (const auto& c : cases) {
        saf::ArchiveImage image = sampleWriter().image();
        c.alter(image);
        Ref<ArchiveLoader> fresh(new ArchiveLoader());
        loader = fresh;
        ASSERT_TRUE(mount(saf::SafWriter::layOut(image))) << c.name << "\n" << engine.log;
        // Digest checking is off for these reads.
        Ref<ArchiveInputStream> stream = entry(c.lookup, false);
        ASSERT_TRUE(stream) << c.name;
        EXPECT_EQ(readAll(*stream), c.expected) << c.name;
    }
}

TEST(SafWriterTest, RefusesNamesTheReaderCouldNotFindAgain) {
    saf::SafWriter writer;
    writer.add("Config/Main.xml", "x");
    // The writer refuses names the reader could not tell apart or hold. That covers a name equal
    // to an earlier one but for case, an empty name, an embedded zero, and 260 characters, which
    // with the zero would need a 261-byte field.
    EXPECT_THROW(writer.add("config/MAIN.XML", "y"), std::runtime_error);
    EXPECT_THROW(writer.add("", "y"), std::runtime_error);
    EXPECT_THROW(writer.add(std::string("a\0b", 3), "y"), std::runtime_error);
    EXPECT_THROW(writer.add(std::string(260, 'n'), "y"), std::runtime_error);
    // 259 characters fit: the field is 260 bytes with its zero.
    writer.add(std::string(259, 'n'), "y");
}

} // namespace
