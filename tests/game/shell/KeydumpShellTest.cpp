// keydump on a store the shell wrote: the options, the profiles with the active one, and each user's record
// with its digest, all in plain readable lines.
#include "data/DataAccess.h"
#include "game/shell/UserList.h"
#include "game/shell/UserSwitch.h"
#include "game/shell/VelmarisOptions.h"
#include "tests/game/shell/ShellTestEngine.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The store is written inside a scope, so the engine, the user list and the data set are all gone
// before keydump reads the file.
TEST(KeydumpShellTest, OptionsUsersAndRecordsPrintReadably) {
    testsupport::TempFolder folder;
    {
        shelltest::StoreShellEngine engine(shelltest::freshStore(folder));
        engine.setLooseFiles(true);
        engine.addFile("config/datasets.xml", "<velmarisdata/>");
        const engine::Ref<DataSet> classes(new DataSet("classes", 0));
        // Registers the user-data classes that switchUserData needs to create bob's record.
        registerUserDataFactory(*classes);
        DataAccess::instance()->pushDataSet(classes.get(), "");

        const engine::Ref<VelmarisOptions> options(new VelmarisOptions());
        options->load();
        options->setMouseSpeed(3);
        options->save();
        UserList& list = getUserList();
        list.reset();
        list.load();
        // This name holds a byte above 127, which keydump is expected to print as the escape text
        // \xc9.
        list.addUser(new UserInfo("\xc9mile"));
        list.addUser(new UserInfo("bob"));
        engine::Ref<VelmarisUserData> bob = switchUserData(nullptr, "bob");
        bob->userTurns = 12;
        // The tooltip set is stored as one comma-joined string, as the "first,second" line below
        // checks.
        bob->seenTooltips = {"first", "second"};
        bob->persist();
        bob = nullptr;
        // Clears the process-wide list and data access, so that nothing still holds the store when
        // the scope ends.
        list.reset();
        DataAccess::resetInstance();
    }
    const std::string store = folder / "store.sqlite3";
    // The child points stdout at the pipe and replaces itself with keydump. It returns 127 only if
    // execl fails.
    testsupport::ChildProcess child([&](int output) {
        dup2(output, STDOUT_FILENO);
        execl(QUILLAMOOR_KEYDUMP, "keydump", store.c_str(), static_cast<char*>(nullptr));
        return 127;
    });
    const testsupport::ChildProcess::Result result = child.finish();
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    // Each entry is a substring check, and deeper indentation marks values nested under their key.
    // The last entry shows that keydump found the record's digest valid.
    for (const char* line :
         {"        Quillamoor\n", "            MouseSpeed: int 3\n", "            activeUser: string \"bob\"\n",
          "            \\xc9mile\n", "                velmarisuserdata:data\n",
          "                    seentooltips: string \"first,second\"\n",
          "                    userTurns: string \"12\"\n", "[digest matches]\n"}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    }
}

} // namespace
