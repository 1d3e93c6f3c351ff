// levelview: loads a content root as the game does, builds the board of a level with its first cells as the level
// builds it, plays an optional script of timed clicks with the level's energizing and path search, and draws the
// board headless into a PNG file, so that an author sees a board without starting the game; or checks what the
// boards of several levels draw where their tracks meet.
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
#include "game/board/PathJointCheck.h"
#include "tests/support/HeadlessRender.h"
#include "tests/support/game/BoardDriver.h"
#include "tools/Theme.h"
#include "tools/VelmarisTheme.h"

#include <algorithm>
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
    "                 [--clicks FILE] [--time S] [--dump FILE] [--joints] --out SHOT.png\n"
    "       levelview [--root DIR] [--archive FILE.saf]... [--log] LEVEL... [--set DATASET] [--theme NAME]\n"
    "                 [--clicks-dir DIR] [--time S] --joints\n"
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
    "  --joints       after the run, check every arm of the board's tracks: an arm of an active track\n"
    "                 has a layer; two joined arms that share a class with a connection picture show\n"
    "                 that picture once between them and nothing else; joined arms that share none\n"
    "                 each show their own picture. Each fault is printed as a line \"joint: LEVEL: ...\";\n"
    "                 with none, one closing line \"levelview: every joint drawn right on N levels\".\n"
    "                 With --joints, --out may be left out, and several levels may be named: each is\n"
    "                 built and run in turn, its printed lines starting with its name\n"
    "  --clicks-dir DIR  with several levels: a level's clicks from DIR/LEVEL-clicks.txt where there\n"
    "                 is one (a file system path)\n"
    "  --out FILE     the PNG file to write (a file system path)\n"
    "\n"
    "Exit status: 0 when the picture was written and, with --joints, every joint is drawn right; 1 with\n"
    "the error text on standard error when the content, a level or its board cannot be read, or the\n"
    "picture cannot be written, and with --joints when a joint is drawn wrong; 2 on a usage error, a\n"
    "click file that cannot be read or holds a line it does not understand (named with its line\n"
    "number), or when the root or an archive cannot be opened.\n";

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

// Draws the board's layers into the PNG file, in a root placed so that the grid fills the picture.
bool drawBoard(const testsupport::BoardDriver& driver, Gameboard& board, const std::string& out) {
    const engine::Ref<engine::Container> root(new engine::Container("levelview"));
    for (unsigned i = 0; i < 7; ++i) {
        root->addChild(board.getLayerContainer(i));
    }
    root->setPosition(driver.pictureOrigin() - board.getPosition());
    const engine::Ref<dxdriver::EngineSurface> picture = testsupport::renderTree(
        root.get(), driver.pictureWidth(), driver.pictureHeight(), engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    root->removeAllChildren();
    return testsupport::savePng(*picture, out);
}

// Prints each line of the text with the prefix before it.
void printLines(const std::string& prefix, const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::printf("%s%.*s\n", prefix.c_str(), static_cast<int>(end - start), text.c_str() + start);
        start = end + 1;
    }
}

// What is done with each level named.
struct LevelRun {
    std::string setName;
    float seconds = 0.0f;
    bool joints = false;
    // Several levels: each printed line starts with the level's name.
    bool several = false;
    std::string dumpFile;
    std::string out;
};

// Builds the level's board, plays the clicks and does what the run asks; the exit status.
int viewLevel(DataSet* set, const std::string& levelName, const std::vector<testsupport::BoardClick>& clicks,
              const LevelRun& run) {
    auto* const level = set ? dynamic_cast<GameLevelClass*>(findNested(*set, classNameOf<GameLevelClass>() + " / " +
                                                                                 engine::toLowerCopy(levelName)))
                            : nullptr;
    GameboardClass* const boardClass = level ? findBoard(*level) : nullptr;
    if (!boardClass) {
        std::fprintf(stderr, "levelview: %s \"%s\" is not in the data set \"%s\"\n",
                     level ? "the board of the level" : "the level", level ? level->boardId.c_str() : levelName.c_str(),
                     run.setName.c_str());
        return 1;
    }
    int status = 0;
    testsupport::BoardDriver driver;
    // The board's draws start from one seed, so that its picture depends on the level alone and not on what the
    // loading drew before it.
    engine::srand(1);
    Gameboard* const board = driver.build(boardClass, level);
    driver.play(clicks, clicks.empty() ? run.seconds : std::max(run.seconds, clicks.back().time), kFrame);
    printLines(run.several ? levelName + " " : std::string(), driver.log);
    if (!run.dumpFile.empty()) {
        std::ofstream(run.dumpFile) << driver.log << driver.dumpBoard();
    }
    if (run.joints) {
        for (const std::string& fault : findPathJointFaults(*board)) {
            std::printf("joint: %s: %s\n", levelName.c_str(), fault.c_str());
            status = 1;
        }
    }
    if (!run.out.empty() && !drawBoard(driver, *board, run.out)) {
        std::fprintf(stderr, "levelview: cannot write %s\n", run.out.c_str());
        status = 1;
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    devtools::ContentOptions options;
    std::vector<std::string> levelNames;
    std::string setName = "gamedata";
    std::string themeFile = "config/base/theme.xml";
    std::string clickFile;
    std::string clicksDir;
    std::string dumpFile;
    std::string out;
    float seconds = 0.0f;
    bool joints = false;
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
        } else if (arg == "--clicks-dir" && i + 1 < argc) {
            clicksDir = argv[++i];
        } else if (arg == "--dump" && i + 1 < argc) {
            dumpFile = argv[++i];
        } else if (arg == "--joints") {
            joints = true;
        } else if (arg == "--time" && i + 1 < argc) {
            if (!parseSeconds(argv[++i], seconds)) {
                std::fputs(kUsage, stderr);
                return 2;
            }
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!arg.empty() && arg[0] != '-') {
            levelNames.push_back(arg);
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    const bool several = levelNames.size() > 1;
    if (levelNames.empty() || (out.empty() && !joints) ||
        (several && (!joints || !out.empty() || !dumpFile.empty() || !clickFile.empty()))) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The paths are taken before the tool moves into the content root.
    if (!out.empty()) {
        out = std::filesystem::absolute(out).string();
    }
    if (!dumpFile.empty()) {
        dumpFile = std::filesystem::absolute(dumpFile).string();
    }
    std::vector<std::vector<testsupport::BoardClick>> clicks(levelNames.size());
    for (size_t i = 0; i < levelNames.size(); ++i) {
        std::string path = clickFile;
        if (!clicksDir.empty() && std::filesystem::exists(clicksDir + "/" + levelNames[i] + "-clicks.txt")) {
            path = clicksDir + "/" + levelNames[i] + "-clicks.txt";
        }
        std::string error;
        if (!path.empty() && !testsupport::readClickScript(path, clicks[i], error)) {
            std::fprintf(stderr, "levelview: %s\n", error.c_str());
            return 2;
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
        const LevelRun run{setName, seconds, joints, several, dumpFile, out};
        for (size_t i = 0; i < levelNames.size(); ++i) {
            status = std::max(status, viewLevel(set.get(), levelNames[i], clicks[i], run));
        }
        // A clean check says what it covered, so that silence is never mistaken for a check of nothing.
        if (joints && status == 0) {
            std::printf("levelview: every joint drawn right on %zu level%s\n", levelNames.size(), several ? "s" : "");
        }
    } catch (const engine::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    // The sets go while the engine that logs their reports is still there.
    DataAccess::resetInstance();
    return status;
}
