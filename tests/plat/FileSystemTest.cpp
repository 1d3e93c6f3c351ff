// Tests of the file layer: data paths made safe and found without regard to case, files and folders.
#include "plat/FileSystem.h"

#include "plat/File.h"
#include "tests/support/TempFolder.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using testsupport::modeOf;
using testsupport::TempFolder;

// The refused paths cover absolute paths with either slash, a double-slash share, drive letters
// with and without a separator, parent steps anywhere, and paths that are empty or name the root
// itself. "a/./.." lands back on the root and is refused just like ".".
TEST(FileSystem, RefusesDataPathsThatLeaveTheRoot) {
    // The last entry is built with an explicit length of 17, so the NUL byte and the "../../x"
    // after it stay part of the string. A check that stopped at the NUL would see only
    // "res/a.png".
    const std::string refused[] = {
        "/etc/passwd",
        "\\etc\\passwd",
        "//server/share",
        "C:\\Windows\\win.ini",
        "c:relative",
        "../secret",
        "res/../../x",
        "res\\..\\x",
        "..",
        "",
        ".",
        "./",
        "a/./..",
        std::string("res/a.png\0../../x", 17),
    };
    for (const std::string& path : refused) {
        const plat::PathResult result = plat::fs::resolveDataPath("/content", path);
        EXPECT_FALSE(result.ok()) << '"' << path << "\" gave " << result.path;
        // No refused path may leave a partial path in the result.
        EXPECT_TRUE(result.path.empty());
    }
}

TEST(FileSystem, FindsDataFilesWithoutRegardToCase) {
    TempFolder root;
    // A.png and a.png differ only in case, which tests the tie-break between case-insensitive
    // matches.
    root.write("Config/Themes/Main.XML", "main");
    root.write("res/A.png", "upper");
    root.write("res/a.png", "lower");
    root.write("res/b.PNG", "b");

    struct Case {
        const char* dataPath;
        const char* resolved; // relative to the root
    };
    // "RES/a.PNG" has no exact match. A.png wins over a.png because 'A' (0x41) sorts before 'a'
    // (0x61). In "config/Missing/x.XML", "config" finds Config, "Missing" does not exist, and it
    // and every later part keep their given spelling. Doubled slashes and "." parts are dropped.
    const Case cases[] = {
        {"Config/Themes/Main.XML", "Config/Themes/Main.XML"},
        {"config\\themes\\main.xml", "Config/Themes/Main.XML"},
        {"CONFIG//./Themes/MAIN.xml", "Config/Themes/Main.XML"},
        // An exact match wins; among others the first in byte order, whatever the directory's order.
        {"res/a.png", "res/a.png"},
        {"res/A.png", "res/A.png"},
        {"RES/a.PNG", "res/A.png"},
        {"res\\B.png", "res/b.PNG"},
        // What is not found keeps its spelling from there on, so a missing file still gets a path.
        {"config/Missing/x.XML", "Config/Missing/x.XML"},
        {"res/c.png", "res/c.png"},
    };
    // The root is tried with and without a trailing slash, and both must give the same paths.
    for (const std::string& base : {root.path(), root.path() + "/"}) {
        for (const Case& c : cases) {
            const plat::PathResult result = plat::fs::resolveDataPath(base, c.dataPath);
            ASSERT_TRUE(result.ok()) << c.dataPath << ": " << result.error;
            EXPECT_EQ(result.path, root / c.resolved) << c.dataPath;
        }
    }
    // A folder resolves too, given in backslashes and upper case.
    EXPECT_TRUE(plat::fs::exists(plat::fs::resolveDataPath(root.path(), "CONFIG\\THEMES").path));
}

