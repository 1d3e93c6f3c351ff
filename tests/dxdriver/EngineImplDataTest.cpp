// Tests of the data folder, the migrations into it, the version texts and the unique ids.
#include "dxdriver/DataMigration.h"
#include "dxdriver/UniqueIds.h"
#include "engine/Exception.h"
#include "plat/FileSystem.h"
#include "tests/dxdriver/EngineImplFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedEnv.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class EngineDataTest : public dxdrivertest::EngineImplFixture {};

using dxdrivertest::readFile;
using plat::fs::EntryKind;
using testsupport::modeOf;
using testsupport::TempFolder;

// The first call builds the folder as home/data/company/product with a trailing slash and creates
// both new levels with mode 0700. Later changes to the descriptor are ignored: after productFolder
// becomes "Other", the call still returns the same ".../Quillamoor/" string rather than
// ".../Other/".
TEST_F(EngineDataTest, TheDataFolderIsPrivateAndDecidedOnce) {
    engine.getDescriptor().companyFolder = "Velmaris Games";
    engine.getDescriptor().productFolder = "Quillamoor";
    const std::string folder = engine.getDataFolder();
    // The comparison is on the string, so the trailing slash is part of what callers get.
    EXPECT_EQ(folder, home / "data/Velmaris Games/Quillamoor/");
    EXPECT_EQ(modeOf(home / "data/Velmaris Games"), 0700);
    EXPECT_EQ(modeOf(home / "data/Velmaris Games/Quillamoor"), 0700);

    engine.getDescriptor().productFolder = "Other";
    EXPECT_EQ(engine.getDataFolder(), folder);
}

// A company folder of ".." is refused. The result is the empty string, the refusal is logged, and
// not even home/data is created.
TEST_F(EngineDataTest, WithoutAUsableFolderNameThereIsNoDataFolder) {
    engine.getDescriptor().companyFolder = "..";
    engine.getDescriptor().productFolder = "Quillamoor";
    EXPECT_EQ(engine.getDataFolder(), "");
    EXPECT_NE(logText().find("No data folder"), std::string::npos) << logText();
    EXPECT_FALSE(plat::fs::exists(home / "data"));
    // Nothing is registered for a move into the current folder.
    content.write("users/alice/profile", "a");
    engine.addDataMigration("users");
    engine.migrateDataFiles();
    // The profile is still a plain file at its old place, so it was neither moved nor copied.
    EXPECT_EQ(plat::fs::entryKind(content / "users/alice/profile"), EntryKind::File);
}

// A data folder that cannot be made is named on standard error with the reason, once: there is no log to
// read it in.
TEST(EngineDataFolder, AnUnusableDataFolderIsSaidOnceOnStandardError) {
    // home/file is a regular file. Creating anything beneath it fails, and the expected message
    // reports this as "Not a directory" on the path home/file.
    TempFolder home;
    home.write("file", "not a folder");
    // The engine runs in a child process so its whole standard error can be collected in
    // result.errors. The lambda's return value becomes the child's exit code.
    testsupport::ChildProcess child([&](int) {
        testsupport::ScopedEnv dataHome("XDG_DATA_HOME", home / "file/data");
        dxdriver::EngineImpl engine;
        engine.getDescriptor().companyFolder = "Co";
        engine.getDescriptor().productFolder = "Game";
        // Both calls must return empty. The exact errors text below then shows that the second
        // call wrote nothing more.
        const bool none = engine.getDataFolder().empty() && engine.getDataFolder().empty();
        return none ? 0 : 1;
    });
    const testsupport::ChildProcess::Result result = child.finish();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors,
              "No data folder, so no log file: cannot create folder \"" + home.path() + "/file\": Not a directory\n");
}

