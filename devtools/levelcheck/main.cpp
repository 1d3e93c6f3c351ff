// levelcheck: loads a content root as the game does and plays every level of its chapters headless on the real level
// code with a simple player, for a fixed seed, then prints one line per level: won or lost, the time it took, the
// clicks, the paths completed, the coins and the score. Every shipped level must be won by it.
#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/RecordDump.h"
#include "data/classes/HudInstrumentClasses.h"
#include "data/classes/LevelClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "devtools/levelcheck/LevelPlayer.h"
#include "devtools/levelcheck/LevelScoring.h"
#include "devtools/support/NamedSetLoading.h"
#include "devtools/support/PictureEngine.h"
#include "devtools/support/ThemeApp.h"
#include "engine/Engine.h"
#include "engine/Exception.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Text.h"
#include "engine/UpdateContext.h"
#include "game/board/BoardFactories.h"
#include "game/hud/PathLengthMeter.h"
#include "game/level/CreateReward.h"
#include "game/level/GameLevel.h"
#include "game/level/UnlockProcessor.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameMgr.h"
#include "tests/support/game/FakeGameMode.h"
#include "tests/support/game/FakeLevelHUD.h"
#include "tests/support/game/FakeLevelHost.h"
#include "tools/Theme.h"
#include "tools/VelmarisTheme.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: levelcheck [--root DIR] [--archive FILE.saf]... [--log] [--set DATASET] [--theme FILE] [--seed N]\n"
    "                  [--limit S] [--chapter NAME] [--tips] [LEVEL]...\n"
    "\n"
    "Loads the data-set list config/datasets.xml and the data set DATASET (default \"gamedata\") as the game\n"
    "does, and plays each LEVEL (default: every normal level that a chapter of the set names in its\n"
    "\"levelprogression\", in order) on the real level code with a simple player: it finds the shortest chain of\n"
    "cells whose turns join two gems of a colour and makes those turns at once (stopping a spinning spinner on\n"
    "the chain first), playing on while paths pay out; without such a chain it turns a random cell, or stops a\n"
    "spinning spinner, once the board is at rest. Each level starts from the seed N\n"
    "(default 1). An untimed level not won after S seconds of play\n"
    "(default 600) counts as lost. Prints one line per level: name, won or lost, seconds of play, clicks, paths\n"
    "completed, coins and score.\n"
    "\n"
    "  --theme FILE   the theme file (resource name) of the level's screen (default config/base/theme.xml)\n"
    "  --chapter NAME only the levels of the chapter NAME (in place of every chapter's)\n"
    "  --tips         after each level's line, a line \"tips:\" with the tooltips it asked for, in order\n"
    "\n"
    "Exit status: 0 when every level was won; 1 when a level was lost, or the content or a level cannot be read;\n"
    "2 on a usage error, or when the root or an archive cannot be opened.\n";

bool parseNumber(const char* text, float& value) {
    const char* const end = text + std::char_traits<char>::length(text);
    const auto result = std::from_chars(text, end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value) && value >= 0.0f;
}

// The set that holds the item under key: set itself or the private set of one of its items (a chapter's levels).
DataSet* findOwner(DataSet& set, const std::string& key) {
    if (set.findItem(key)) {
        return &set;
    }
    for (const auto& [itemKey, item] : set.getEntries()) {
        if (DataSet* const inner = privateDataSetOf(item.get())) {
            if (DataSet* const owner = findOwner(*inner, key)) {
                return owner;
            }
        }
    }
    return nullptr;
}

std::string levelKey(const std::string& name) {
    return classNameOf<GameLevelClass>() + " / " + engine::toLowerCopy(name);
}

bool isNormalLevel(DataSet& set, const std::string& name) {
    return findOwner(set, levelKey(name)) != nullptr;
}

