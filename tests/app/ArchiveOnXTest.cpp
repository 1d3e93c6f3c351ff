// The game in the real program on a packed archive of the built content, in a content root that holds the archive
// and, beside it, only the files that the program never reads from an archive, as content/loose-files.txt lists them
// (run-archive-stage.sh packs it): the start mounts the archive and every other read goes through it, so the story's
// first page, the first chapter's intro card and its first level show exactly the golden pictures that the loose
// content gives. A file missing from either place does not stop the game: it is a line of the log, which must hold
// none.
#include "engine/Random.h"
#include "engine/ResourceManager.h"
#include "tests/app/GameOnX.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>

namespace {

using ArchiveOnXTest = gametest::GameOnXFixture;

TEST_F(ArchiveOnXTest, PackedArchiveAloneStartsTheGameAndPlaysIntoTheFirstLevel) {
    constexpr std::uint32_t kSeed = 2026;
    FirstLevel seen;
    bool archiveInUse = false;
    bool looseFiles = true;
    enterName("Wren");
    playIntoTheFirstLevel(seen);
    steps.push_back([&](VelmarisApp&) {
        archiveInUse = gArchiveInUse;
        looseFiles = engine.getResourceManager()->isLooseFiles();
        return true;
    });
    quitThroughTheDialog();

    const char* const root = std::getenv("QUILLAMOOR_STAGE_ROOT");
    if (getenv("QUILLAMOOR_GAME_STAGE") == nullptr || root == nullptr) {
        GTEST_SKIP() << "run by run-archive-stage.sh, which packs the content root";
    }
    std::set<std::string> expected{"Quillamoor.saf"};
    const char* const list = std::getenv("QUILLAMOOR_LOOSE_FILES");
    ASSERT_NE(list, nullptr);
    std::istringstream listed(testsupport::readFile(list));
    for (std::string line; std::getline(listed, line);) {
        if (!line.empty() && line[0] != '#') {
            expected.insert(line);
        }
    }
    std::set<std::string> files;
    for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files.insert(std::filesystem::relative(entry.path(), root).string());
        }
    }
    ASSERT_EQ(files, expected);
    std::filesystem::current_path(root);
    useSteppedClock();
    engine::srand(kSeed);
    EXPECT_EQ(engine.run("-log", createGameApplication), 0);
    EXPECT_EQ(failedAt, static_cast<std::size_t>(-1)) << "stuck at step " << failedAt;
    EXPECT_TRUE(archiveInUse);
    EXPECT_FALSE(looseFiles);
    const std::string log = testsupport::readFile(engine.getLogPath());
    EXPECT_NE(log.find("FOUND Quillamoor.saf, USING ARCHIVE"), std::string::npos);
    for (const char* missing : {"COULD NOT BE LOADED", "Failed to open file", "Unable to find file in archive"}) {
        EXPECT_EQ(log.find(missing), std::string::npos) << log;
    }
    EXPECT_EQ(seen.chapterName, "meadowford");
    EXPECT_EQ(seen.levelName, "meadow01");
    ASSERT_TRUE(seen.firstPage && seen.intro && seen.level);
    for (const auto& [picture, name] : {std::pair{seen.firstPage, "first_page"}, std::pair{seen.intro, "chapter_intro"},
                                        std::pair{seen.level, "level_play"}}) {
        const testsupport::GoldenResult golden =
            testsupport::compareWithGolden(*picture, QUILLAMOOR_FIXTURES "/app/" + std::string(name) + ".png",
                                           startFolder, std::string("archive_") + name);
        EXPECT_TRUE(golden.same) << golden.message;
    }
}

} // namespace