// Users is registered as "users", so only a lookup that ignores case finds it. kept exists on both
// sides, and linked is a symbolic link.
TEST_F(EngineDataTest, OldFoldersMoveIntoTheDataFolder) {
    engine.getDescriptor().companyFolder = "Co";
    engine.getDescriptor().productFolder = "Game";
    content.write("Users/alice/profile", "a");
    content.write("shots/one.png", "png");
    content.write("kept/old", "old");
    // kept already exists in the data folder, so its migration is not registered and
    // content/kept/old stays where it is.
    home.write("data/Co/Game/kept/new", "new");
    // The link points at home/elsewhere, which is never created. It must stay a link in content
    // and must not appear in the data folder.
    ASSERT_EQ(symlink((home / "elsewhere").c_str(), (content / "linked").c_str()), 0);

    // Found under the content root without regard to case; a target that exists already is not registered.
    for (const char* name : {"users", "shots", "kept", "linked", "missing", "../escape", "a/b"}) {
        // "missing" has no source. "../escape" and "a/b" contain a parent step or a separator and
        // are refused.
        engine.addDataMigration(name);
    }
    engine.migrateDataFiles();

    const std::string folder = engine.getDataFolder();
    EXPECT_EQ(readFile(folder + "users/alice/profile"), "a");
    EXPECT_EQ(readFile(folder + "shots/one.png"), "png");
    // Users no longer exists in content, so the migration moved the folder rather than copying it.
    // The moved tree takes the registered lowercase name "users".
    EXPECT_EQ(plat::fs::entryKind(content / "Users"), EntryKind::Missing);
    EXPECT_EQ(plat::fs::entryKind(content / "kept/old"), EntryKind::File);
    EXPECT_EQ(plat::fs::entryKind(folder + "kept/old"), EntryKind::Missing);
    EXPECT_EQ(plat::fs::entryKind(content / "linked"), EntryKind::Link);
    EXPECT_EQ(plat::fs::entryKind(folder + "linked"), EntryKind::Missing);
    // The refused names are logged in quotes, while the link is found in the log by its name only.
    for (const char* refused : {"\"../escape\"", "\"a/b\"", "linked"}) {
        EXPECT_NE(logText().find(refused), std::string::npos) << refused << " in " << logText();
    }
}

// copy walks a tree from source to target. Each item it skips is reported as one line through the
// callback given to the constructor and is counted in failures().
TEST(DataMigration, CopiesATreeWithoutLinksOrOverwriting) {
    TempFolder temp;
    temp.write("old/users/alice/profile", "alice");
    temp.write("old/users/alice/deep/er/most", "deep");
    temp.write("old/users/bob/profile", "bob");
    temp.write("old/users/top", "top");
    temp.write("secret", "secret");
    // bob/link points at the file temp/secret, and up points at temp itself, so following up would
    // lead back over the whole temp tree.
    ASSERT_EQ(symlink((temp / "secret").c_str(), (temp / "old/users/bob/link").c_str()), 0);
    ASSERT_EQ(symlink(temp.path().c_str(), (temp / "old/users/up").c_str()), 0);
    // This target file exists before the copy and must keep its contents.
    temp.write("new/users/bob/profile", "newer bob");

    std::vector<std::string> lines;
    dxdriver::DataMigration migration([&](const std::string& line) { lines.push_back(line); });
    migration.copy(temp / "old/users", temp / "new/users");

    EXPECT_EQ(readFile(temp / "new/users/alice/profile"), "alice");
    EXPECT_EQ(readFile(temp / "new/users/alice/deep/er/most"), "deep");
    EXPECT_EQ(readFile(temp / "new/users/top"), "top");
    // Folders the copy creates get mode 0700 and files it writes get mode 0600.
    EXPECT_EQ(modeOf(temp / "new/users/alice/deep"), 0700);
    EXPECT_EQ(modeOf(temp / "new/users/top"), 0600);
    // What was there stays; links are neither copied nor followed.
    EXPECT_EQ(readFile(temp / "new/users/bob/profile"), "newer bob");
    EXPECT_EQ(plat::fs::entryKind(temp / "new/users/bob/link"), EntryKind::Missing);
    EXPECT_EQ(plat::fs::entryKind(temp / "new/users/up"), EntryKind::Missing);
    // The source stays as it was.
    EXPECT_EQ(readFile(temp / "old/users/alice/profile"), "alice");

    // There are three failures: the existing bob/profile and the two links, each named in its own
    // callback line.
    EXPECT_EQ(migration.failures(), 3);
    ASSERT_EQ(lines.size(), 3u);
    for (const char* item : {"bob/profile", "bob/link", "users/up"}) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(item) != std::string::npos; }))
            << item << " in " << testing::PrintToString(lines);
    }

    // A single file is copied too.
    migration.copy(temp / "secret", temp / "new/secret");
    // A plain file is accepted as the source too, even though it was the target of a skipped link.
    EXPECT_EQ(readFile(temp / "new/secret"), "secret");
}