// "..." is accepted because only "." and ".." are special. Spaces, dots, dashes and underscores
// are allowed. Separators, colons, control characters, bytes outside ASCII and an embedded NUL are
// refused. 255 characters pass and 256 fail.
TEST(FileSystem, ChecksSingleFolderNames) {
    for (const char* name : {"Quillamoor", "Velmaris Games", "co.uk", "a_b-c", "...", "9"}) {
        EXPECT_TRUE(plat::fs::isSingleName(name)) << name;
    }
    const std::string refused[] = {"",
                                   ".",
                                   "..",
                                   "a/b",
                                   "a\\b",
                                   "/abs",
                                   "tab\there",
                                   "caf\xe9",
                                   "a:b",
                                   "new\nline",
                                   std::string(256, 'x'),
                                   std::string("a\0b", 3)};
    for (const std::string& name : refused) {
        EXPECT_FALSE(plat::fs::isSingleName(name)) << name;
    }
    EXPECT_TRUE(plat::fs::isSingleName(std::string(255, 'x')));
}

TEST(FileSystem, CreatesFoldersPrivateAndReportsWhatIsInTheWay) {
    TempFolder temp;
    std::string error;
    // Every missing level is created with mode 0700.
    ASSERT_TRUE(plat::fs::createFolders(temp / "a/b/c", &error)) << error;
    EXPECT_EQ(modeOf(temp / "a"), 0700);
    EXPECT_EQ(modeOf(temp / "a/b/c"), 0700);
    // Existing folders are fine and keep their mode.
    chmod((temp / "a").c_str(), 0755);
    // A folder that already exists keeps its own mode: "a" stays 0755. A trailing slash is
    // accepted.
    ASSERT_TRUE(plat::fs::createFolders(temp / "a/b/d/", &error)) << error;
    EXPECT_EQ(modeOf(temp / "a"), 0755);
    EXPECT_EQ(modeOf(temp / "a/b/d"), 0700);

    temp.write("file", "x");
    // The error names the file that blocks the path. On the next line, a path that is itself a
    // file also fails, so an existing non-folder does not count as done.
    EXPECT_FALSE(plat::fs::createFolders(temp / "file/sub", &error));
    EXPECT_NE(error.find("file"), std::string::npos) << error;
    EXPECT_FALSE(plat::fs::createFolders(temp / "file", &error));
}

TEST(FileSystem, AnswersExistenceAndSize) {
    TempFolder temp;
    temp.write("five", "12345");
    EXPECT_TRUE(plat::fs::exists(temp / "five"));
    EXPECT_TRUE(plat::fs::exists(temp.path()));
    EXPECT_FALSE(plat::fs::exists(temp / "none"));
    EXPECT_EQ(plat::fs::fileSize(temp / "five"), 5u);
    // fileSize gives nullopt for a folder or a missing path, not 0, so an empty file can still be
    // told apart from them.
    EXPECT_EQ(plat::fs::fileSize(temp.path()), std::nullopt);
    EXPECT_EQ(plat::fs::fileSize(temp / "none"), std::nullopt);
}

