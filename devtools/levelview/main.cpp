// levelview: loads a content root as the game does, builds the board of a level with its first cells as the level
// builds it, plays an optional script of timed clicks with the level's energizing and path search, and draws the
// board headless into a PNG file, so that an author sees a board without starting the game.
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/RecordDump.h"
#include "data/classes/BoardClasses.h"
#include "data/classes/LevelClasses.h"
#include "devtools/support/NamedSetLoading.h"
#include "devtools/support/PictureEngine.h"
#include "devtools/support/ThemeApp.h"
#include "dxdriver/EngineSurface.h"
#include "engine/Container.h"
#include "engine/ErrorReport.h"
#include "engine/Exception.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Text.h"
#include "game/board/BoardFactories.h"
#include "game/board/Gameboard.h"
#include "tests/support/HeadlessRender.h"
#include "tests/support/game/BoardDriver.h"
#include "tools/Theme.h"
#include "tools/VelmarisTheme.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: levelview [--root DIR] [--archive FILE.saf]... [--log] LEVEL [--set DATASET] [--theme NAME]\n"
    "                 [--clicks FILE] [--time S] [--dump FILE] --out SHOT.png\n"
    "\n"
    "Loads the data-set list config/datasets.xml and the data set DATASET (default \"gamedata\") as the\n"
    "game does, finds the level LEVEL (a gamelevel item of the set or of a chapter in it), builds its\n"
    "board with its first cells as the level does (its random draws start from the seed 1), runs S\n"
    "seconds of frames (60 a second) with the level's energizing and completed-path search, and draws\n"
    "the board on black into SHOT.png, every place of its grid with a margin of 8 pixels.\n"
    "\n"
    "  --root DIR     the content root (default: the current folder)\n"
    "  --archive FILE mount a SAF archive (relative to the root) and read resources from it only\n"
    "  --log          write the engine's log to standard error\n"
    "  --set DATASET  the data set to load (default \"gamedata\", the game's)\n"
    "  --theme NAME   the theme file (resource name) whose pictures the cells and paths use (default\n"
    "                 config/base/theme.xml, the game's)\n"
    "  --time S       seconds of frames before the picture (default 0: the board as built)\n"
    "  --clicks FILE  timed clicks (a file system path), one a line: SECONDS left X Y or SECONDS\n"
    "                 right X Y, X and Y in pixels of the picture; '#' starts a comment. Each click\n"
    "                 and each route an energy cell announces is printed as a line SECONDS ... The\n"
    "                 run lasts until the later of --time and the last click.\n"
    "  --dump FILE    write what was printed, then one line per pot: place, cell class, path id and\n"
    "                 energize colour (a file system path)\n"
    "  --out FILE     the PNG file to write (a file system path)\n"
    "\n"
    "Exit status: 0 when the picture was written; 1 with the error text on standard error when the\n"
    "content, the level or its board cannot be read, or the picture cannot be written; 2 on a usage\n"
    "error, a click file that cannot be read or holds a line it does not understand (named with its\n"
    "line number), or when the root or an archive cannot be opened.\n";

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kMaxTime = 600.0f;

// The item under key in set or in the private sets of its items (chapters hold their levels).
IBaseDataItem* findNested(DataSet& set, const std::string& key) {
    if (IBaseDataItem* const found = set.findItem(key)) {
        return found;
    }
    for (const auto& [itemKey, item] : set.getEntries()) {
        if (DataSet* const inner = privateDataSetOf(item.get())) {
            if (IBaseDataItem* const found = findNested(*inner, key)) {
                return found;
            }
        }
    }
    return nullptr;
}

// The level's board: its private set first, then the data sets, as the level looks it up.
GameboardClass* findBoard(const GameLevelClass& level) {
    const std::string key = classNameOf<GameboardClass>() + " / " + engine::toLowerCopy(level.boardId);
    if (level.privateDataSet) {
        if (auto* const board = dynamic_cast<GameboardClass*>(level.privateDataSet->findItem(key))) {
            return board;
        }
    }
    return dynamic_cast<GameboardClass*>(findNested(*DataAccess::instance()->getCurrentDataSet(), key));
}

