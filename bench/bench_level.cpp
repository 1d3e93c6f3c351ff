// A normal level run headless on the board fixture's content (config/level.xml): its intro, then 60 s of play at
// 1/60 s a frame with the two clicks that complete the red and the blue route, endpoint spawning, the special pool,
// unlock processors paying coins and the settle loop, with recording stand-ins for the HUD, the chapter and the game
// manager and nothing drawn. The counter "realtime" is seconds of play per second of run: at least 100 is the aim.
// Beside it, sparkles running down paths with the unlock processor, against a plain polyline walk.
#include "data/ClassLoaderRegistry.h"
#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/DataSetFileHandler.h"
#include "data/DataSetLoader.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/PathId.h"
#include "data/classes/BoardClasses.h"
#include "data/classes/CellRewardClasses.h"
#include "devtools/support/PictureEngine.h"
#include "engine/ErrorReport.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "game/board/BoardFactories.h"
#include "game/board/Gameboard.h"
#include "game/board/IGameCell.h"
#include "game/board/IPathHost.h"
#include "game/board/IPot.h"
#include "game/hud/PathLengthMeter.h"
#include "game/level/CellReward.h"
#include "game/level/GameLevel.h"
#include "game/level/UnlockProcessor.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/game/CoinPayingProcessor.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameMgr.h"
#include "tests/support/game/FakeGameMode.h"
#include "tests/support/game/FakeLevelHUD.h"
#include "tests/support/game/FakeLevelHost.h"
#include "tests/support/game/FakePathHost.h"
#include "tools/Theme.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// One frame step of the play loop; with kPlaySeconds it gives about 3600 play frames per run, the
// figure truncated by the int cast in LevelRun_Ours.
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kPlaySeconds = 60.0f;

// The fixture content loaded once: the base set with the board, and the level items above it.
struct Content {
    // Members are built in declaration order, so the picture engine exists before the constructor
    // body opens content and reads theme.xml; the app is made only after the theme has loaded,
    // since it is handed that theme.
    devtools::PictureEngine engine;
    engine::Ref<Theme> theme{new Theme()};
    std::unique_ptr<testsupport::FakeVelmarisApp> app;
    engine::Ref<DataSet> base;
    engine::Ref<DataSet> levels{new DataSet("levels", 0)};

    Content() {
        devtools::ContentOptions options;
        options.root = QUILLAMOOR_FIXTURES "/board";
        if (!engine.openContent("bench_level", options)) {
            fatalErrorf("bench_level: no fixture content");
        }
        theme->loadFile("theme.xml");
        app = std::make_unique<testsupport::FakeVelmarisApp>(theme.get());
        registerBoardFactories();
        GameLevel::registerFactory();
        PathLengthMeter::registerFactory();
        // Instances of UnlockProcessorClass are now made by CoinPayingProcessor::create, so the
        // unlock processors the level builds pay coins through the recording game manager.
        InstanceFactoryRegistry::instance().registerFactory(classNameOf<UnlockProcessorClass>(),
                                                            &testsupport::CoinPayingProcessor::create);
        // The base set's loader is made from its item by name and then started.
        const engine::Ref<AbstractClassInstance> made(
            DataAccess::instance()->createInstance(nullptr, "datasetloaderclass / baseset", nullptr));
        auto* const loader = dynamic_cast<DataSetLoader*>(made.get());
        loader->start(1);
        // A load that fails never finishes: its error ends the wait.
        while (!loader->waitUntilFinished(100)) {
            if (const std::string error = loader->getError(); !error.empty()) {
                fatalErrorf("%s", error.c_str());
            }
        }
        // The base set is pushed before level.xml is read, so the level items are loaded and
        // pushed above it.
        base = loader->takeDataSet()->getDataSet();
        base->push();
        const engine::Ref<DataSetLoaderClass> levelLoaderClass(new DataSetLoaderClass());
        const engine::Ref<DataSetLoader> levelLoader(new DataSetLoader(levelLoaderClass.get()));
        levelLoader->setLoaderEntry(levels.get(), "datasetloader",
                                    ClassLoaderRegistry::instance().createLoader(levels.get()));
        const engine::Ref<DataSetFileHandler> handler(new DataSetFileHandler(levelLoader.get()));
        handler->load("config/level.xml");
        DataAccess::instance()->pushDataSet(levels.get(), "");
    }
};

// A function-local static: the first benchmark to call this loads the fixture, and every later
// call reuses the same content.
Content& content() {
    static Content loaded;
    return loaded;
}

