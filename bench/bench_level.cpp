// A normal level run headless on the board fixture's content (config/level.xml): its intro, then 60 s of play at
// 1/60 s a frame with the two clicks that complete the red and the blue route, endpoint spawning, the special pool,
// unlock processors paying coins and the settle loop, with recording stand-ins for the HUD, the chapter and the game
// manager and nothing drawn. The counter "realtime" is seconds of play per second of run: at least 100 is the aim.
#include "data/ClassLoaderRegistry.h"
#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/DataSetFileHandler.h"
#include "data/DataSetLoader.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/classes/BoardClasses.h"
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
#include "game/level/GameLevel.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameMgr.h"
#include "tests/support/game/FakeGameMode.h"
#include "tests/support/game/FakeLevelHUD.h"
#include "tests/support/game/FakeLevelHost.h"
#include "tests/support/game/FakeUnlockProcessor.h"
#include "tools/Theme.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kPlaySeconds = 60.0f;

// Finishes half a second after its first path and pops a coin for each of its cells, as the level tests' one.
class BenchProcessor : public VelmarisClassInstance<UnlockProcessorClass>, public testsupport::FakeUnlockProcessor {
public:
    explicit BenchProcessor(UnlockProcessorClass* dataClass) : VelmarisClassInstance(dataClass) {}
    void addCompletedPath(ICellPathSegment::SegmentList& path) override {
        for (ICellPathSegment* segment : path) {
            IGameCell* const cell = segment->getHost() ? segment->getHost()->asGameCell() : nullptr;
            if (cell && level) {
                level->setCellOwner(cell, this);
            }
        }
        FakeUnlockProcessor::addCompletedPath(path);
    }
    bool update(float dt) override {
        const bool was = finished;
        const bool now = FakeUnlockProcessor::update(dt);
        if (now && !was && level) {
            for (size_t i = 0; i < paths.front().size(); ++i) {
                level->popCoin("coin", 1, engine::Vector2<float>(0.0f, 0.0f));
            }
        }
        return now;
    }
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey*) {
        auto* const processorClass = dynamic_cast<UnlockProcessorClass*>(&dataClass);
        return processorClass ? new BenchProcessor(processorClass) : nullptr;
    }
};

// The fixture content loaded once: the base set with the board, and the level items above it.
struct Content {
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
        InstanceFactoryRegistry::instance().registerFactory(classNameOf<UnlockProcessorClass>(),
                                                            &BenchProcessor::create);
        const engine::Ref<AbstractClassInstance> made(
            DataAccess::instance()->createInstance(nullptr, "datasetloaderclass / baseset", nullptr));
        auto* const loader = dynamic_cast<DataSetLoader*>(made.get());
        loader->start(1);
        while (!loader->isFinished()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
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

Content& content() {
    static Content loaded;
    return loaded;
}

void click(GameLevel& level, int column, int row, int button) {
    Gameboard* const board = level.getBoard();
    const engine::Vector2<float> origin = board->getScenePosition();
    const engine::Vector2<float> local = board->getPot(column, row)->asObject()->getPosition();
    level.onMouseDown(engine::Vector2<int>(static_cast<int>(std::floor(origin.x) + local.x),
                                           static_cast<int>(std::floor(origin.y) + local.y)),
                      button);
}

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
        hud = testsupport::FakeLevelHUD();
        manager.coins.clear();
        host.calls.clear();
        const engine::Ref<GameLevel> level(instantiate<GameLevel, GameLevelClass>("benchlevel", nullptr));
        manager.currentLevel = level.get();
        services.currentLevel = level.get();
        level->start(&host);
        level->attachHUD(nullptr);
        while (level->getCurrentState() != &level->playState) {
            level->update(kFrame);
        }
        const int total = static_cast<int>(kPlaySeconds / kFrame);
        for (int frame = 0; frame < total; ++frame) {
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
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(frames) * kFrame, benchmark::Counter::kIsRate);
}
BENCHMARK(LevelRun_Ours)->Unit(benchmark::kMillisecond);

} // namespace