TEST(FileSystem, ListsAndMovesWithoutFollowingLinks) {
    TempFolder temp;
    temp.write("src/b.txt", "b");
    temp.write("src/a/inner.txt", "i");
    temp.write("outside/secret", "s");
    // The src folder gets a link to a folder outside it, and a FIFO, next to a plain file and a
    // subfolder.
    ASSERT_EQ(symlink((temp / "outside").c_str(), (temp / "src/link").c_str()), 0);
    ASSERT_EQ(mkfifo((temp / "src/pipe").c_str(), 0600), 0);

    std::vector<plat::fs::FolderEntry> entries;
    std::string error;
    ASSERT_TRUE(plat::fs::listFolder(temp / "src", entries, &error)) << error;
    using Kind = plat::fs::EntryKind;
    // Entries come back sorted by name. The link is reported as Link, not as the folder it points
    // to, and the FIFO is reported as Other.
    const std::vector<std::pair<std::string, Kind>> expected = {
        {"a", Kind::Folder}, {"b.txt", Kind::File}, {"link", Kind::Link}, {"pipe", Kind::Other}};
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].first);
        EXPECT_EQ(entries[i].kind, expected[i].second) << entries[i].name;
    }
    EXPECT_EQ(plat::fs::entryKind(temp / "none"), Kind::Missing);
    // A link to a folder is not listed as the folder.
    EXPECT_FALSE(plat::fs::listFolder(temp / "src/link", entries, &error));
    // Listing a missing folder fails, and the error contains its path.
    EXPECT_FALSE(plat::fs::listFolder(temp / "none", entries, &error));
    EXPECT_NE(error.find("none"), std::string::npos) << error;

    // A move never replaces what is there, file or folder, and says why.
    temp.write("taken/x", "keep");
    int code = 0;
    // The optional code output receives EEXIST when the destination folder already exists. The
    // next call shows it may be omitted.
    EXPECT_FALSE(plat::fs::renameNoReplace(temp / "src", temp / "taken", &error, &code));
    EXPECT_EQ(code, EEXIST);
    EXPECT_FALSE(plat::fs::renameNoReplace(temp / "src/b.txt", temp / "taken/x", &error));
    // "taken/x" keeps its 4 bytes ("keep"), so the failed move wrote nothing.
    EXPECT_EQ(plat::fs::fileSize(temp / "taken/x"), 4u);
    // Moving a folder carries its contents along, and the source name is gone afterwards.
    EXPECT_TRUE(plat::fs::renameNoReplace(temp / "src", temp / "moved", &error)) << error;
    EXPECT_EQ(plat::fs::entryKind(temp / "moved/a/inner.txt"), Kind::File);
    EXPECT_EQ(plat::fs::entryKind(temp / "src"), Kind::Missing);

    // Removing a link removes the link, not its target; folders are not removed.
    EXPECT_TRUE(plat::fs::removeFile(temp / "moved/link", &error)) << error;
    // The link's target survives its removal.
    EXPECT_EQ(plat::fs::entryKind(temp / "outside/secret"), Kind::File);
    // removeFile refuses a folder and leaves it in place.
    EXPECT_FALSE(plat::fs::removeFile(temp / "moved/a", &error));
    EXPECT_EQ(plat::fs::entryKind(temp / "moved/a"), Kind::Folder);
}

TEST(FileSystem, ReplacesAFileInOneStepAndSyncsFolders) {
    TempFolder temp;
    temp.write("new.tmp", "new");
    temp.write("old", "old file");
    std::string error;
    // The old name now holds the 3 bytes of "new", and the temporary name is gone.
    EXPECT_TRUE(plat::fs::renameReplace(temp / "new.tmp", temp / "old", &error)) << error;
    EXPECT_EQ(plat::fs::fileSize(temp / "old"), 3u);
    EXPECT_EQ(plat::fs::entryKind(temp / "new.tmp"), plat::fs::EntryKind::Missing);
    // A missing source fails, and the error contains its name.
    EXPECT_FALSE(plat::fs::renameReplace(temp / "gone", temp / "old", &error));
    EXPECT_NE(error.find("gone"), std::string::npos) << error;

    EXPECT_TRUE(plat::fs::syncFolder(temp.path(), &error)) << error;
    // syncFolder on a plain file fails, and the error contains the file's name.
    EXPECT_FALSE(plat::fs::syncFolder(temp / "old", &error));
    EXPECT_NE(error.find("old"), std::string::npos) << error;

    plat::File file;
    // sync on a File that was never opened fails.
    EXPECT_FALSE(file.sync());
    ASSERT_TRUE(file.create(temp / "synced"));
    EXPECT_TRUE(file.write("x", 1));
    EXPECT_TRUE(file.sync());
}