// Every normal level the chapters of the set name (or the one chapter named only), in the order of the chapters'
// entries and their progressions.
std::vector<std::string> chapterLevels(DataSet& set, const std::string& only) {
    std::vector<std::string> levels;
    for (const auto& [key, item] : set.getEntries()) {
        const auto* const chapter = dynamic_cast<const VelmarisChapterClass*>(item.get());
        if (!chapter || (!only.empty() && engine::toLowerCopy(chapter->name) != engine::toLowerCopy(only))) {
            continue;
        }
        for (const std::string& name : chapter->levelProgression) {
            if (isNormalLevel(set, name)) {
                levels.push_back(name);
            }
        }
    }
    return levels;
}

// How many coins one acid glob eats off the HUD's coin scale "std" (the scale's own default when the set has none).
int coinsPerGlob(DataSet& set) {
    constexpr int kScaleDefault = 4;
    const auto* const scale =
        dynamic_cast<const CoinScaleClass*>(set.findItem(classNameOf<CoinScaleClass>() + " / std"));
    return scale ? scale->acidCoinsEaten : kScaleDefault;
}

levelcheck::LevelResult playLevel(DataSet& set, const std::string& name, float limit, uint32_t seed) {
    engine::srand(seed);
    testsupport::FakeGameAppServices services;
    testsupport::FakeGameMgr manager;
    testsupport::FakeGameMode mode;
    testsupport::FakeLevelHUD hud;
    testsupport::FakeLevelHost host;
    manager.levelHud = &hud;
    levelcheck::payScoringEvents(manager);
    services.rewardMaker = [](const std::string& reward) { return createReward(reward); };
    // The effects the level shows are pictures only, yet some draw from the game's generator as they start (the
    // sparks where two tracks clash); shown none, the player's boards stay those of the fixed seed whatever the
    // content's effects.
    services.refusesEffects = true;
    levelcheck::LevelResult result;
    result.level = name;
    // A chapter's levels are made from its private set, as the chapter makes them.
    DataSet* const owner = findOwner(set, levelKey(name));
    const engine::Ref<GameLevel> level(
        owner ? checkInstanceType<GameLevel>(DataAccess::instance()->createInstance(owner, levelKey(name), nullptr),
                                             levelKey(name))
              : nullptr);
    if (!level) {
        result.note = "no such level";
        return result;
    }
    hud.timer = level->getDataClass()->levelTime < 10000000.0f;
    manager.currentLevel = level.get();
    services.currentLevel = level.get();
    level->start(&host);
    level->attachHUD(nullptr);
    // The scale lands every coin at once: the goal counts the coins' values. An acid glob spat at the scale eats
    // as many coins off the pile as the shipped scale's glob does, at once, so acid costs the player here too.
    struct Scale {
        testsupport::FakeGameMgr& manager;
        int coinsPerGlob;
        std::vector<int> pile;
        size_t coinsSeen = 0;
        int spitsSeen = 0;
        void update() {
            for (; coinsSeen < manager.coins.size(); ++coinsSeen) {
                pile.push_back(manager.coins[coinsSeen].value);
            }
            for (; spitsSeen < manager.acidSpits; ++spitsSeen) {
                for (int i = 0; i < coinsPerGlob && !pile.empty(); ++i) {
                    pile.pop_back();
                }
            }
        }
        float landed() const {
            float sum = 0.0f;
            for (const int value : pile) {
                sum += static_cast<float>(value);
            }
            return sum;
        }
    } scale{manager, coinsPerGlob(set), {}};
    levelcheck::LevelPlayer player(limit);
    player.onFrame = [&] {
        scale.update();
        hud.landed = scale.landed();
    };
    result = player.play(*level);
    result.level = name;
    result.coins = static_cast<int>(scale.landed());
    result.tips = manager.tooltipRequests;
    level->detachHUD();
    level->selfDestruct();
    // The level fades out on the engine's frames before it lets go of its board and screen.
    engine::UpdateContext frame;
    frame.dt = 1.0f / 60.0f;
    for (int i = 0; i < 60 * 10 && level->getRefCount() > 1; ++i) {
        engine::gEngine->updateSignal.emit(&frame);
    }
    // Read once the level has let go of its board, with everything it paid on the way out.
    result.score = manager.score;
    manager.currentLevel = nullptr;
    services.currentLevel = nullptr;
    return result;
}

} // namespace