// The version string is the product version, one space, then the special build, so an empty
// special build still leaves the space.
TEST_F(EngineDataTest, VersionTextsComeFromTheBuild) {
    EXPECT_EQ(engine.getProductName(), "Quillamoor");
    EXPECT_FALSE(engine.getProductVersion().empty());
    EXPECT_EQ(engine.getVersionString(), engine.getProductVersion() + " " + engine.getSpecialBuild());
}

// Read as decimal digits, an id is two digits each for year, month, day, hour, minute and second,
// three digits for milliseconds, then a four-digit counter. Equal times bump the counter (…0000,
// …0001, …0002), and a later millisecond such as 251 restarts it at …2510000.
TEST(UniqueIds, ReadAsTheDateTimeAndACounter) {
    dxdriver::UniqueIds ids;
    dxdriver::UtcTime time = dxdrivertest::sampleTime();
    EXPECT_EQ(ids.next(time), 2412171005302500000u);
    EXPECT_EQ(ids.next(time), 2412171005302500001u);
    EXPECT_EQ(ids.next(time), 2412171005302500002u);
    time.milliseconds = 251;
    EXPECT_EQ(ids.next(time), 2412171005302510000u);

    // Another year makes other ids, also at the same date and time.
    time.year = 2025;
    // Only the last two digits of the year enter the id, so changing the year changes the leading
    // "24" to "25".
    EXPECT_EQ(ids.next(time), 2512171005302510000u);

    // The largest id fits.
    const dxdriver::UtcTime last{2099, 12, 4, 31, 23, 59, 59, 999};
    // The largest id, 9912312359599990000, is still below the uint64 maximum of about 1.8e19.
    EXPECT_EQ(ids.next(last), 9912312359599990000u);

    // Together with the call above, this makes 10000 ids at the same time, counters 0000 to 9999.
    // The next call has no counter left and throws.
    for (int i = 1; i < 10000; ++i) {
        ids.next(last);
    }
    EXPECT_THROW(
        {
            try {
                ids.next(last);
            } catch (const engine::Exception& e) {
                EXPECT_STREQ(e.what(), "TOO MANY UIDS!");
                throw;
            }
        },
        engine::Exception);
}

// When the time given is not later than the last id's time, the id keeps the last time's digits
// and only the counter grows. Once the time passes the last one, its own digits lead again, with
// the counter at 0000.
TEST(UniqueIds, KeepGrowingWhenTheClockGoesBack) {
    dxdriver::UniqueIds ids;
    const dxdriver::UtcTime time = dxdrivertest::sampleTime();
    EXPECT_EQ(ids.next(time), 2412171005302500000u);
    EXPECT_EQ(ids.next(time), 2412171005302500001u);

    struct Step {
        int second;
        int milliseconds;
        std::uint64_t id;
    };
    const Step steps[] = {
        {30, 249, 2412171005302500002u}, // a millisecond back
        {29, 999, 2412171005302500003u}, // a second back
        {30, 250, 2412171005302500004u}, // the last id's own millisecond again
        {30, 251, 2412171005302510000u}, // past it: the clock leads again
        {10, 0, 2412171005302510001u},
    };
    for (const Step& step : steps) {
        dxdriver::UtcTime now = time;
        now.second = step.second;
        now.milliseconds = step.milliseconds;
        EXPECT_EQ(ids.next(now), step.id) << step.second << "." << step.milliseconds;
    }

    // The counter keeps its limit while the clock is behind.
    dxdriver::UtcTime behind = time;
    // A minute back, after the steps left the counter at 0001. The loop's 9998 calls take it to
    // 9999, so the following call overflows and throws.
    behind.minute = 4;
    for (int i = 2; i < 10000; ++i) {
        ids.next(behind);
    }
    EXPECT_THROW(ids.next(behind), engine::Exception);
}

// The fixture's UTC clock gives sampleTime, so the engine's ids start with the same digits and
// counter as a fresh UniqueIds.
TEST_F(EngineDataTest, UniqueIdsComeFromTheUtcClock) {
    EXPECT_EQ(engine.newUniqueId(), 2412171005302500000u);
    EXPECT_EQ(engine.newUniqueId(), 2412171005302500001u);
}

} // namespace