TEST(File, ReadsSeeksAndClosesOnce) {
    TempFolder temp;
    temp.write("data", "0123456789");
    plat::File file;
    ASSERT_TRUE(file.openRead(temp / "data")) << file.errorText();
    EXPECT_EQ(file.size(), 10);
    char buffer[16] = {};
    // read returns the byte count. After 4 bytes, seeking -3 from End puts the position at 7, so a
    // 16-byte read gets only 3 bytes, then 0 at end of file.
    EXPECT_EQ(file.read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_TRUE(file.seek(-3, plat::File::Whence::End));
    EXPECT_EQ(file.tell(), 7);
    EXPECT_EQ(file.read(buffer, sizeof buffer), 3);
    EXPECT_EQ(file.read(buffer, sizeof buffer), 0);
    EXPECT_TRUE(file.close());
    // A second close fails. A read after closing returns -1, which keeps an error apart from the 0
    // of end of file.
    EXPECT_FALSE(file.close());
    EXPECT_EQ(file.read(buffer, 1), -1);

    EXPECT_FALSE(file.openRead(temp / "missing"));
    EXPECT_FALSE(file.errorText().empty());
    // errorCode keeps the system's error number for the failed open.
    EXPECT_EQ(file.errorCode(), ENOENT);
}

TEST(File, RefusesFoldersAndPipesWithoutHanging) {
    TempFolder temp;
    ASSERT_EQ(mkfifo((temp / "pipe").c_str(), 0600), 0);
    plat::File file;
    // A pipe with no writer would block an ordinary open for ever.
    EXPECT_FALSE(file.openRead(temp / "pipe"));
    // create on a pipe is refused as well, and so is openRead on a folder. After all three
    // failures the file is still closed.
    EXPECT_FALSE(file.create(temp / "pipe"));
    EXPECT_FALSE(file.openRead(temp.path()));
    EXPECT_FALSE(file.isOpen());
}

TEST(File, CreatesPrivateFilesAndRefusesLinksWhenAsked) {
    TempFolder temp;
    plat::File file;
    // Files made by create get mode 0600.
    ASSERT_TRUE(file.create(temp / "log", plat::File::Links::Refuse)) << file.errorText();
    EXPECT_TRUE(file.write("hello", 5));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(modeOf(temp / "log"), 0600);

    // A link planted where the log goes must not redirect the write to its target.
    temp.write("target", "keep");
    ASSERT_EQ(symlink((temp / "target").c_str(), (temp / "link").c_str()), 0);
    // Links::Refuse makes both create and openRead fail on a link. The target keeps its 4 bytes.
    EXPECT_FALSE(file.create(temp / "link", plat::File::Links::Refuse));
    EXPECT_FALSE(file.openRead(temp / "link", plat::File::Links::Refuse));
    EXPECT_EQ(plat::fs::fileSize(temp / "target"), 4u);

    // Followed when the caller allows it; create empties the file.
    ASSERT_TRUE(file.create(temp / "link"));
    // By default the link is followed, and create cuts the target to 0 bytes. After writing 2
    // bytes and seeking back to the start, a 4-byte read returns only 2.
    EXPECT_EQ(file.size(), 0);
    EXPECT_TRUE(file.write("ab", 2));
    EXPECT_TRUE(file.seek(0, plat::File::Whence::Start));
    char buffer[4] = {};
    EXPECT_EQ(file.read(buffer, sizeof buffer), 2);
    EXPECT_EQ(plat::fs::fileSize(temp / "target"), 2u);
}

TEST(File, CreatesANewFileOnlyWhereNothingIs) {
    TempFolder temp;
    plat::File file;
    ASSERT_TRUE(file.createNew(temp / "copy")) << file.errorText();
    EXPECT_TRUE(file.write("x", 1));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(modeOf(temp / "copy"), 0600);

    temp.write("target", "keep");
    ASSERT_EQ(symlink((temp / "target").c_str(), (temp / "link").c_str()), 0);
    ASSERT_EQ(symlink((temp / "nowhere").c_str(), (temp / "dangling").c_str()), 0);
    // createNew fails with EEXIST for any existing name: a file, a link to a file, and even a
    // dangling link. The dangling link is not followed, so "nowhere" is never made.
    for (const char* name : {"copy", "target", "link", "dangling"}) {
        EXPECT_FALSE(file.createNew(temp / name)) << name;
        EXPECT_EQ(file.errorCode(), EEXIST) << name;
    }
    EXPECT_EQ(plat::fs::fileSize(temp / "copy"), 1u);
    EXPECT_EQ(plat::fs::fileSize(temp / "target"), 4u);
    EXPECT_FALSE(plat::fs::exists(temp / "nowhere"));
}

} // namespace
