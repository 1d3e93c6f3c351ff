// Resources by name from mounted archives, in mount order, with and without the entry check.
#include "engine/ResourceManager.h"

#include "devtools/saf/SafWriter.h"
#include "engine/IOException.h"
#include "engine/InputStream.h"
#include "engine/Reader.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string archiveOf(const std::string& name, const std::string& bytes) {
    saf::SafWriter writer;
    writer.add(name, bytes);
    return writer.build();
}

// Wraps the opened stream in a Ref so it is released when this returns, reads 64-byte chunks until
// read gives zero or less, and closes the stream before handing back the bytes.
std::string readAll(engine::InputStream* opened) {
    engine::Ref<engine::InputStream> stream(opened);
    std::string bytes;
    char buffer[64];
    for (int n; (n = stream->read(buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, static_cast<size_t>(n));
    }
    stream->close();
    return bytes;
}

// gtest builds a fresh fixture for each test, so files, mounted archives and the log never carry
// over between tests.
class ResourceManagerTest : public testing::Test {
protected:
    testsupport::TestEngine engine;
};

TEST_F(ResourceManagerTest, NothingMountedFindsNothing) {
    EXPECT_FALSE(engine.resourceExists("config/datasets.xml"));
    // Backslashes are accepted as separators in lookups, and each failed lookup writes the missing
    // name to the log.
    EXPECT_EQ(engine.openResource("config\\datasets.xml"), nullptr);
    EXPECT_EQ(engine.openResourceReader("config/datasets.xml"), nullptr);
    EXPECT_NE(engine.log.find("Unable to find file in archive: config/datasets.xml\n"), std::string::npos);
}

// The two entry names differ only in case, and both match "CONFIG\\data.xml", so lookups ignore
// case and separator style and the archive mounted first answers.
TEST_F(ResourceManagerTest, TheFirstMountedArchiveWins) {
    engine.addFile("first.saf", archiveOf("config/Data.xml", "first"));
    engine.addFile("second.saf", archiveOf("config/data.xml", "second"));
    engine.addFile("notes.txt", "not an archive at all");
    ASSERT_TRUE(engine.addArchive("first.saf"));
    ASSERT_TRUE(engine.addArchive("second.saf"));
    // A file that is not an archive and a file that does not exist are both refused with false,
    // and the archives already mounted stay in use.
    EXPECT_FALSE(engine.addArchive("notes.txt"));
    EXPECT_FALSE(engine.addArchive("absent.saf"));

    EXPECT_TRUE(engine.resourceExists("CONFIG\\data.xml"));
    EXPECT_EQ(readAll(engine.openResource("config\\data.xml")), "first");
}

TEST_F(ResourceManagerTest, LooseFilesComeFromTheFileSystem) {
    engine.addFile("pack.saf", archiveOf("a.txt", "archived"));
    ASSERT_TRUE(engine.addArchive("pack.saf"));
    engine.addFile("a.txt", "loose");
    // With loose files switched on, openResource and openResourceReader prefer the file-system
    // copy to the archived entry of the same name.
    engine.setLooseFiles(true);
    EXPECT_EQ(readAll(engine.openResource("a.txt")), "loose");
    engine::Ref<engine::Reader> reader(engine.openResourceReader("a.txt"));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->read(), 'l');
    // The manager's own stream request never looks at loose files.
    EXPECT_EQ(readAll(engine.getResourceManager()->openStream("a.txt")), "archived");
}

TEST_F(ResourceManagerTest, TheEntryCheckCanBeSwitchedOff) {
    saf::SafWriter writer;
    writer.add("tampered.bin", "original");
    // The image exposes the stored bytes before layout, so one byte can be altered while the
    // digest still describes "original".
    saf::ArchiveImage image = writer.image();
    image.data[0] = 'X'; // the stored bytes no longer match their digest
    engine.addFile("pack.saf", saf::SafWriter::layOut(image));
    ASSERT_TRUE(engine.addArchive("pack.saf"));

    // With the check off, the altered bytes come back unchanged and nothing is logged; once it is
    // on again, the same read logs the invalid-archive message.
    engine.disableArchiveCheck();
    EXPECT_EQ(readAll(engine.openResource("tampered.bin")), "Xriginal");
    EXPECT_EQ(engine.log.find("Invalid Archive Detected!"), std::string::npos);

    engine.enableArchiveCheck();
    readAll(engine.openResource("tampered.bin"));
    EXPECT_NE(engine.log.find("Invalid Archive Detected!"), std::string::npos);
}

TEST_F(ResourceManagerTest, AnArchiveThatCannotBeReadIsRefusedWithTheReason) {
    // A disk that fails every read.
    struct FailingDisk : testsupport::TestEngine {
        // Every open returns a new stream whose read throws, so addArchive has to catch the
        // IOException, return false and log the file name with the exception's text.
        engine::InputStream* nativeOpenFile(const std::string&) override {
            struct Failing : testsupport::MemoryStream {
                Failing() : MemoryStream("") {}
                int read(void*, unsigned) override { throw engine::IOException(5, "Input/output error"); }
            };
            return new Failing();
        }
    } disk;
    EXPECT_FALSE(disk.addArchive("pack.saf"));
    EXPECT_NE(disk.log.find("Unable to read archive file pack.saf: Input/output error\n"), std::string::npos)
        << disk.log;
}

} // namespace