// Turns a pot's board-local position into the scene point onMouseDown expects: the board origin is
// floored, the local offset added, and the sum truncated. For an origin (10.7, 20.2) and a local
// (46.5, 92) the click lands at (56, 112).
void click(GameLevel& level, int column, int row, int button) {
    Gameboard* const board = level.getBoard();
    const engine::Vector2<float> origin = board->getScenePosition();
    const engine::Vector2<float> local = board->getPot(column, row)->asObject()->getPosition();
    level.onMouseDown(engine::Vector2<int>(static_cast<int>(std::floor(origin.x) + local.x),
                                           static_cast<int>(std::floor(origin.y) + local.y)),
                      button);
}

// Every iteration builds a fresh level from "benchlevel" with seed 1 and cleared recorders, so
// each one plays the same run. The intro frames are timed but not counted in frames, so "realtime"
// credits only the play seconds.
void LevelRun_Ours(benchmark::State& state) {
    content();
    testsupport::FakeGameAppServices services;
    testsupport::FakeGameMgr manager;
    testsupport::FakeGameMode mode;
    testsupport::FakeLevelHUD hud;
    testsupport::FakeLevelHost host;
    services.soundOn = false;
    manager.levelHud = &hud;
    int64_t frames = 0;
    for (auto _ : state) {
        engine::srand(1);
        // The recorder is reset by assignment, so manager.levelHud keeps pointing at the same
        // object.
        hud = testsupport::FakeLevelHUD();
        manager.coins.clear();
        host.calls.clear();
        testsupport::CoinPayingProcessor::made().clear();
        const engine::Ref<GameLevel> level(instantiate<GameLevel, GameLevelClass>("benchlevel", nullptr));
        manager.currentLevel = level.get();
        services.currentLevel = level.get();
        level->start(&host);
        level->attachHUD(nullptr);
        // The intro advances one frame at a time and ends as soon as the level reports its play
        // state.
        while (level->getCurrentState() != &level->playState) {
            level->update(kFrame);
        }
        const int total = static_cast<int>(kPlaySeconds / kFrame);
        for (int frame = 0; frame < total; ++frame) {
            // The frame numbers and buttons are fixed, so every iteration makes the same two
            // clicks.
            if (frame == 3) {
                click(*level, 0, 2, 0);
            } else if (frame == 30) {
                click(*level, 3, 0, 1);
            }
            level->update(kFrame);
            // The stand-in scale lands every thrown coin at once.
            hud.landed += static_cast<float>(manager.coins.size());
            manager.coins.clear();
        }
        frames += total;
        benchmark::DoNotOptimize(level->getAllCells().size());
        manager.currentLevel = nullptr;
        services.currentLevel = nullptr;
    }
    // Play seconds turned into a rate over the run's time. Three iterations of 3600 frames are 180
    // s of play; if they take 1.5 s, the counter shows 120.
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(frames) * kFrame, benchmark::Counter::kIsRate);
}
BENCHMARK(LevelRun_Ours)->Unit(benchmark::kMillisecond);

// SparkleRun: 8 sparkles, one down each of 8 paths of 30 cells 46 units apart, at one cell a frame of 1/60 s, with
// a real unlock processor and real segments on stand-in cells. With the argument 1 every crossed cell makes its
// reward as a cell entering its reward state does (a cell reward built, given its cell and prepared). The peer
// walks the same polylines at the same speed and frame steps and makes an allocation of a reward's size per point.
constexpr int kSparkles = 8;
constexpr int kPathCells = 30;
constexpr float kCellStep = 46.0f;

// With a reward class set, each crossing builds, places and prepares a new cell reward; it
// replaces the one held in reward, so one reward per host is kept at a time.
class SparkleHost : public testsupport::FakePathHost {
public:
    void onSparkleCrossed(IUnlockProcessor*) override {
        if (rewardClass) {
            reward = new CellReward(rewardClass);
            reward->build();
            reward->setCell(&cell);
            reward->prepare();
        }
    }
    CellRewardClass* rewardClass = nullptr;
    engine::Ref<ICellReward> reward;
};