bool parseSeconds(const char* text, float& value) {
    const char* const end = text + std::char_traits<char>::length(text);
    const auto result = std::from_chars(text, end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value) && value >= 0.0f && value <= kMaxTime;
}

} // namespace

int main(int argc, char** argv) {
    devtools::ContentOptions options;
    std::string levelName;
    std::string setName = "gamedata";
    std::string themeFile = "config/base/theme.xml";
    std::string clickFile;
    std::string dumpFile;
    std::string out;
    float seconds = 0.0f;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options.take(argc, argv, i)) {
            continue;
        }
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--set" && i + 1 < argc) {
            setName = argv[++i];
        } else if (arg == "--theme" && i + 1 < argc) {
            themeFile = argv[++i];
        } else if (arg == "--clicks" && i + 1 < argc) {
            clickFile = argv[++i];
        } else if (arg == "--dump" && i + 1 < argc) {
            dumpFile = argv[++i];
        } else if (arg == "--time" && i + 1 < argc) {
            if (!parseSeconds(argv[++i], seconds)) {
                std::fputs(kUsage, stderr);
                return 2;
            }
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!arg.empty() && arg[0] != '-' && levelName.empty()) {
            levelName = arg;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (levelName.empty() || out.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The output paths are taken before the tool moves into the content root.
    out = std::filesystem::absolute(out).string();
    if (!dumpFile.empty()) {
        dumpFile = std::filesystem::absolute(dumpFile).string();
    }
    std::vector<testsupport::BoardClick> clicks;
    if (!clickFile.empty()) {
        std::string error;
        if (!testsupport::readClickScript(clickFile, clicks, error)) {
            std::fprintf(stderr, "levelview: %s\n", error.c_str());
            return 2;
        }
        if (!clicks.empty() && clicks.back().time > seconds) {
            seconds = clicks.back().time;
        }
    }

    devtools::PictureEngine engineObject;
    if (!engineObject.openContent("levelview", options)) {
        return 2;
    }
    int status = 0;
    try {
        engine::Ref<Theme> theme(new Theme());
        if (!themeFile.empty()) {
            theme->loadFile(themeFile);
        }
        const devtools::ThemeApp app(theme.get());
        // Data sets that carry a theme (the shipped "gamedata") read it into a theme of the tools.
        VelmarisTheme::registerThemeFactory();
        registerBoardFactories();
        const engine::Ref<DataSet> set = devtools::loadNamedSet(setName);
        auto* const level = set ? dynamic_cast<GameLevelClass*>(findNested(*set, classNameOf<GameLevelClass>() + " / " +
                                                                                     engine::toLowerCopy(levelName)))
                                : nullptr;
        GameboardClass* const boardClass = level ? findBoard(*level) : nullptr;
        if (!boardClass) {
            std::fprintf(stderr, "levelview: %s \"%s\" is not in the data set \"%s\"\n",
                         level ? "the board of the level" : "the level",
                         level ? level->boardId.c_str() : levelName.c_str(), setName.c_str());
            status = 1;
        } else {
            testsupport::BoardDriver driver;
            // The board's draws start from one seed, so that its picture depends on the level alone and not on
            // what the loading drew before it.
            engine::srand(1);
            Gameboard* const board = driver.build(boardClass, level);
            driver.play(clicks, seconds, kFrame);
            std::fputs(driver.log.c_str(), stdout);
            if (!dumpFile.empty()) {
                std::ofstream(dumpFile) << driver.log << driver.dumpBoard();
            }
            // The board's layers in a root placed so that the grid fills the picture.
            const engine::Ref<engine::Container> root(new engine::Container("levelview"));
            for (unsigned i = 0; i < 7; ++i) {
                root->addChild(board->getLayerContainer(i));
            }
            root->setPosition(driver.pictureOrigin() - board->getPosition());
            const engine::Ref<dxdriver::EngineSurface> picture = testsupport::renderTree(
                root.get(), driver.pictureWidth(), driver.pictureHeight(), engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
            root->removeAllChildren();
            if (!testsupport::savePng(*picture, out)) {
                std::fprintf(stderr, "levelview: cannot write %s\n", out.c_str());
                status = 1;
            }
        }
    } catch (const engine::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    // The sets go while the engine that logs their reports is still there.
    DataAccess::resetInstance();
    return status;
}
