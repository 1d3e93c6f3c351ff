// Tests of the data folder: where it goes, its mode, and the names it refuses.
#include "plat/DataFolder.h"

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using testsupport::modeOf;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

// The data home is given with a trailing slash, and the company and product folders are joined
// under it, so the returned path ends in "/". Each of the three levels checked, the data home
// included, must end up with mode 0700.
TEST(DataFolder, IsCreatedPrivateUnderTheDataHome) {
    TempFolder temp;
    ScopedEnv dataHome("XDG_DATA_HOME", temp / "data/");
    const plat::PathResult folder = plat::dataFolder("Velmaris Games", "Quillamoor");
    ASSERT_TRUE(folder.ok()) << folder.error;
    EXPECT_EQ(folder.path, temp / "data/Velmaris Games/Quillamoor/");
    for (const char* made : {"data", "data/Velmaris Games", "data/Velmaris Games/Quillamoor"}) {
        EXPECT_EQ(modeOf(temp / made), 0700) << made;
    }
    // Asked again, the same folder.
    EXPECT_EQ(plat::dataFolder("Velmaris Games", "Quillamoor").path, folder.path);
}

// An unset, an empty and a relative XDG_DATA_HOME all give the same answer, a folder under
// HOME/.local/share. A relative value is treated the same as no value at all.
TEST(DataFolder, FallsBackToTheHomeWhenTheDataHomeIsUnsetOrRelative) {
    TempFolder temp;
    ScopedEnv home("HOME", temp.path());
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("relative/data")}) {
        ScopedEnv dataHome("XDG_DATA_HOME", value);
        const plat::PathResult folder = plat::dataFolder("Co", "Game");
        ASSERT_TRUE(folder.ok()) << folder.error;
        EXPECT_EQ(folder.path, temp / ".local/share/Co/Game/");
    }
}

// The refused pairs include dot names, empty names, slashes or backslashes inside a name, an
// absolute name, a control character, a byte outside ASCII, and a name of 256 characters. Every
// refusal must come with an empty path and a non-empty error.
TEST(DataFolder, RefusesNamesThatAreNotOneFolderAndCreatesNothing) {
    TempFolder temp;
    ScopedEnv dataHome("XDG_DATA_HOME", temp / "data");
    const std::pair<std::string, std::string> refused[] = {
        {"..", "Game"},      {"Co", ".."},     {".", "Game"},         {"", "Game"},
        {"Co", ""},          {"Co/..", "x"},   {"Co", "../../x"},     {"/etc", "Game"},
        {"Co\\Sub", "Game"}, {"Co", "Ga\nme"}, {"Co", "Gam\xc3\xa9"}, {std::string(256, 'c'), "Game"},
    };
    for (const auto& [company, product] : refused) {
        const plat::PathResult folder = plat::dataFolder(company, product);
        EXPECT_FALSE(folder.ok()) << company << " / " << product;
        EXPECT_TRUE(folder.path.empty());
        EXPECT_FALSE(folder.error.empty());
    }
    // modeOf gives -1 for a path that does not exist, so this proves that no case created even the
    // data home before the names were refused.
    EXPECT_EQ(modeOf(temp / "data"), -1);
}

// A plain file sits where the company folder should go, so the folder cannot be made. The error
// text must contain the blocking name.
TEST(DataFolder, ReportsAFileInTheWay) {
    TempFolder temp;
    ScopedEnv dataHome("XDG_DATA_HOME", temp.path());
    temp.write("Co", "not a folder");
    const plat::PathResult folder = plat::dataFolder("Co", "Game");
    EXPECT_FALSE(folder.ok());
    EXPECT_NE(folder.error.find("Co"), std::string::npos) << folder.error;
}

} // namespace