void SparkleRun_Ours(benchmark::State& state) {
    content();
    const engine::Ref<CellRewardClass> rewardClass(new CellRewardClass());
    const engine::Ref<UnlockProcessorClass> processorClass(new UnlockProcessorClass());
    processorClass->loopCompleteGraceTime = 0.0f;
    engine::Ref<UnlockProcessorClass::SparkleDesc> desc(new UnlockProcessorClass::SparkleDesc());
    // Minimum and maximum are both 46 × 60 = 2760 units a second, which is about one 46-unit cell
    // per 1/60 s frame.
    desc->speed = desc->maxSpeed = engine::RandomRange(kCellStep * 60.0f, kCellStep * 60.0f);
    // A delay range of zero to zero, so no sparkle waits.
    desc->delay = engine::RandomRange(0.0f, 0.0f);
    // A single description with weight 1 out of a total of 1, so every sparkle uses it.
    processorClass->sparkles = {{desc, 1.0f}};
    processorClass->sparkleTotalWeight = 1.0f;
    // Hosts are held by unique_ptr, so the segment pointers stored in paths stay valid as the
    // vector grows.
    std::vector<std::unique_ptr<SparkleHost>> hosts;
    std::vector<ICellPathSegment::SegmentList> paths(kSparkles);
    for (int column = 0; column < kSparkles; ++column) {
        for (int row = 0; row < kPathCells; ++row) {
            hosts.push_back(std::make_unique<SparkleHost>());
            SparkleHost& host = *hosts.back();
            host.cell.advancesMeter = true;
            host.cell.replaceable = true;
            // The benchmark argument selects the case: 0 leaves reward making off, 1 turns it on
            // for every cell.
            host.rewardClass = state.range(0) != 0 ? rewardClass.get() : nullptr;
            // Column c sits at x = 40c and row r at y = −46r, so each path is a vertical run of 30
            // cells 46 units apart.
            host.pathLayer->setPosition(
                engine::Vector2<float>(40.0f * static_cast<float>(column), -kCellStep * static_cast<float>(row)));
            host.carry(instantiate<ICellPathSegment, PathClass>("normal", nullptr), PathId("03"));
            paths[static_cast<size_t>(column)].push_back(host.segment.get());
        }
    }
    int64_t crossed = 0;
    for (auto _ : state) {
        // A new processor each iteration starts with no sparkles and no rewards. All eight paths
        // are added before the first update, and updating continues until no sparkle is left.
        const engine::Ref<UnlockProcessor> processor(new UnlockProcessor(processorClass.get()));
        for (ICellPathSegment::SegmentList& path : paths) {
            processor->addCompletedPath(path);
        }
        processor->update(kFrame);
        do {
            processor->update(kFrame);
        } while (processor->getSparkleCount() > 0);
        crossed += kSparkles * kPathCells;
        benchmark::DoNotOptimize(processor->getRewardList().size());
    }
    // Counted segments per second, inverted into seconds per segment. For example, 240 segments in
    // 120 µs shows 0.5 µs.
    state.counters["per_segment"] =
        benchmark::Counter(static_cast<double>(crossed), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(SparkleRun_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void SparkleRun_Polyline(benchmark::State& state) {
    // Walker: its path points, the index of the point it heads for next (point 0 is its start) and
    // its current position.
    struct Walker {
        std::vector<engine::Vector2<float>> points;
        size_t next = 1;
        engine::Vector2<float> at;
    };
    std::vector<Walker> walkers(kSparkles);
    for (int column = 0; column < kSparkles; ++column) {
        for (int row = 0; row < kPathCells; ++row) {
            walkers[static_cast<size_t>(column)].points.emplace_back(40.0f * static_cast<float>(column),
                                                                     -kCellStep * static_cast<float>(row));
        }
    }
    using RewardBytes = std::array<char, sizeof(CellReward)>;
    // 240 slots. Each iteration first fills one per walker, then with argument 1 each reached
    // point writes the next slot modulo the size, replacing and freeing what that slot held
    // before.
    std::vector<std::unique_ptr<RewardBytes>> made(static_cast<size_t>(kSparkles * kPathCells));
    int64_t crossed = 0;
    for (auto _ : state) {
        size_t slot = 0;
        for (Walker& walker : walkers) {
            // Each iteration restarts every walker at its first point.
            walker.next = 1;
            walker.at = walker.points.front();
            made[slot++] = std::make_unique<RewardBytes>();
        }
        bool running = true;
        while (running) {
            running = false;
            for (Walker& walker : walkers) {
                // A frame's travel: 1/60 s at 46 × 60 units a second, about one cell.
                float remaining = kFrame * kCellStep * 60.0f;
                // Whole segments are consumed while the budget covers them; a shorter budget moves
                // the walker part of the way along its segment, and the rest of that segment is
                // left for the next frame.
                while (remaining > 0.0f && walker.next < walker.points.size()) {
                    const engine::Vector2<float> d(walker.points[walker.next].x - walker.at.x,
                                                   walker.points[walker.next].y - walker.at.y);
                    const float h = std::sqrt(d.x * d.x + d.y * d.y);
                    if (remaining >= h) {
                        walker.at = walker.points[walker.next++];
                        remaining -= h;
                        if (state.range(0) != 0) {
                            made[slot++ % made.size()] = std::make_unique<RewardBytes>();
                        }
                    } else {
                        walker.at.x += d.x * remaining / h;
                        walker.at.y += d.y * remaining / h;
                        remaining = 0.0f;
                    }
                }
                // The frame loop keeps going while any walker still has points ahead.
                running = running || walker.next < walker.points.size();
            }
        }
        crossed += kSparkles * kPathCells;
        benchmark::DoNotOptimize(walkers.front().at);
    }
    state.counters["per_segment"] =
        benchmark::Counter(static_cast<double>(crossed), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(SparkleRun_Polyline)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