int main(int argc, char** argv) {
    devtools::ContentOptions options;
    std::string setName = "gamedata";
    std::string themeFile = "config/base/theme.xml";
    std::vector<std::string> names;
    std::string chapterName;
    float limit = 600.0f;
    uint32_t seed = 1;
    bool tips = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options.take(argc, argv, i)) {
            continue;
        }
        if (arg == "--set" && i + 1 < argc) {
            setName = argv[++i];
        } else if (arg == "--theme" && i + 1 < argc) {
            themeFile = argv[++i];
        } else if (arg == "--chapter" && i + 1 < argc) {
            chapterName = argv[++i];
        } else if (arg == "--limit" && i + 1 < argc) {
            if (!parseNumber(argv[++i], limit) || limit > 100000.0f) {
                std::fputs(kUsage, stderr);
                return 2;
            }
        } else if (arg == "--seed" && i + 1 < argc) {
            const char* const text = argv[++i];
            const char* const end = text + std::char_traits<char>::length(text);
            const auto result = std::from_chars(text, end, seed);
            if (result.ec != std::errc() || result.ptr != end) {
                std::fputs(kUsage, stderr);
                return 2;
            }
        } else if (arg == "--tips") {
            tips = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!arg.empty() && arg[0] != '-') {
            names.push_back(arg);
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }

    devtools::PictureEngine engineObject;
    if (!engineObject.openContent("levelcheck", options)) {
        return 2;
    }
    int status = 0;
    try {
        engine::Ref<Theme> theme(new Theme());
        theme->loadFile(themeFile);
        const devtools::ThemeApp app(theme.get());
        // Data sets that carry a theme (the shipped "gamedata") read it into a theme of the tools.
        VelmarisTheme::registerThemeFactory();
        registerBoardFactories();
        registerRewardFactories();
        GameLevel::registerFactory();
        PathLengthMeter::registerFactory();
        UnlockProcessor::registerFactory();
        const engine::Ref<DataSet> set = devtools::loadNamedSet(setName);
        if (!set) {
            std::fprintf(stderr, "levelcheck: the data set \"%s\" cannot be loaded\n", setName.c_str());
            DataAccess::resetInstance();
            return 1;
        }
        if (names.empty()) {
            names = chapterLevels(*set, chapterName);
            if (names.empty()) {
                std::fprintf(stderr, "levelcheck: no chapter \"%s\" with levels in the data set \"%s\"\n",
                             chapterName.c_str(), setName.c_str());
                DataAccess::resetInstance();
                return 1;
            }
        }
        std::printf("%-16s %-6s %8s %7s %6s %6s %7s\n", "level", "result", "seconds", "clicks", "paths", "coins",
                    "score");
        for (const std::string& name : names) {
            const levelcheck::LevelResult result = playLevel(*set, name, limit, seed);
            std::printf("%-16s %-6s %8.1f %7d %6d %6d %7d%s%s\n", result.level.c_str(), result.won ? "won" : "lost",
                        static_cast<double>(result.seconds), result.clicks, result.paths, result.coins, result.score,
                        result.note.empty() ? "" : "  ", result.note.c_str());
            if (tips) {
                std::printf("  tips:");
                for (const std::string& tip : result.tips) {
                    std::printf(" %s", tip.c_str());
                }
                std::printf("\n");
            }
            std::fflush(stdout);
            if (!result.won) {
                status = 1;
            }
        }
    } catch (const engine::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    DataAccess::resetInstance();
    return status;
}
