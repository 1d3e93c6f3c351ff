// The whole frame of a normal level as the game manager runs it: the level HUD's update (timer, star meter, coin
// scale and its flights) and then the level's (board, spawning, unlock processors, energizing, path search), on the
// board fixture's content (config/level.xml, config/hud.xml and config/sparkle.xml) with the real HUD and the real
// unlock processor. Each run plays 60 s at 1/60 s a frame with the two clicks that complete the red and the blue
// route, a click frenzy every 10 s and coins thrown onto the scale; every frame is timed in this thread's processor
// time, and the counters give the typical (median) and the busiest frame in microseconds with the busiest frame's
// number (the aim: under 100 and under 1000). Beside it, a plain loop that advances the same numbers (cell turns and
// fades, a clock, a drain, coin arcs and a spring) over flat arrays.
#include "data/ClassLoaderRegistry.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/DataSetFileHandler.h"
#include "data/DataSetLoader.h"
#include "data/classes/LevelClasses.h"
#include "devtools/support/PictureEngine.h"
#include "engine/ErrorReport.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "game/board/BoardFactories.h"
#include "game/board/Gameboard.h"
#include "game/board/IPot.h"
#include "game/hud/ClickFrenzyMeter.h"
#include "game/hud/CoinFlightMaker.h"
#include "game/hud/CoinScale.h"
#include "game/hud/GameTimer.h"
#include "game/hud/PathLengthMeter.h"
#include "game/hud/VelmarisHUD.h"
#include "game/level/GameLevel.h"
#include "game/level/UnlockProcessor.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameMgr.h"
#include "tests/support/game/FakeGameMode.h"
#include "tests/support/game/FakeLevelHost.h"
#include "tools/Theme.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <string>
#include <time.h>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kPlayFrames = 60 * 60;
constexpr int kFrenzyEvery = 600;
constexpr int kThrowEvery = 3;
constexpr float kCoinsOnScale = 60.0f;

// The base set with the board, and the level and HUD items above it, loaded once.
struct Content {
    devtools::PictureEngine engine;
    engine::Ref<Theme> theme{new Theme()};
    std::unique_ptr<testsupport::FakeVelmarisApp> app;
    engine::Ref<DataSet> base;
    engine::Ref<DataSet> levels{new DataSet("levels", 0)};

    Content() {
        devtools::ContentOptions options;
        options.root = QUILLAMOOR_FIXTURES "/board";
        if (!engine.openContent("bench_levelframe", options)) {
            fatalErrorf("bench_levelframe: no fixture content");
        }
        theme->loadFile("theme.xml");
        app = std::make_unique<testsupport::FakeVelmarisApp>(theme.get());
        registerBoardFactories();
        GameLevel::registerFactory();
        PathLengthMeter::registerFactory();
        UnlockProcessor::registerFactory();
        VelmarisHUD::registerFactory();
        ClickFrenzyMeter::registerFactory();
        CoinScale::registerFactory();
        GameTimer::registerFactory();
        CoinFlightMaker::registerMaker();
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
        base = loader->takeDataSet()->getDataSet();
        base->push();
        const engine::Ref<DataSetLoaderClass> levelLoaderClass(new DataSetLoaderClass());
        const engine::Ref<DataSetLoader> levelLoader(new DataSetLoader(levelLoaderClass.get()));
        levelLoader->setLoaderEntry(levels.get(), "datasetloader",
                                    ClassLoaderRegistry::instance().createLoader(levels.get()));
        const engine::Ref<DataSetFileHandler> handler(new DataSetFileHandler(levelLoader.get()));
        handler->load("config/level.xml");
        handler->load("config/hud.xml");
        handler->load("config/sparkle.xml");
        DataAccess::instance()->pushDataSet(levels.get(), "");
    }
};

Content& content() {
    static Content loaded;
    return loaded;
}

// The recording manager with the real HUD behind it: coins and stars reach the HUD's instruments as the real
// manager passes them on.
class HudGameMgr : public testsupport::FakeGameMgr {
public:
    void throwCoin(const std::string& animation, int value, const engine::Vector2<float>& position, float startScale,
                   const std::string& coinEffect) override {
        if (hud && hud->getCoinScale()) {
            hud->getCoinScale()->throwCoin(animation, value, position, startScale, coinEffect);
        }
    }
    void addStar(float scale, float launchSpeed, const engine::Vector2<float>& position) override {
        if (hud && hud->getClickFrenzyMeter()) {
            hud->getClickFrenzyMeter()->addStar(scale, launchSpeed, position);
        }
    }
};

void click(GameLevel& level, int column, int row, int button) {
    Gameboard* const board = level.getBoard();
    const engine::Vector2<float> origin = board->getScenePosition();
    const engine::Vector2<float> local = board->getPot(column, row)->asObject()->getPosition();
    level.onMouseDown(engine::Vector2<int>(static_cast<int>(std::floor(origin.x) + local.x),
                                           static_cast<int>(std::floor(origin.y) + local.y)),
                      button);
}

// One frame of play's side effects that the fixture does not make by itself: the scripted clicks, a frenzy now and
// then, and a steady stream of coins onto a scale that holds about a level's goal.
void drive(GameLevel& level, VelmarisHUD& hud, int frame) {
    if (frame == 3) {
        click(level, 0, 2, 0);
    } else if (frame == 30) {
        click(level, 3, 0, 1);
    }
    ClickFrenzyMeter& meter = *hud.getClickFrenzyMeter();
    if (frame % kFrenzyEvery == kFrenzyEvery / 2 && meter.getState() != &meter.activeState) {
        meter.setState(&meter.activeState);
    }
    if (frame % kThrowEvery == 0) {
        hud.getCoinScale()->throwCoin("coin", 1,
                                      engine::Vector2<float>(100.0f + static_cast<float>(frame % 13) * 40.0f, 300.0f),
                                      0.5f, std::string());
        if (hud.getLandedCoins() > kCoinsOnScale) {
            std::string animation;
            engine::Vector2<float> at(0.0f, 0.0f);
            int value = 0;
            hud.takeCoinFromScale(animation, at, value);
        }
    }
}

// Processor time of this thread in microseconds: a frame's figure leaves out the time the machine gave to others.
double threadMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) * 1e-3;
}

void LevelFrame_Ours(benchmark::State& state) {
    content();
    testsupport::FakeGameAppServices services;
    HudGameMgr manager;
    testsupport::FakeGameMode mode;
    testsupport::FakeLevelHost host;
    services.soundOn = false;
    // Every run plays the same frames (one seed, one script), so each frame keeps its best time over the runs.
    std::vector<double> best(static_cast<size_t>(kPlayFrames), 1e30);
    for (auto _ : state) {
        state.PauseTiming();
        engine::srand(1);
        const engine::Ref<VelmarisHUD> hud(instantiate<VelmarisHUD, VelmarisHUDClass>("std", nullptr));
        hud->attach();
        manager.hud = hud.get();
        manager.levelHud = hud.get();
        const engine::Ref<GameLevel> level(instantiate<GameLevel, GameLevelClass>("benchlevel", nullptr));
        manager.currentLevel = level.get();
        services.currentLevel = level.get();
        level->start(&host);
        hud->attachLevel(level.get());
        while (level->getCurrentState() != &level->playState) {
            hud->update(kFrame);
            level->update(kFrame);
        }
        state.ResumeTiming();
        for (int frame = 0; frame < kPlayFrames; ++frame) {
            const double start = threadMicros();
            drive(*level, *hud, frame);
            hud->update(kFrame);
            level->update(kFrame);
            double& kept = best[static_cast<size_t>(frame)];
            kept = std::min(kept, threadMicros() - start);
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(level->getAllCells().size());
        hud->detachLevel(level.get());
        manager.currentLevel = nullptr;
        services.currentLevel = nullptr;
        manager.hud = nullptr;
        manager.levelHud = nullptr;
        state.ResumeTiming();
    }
    const auto busiest = std::max_element(best.begin(), best.end());
    state.counters["busiest_us"] = *busiest;
    state.counters["busiest_frame"] = static_cast<double>(busiest - best.begin());
    std::nth_element(best.begin(), best.begin() + kPlayFrames / 2, best.end());
    state.counters["typical_us"] = best[static_cast<size_t>(kPlayFrames / 2)];
    state.SetItemsProcessed(state.iterations() * kPlayFrames);
}
BENCHMARK(LevelFrame_Ours)->Unit(benchmark::kMillisecond);

// The same frames without the level or the HUD: 20 cells whose turns and fades advance, a clock with its 1/90 s
// steps, a meter drain, 20 coin arcs and a damped spring, in flat arrays.
void LevelFrame_PlainLoop(benchmark::State& state) {
    constexpr size_t kCells = 20;
    constexpr size_t kCoins = 20;
    std::vector<float> angle(kCells, 0.0f), fade(kCells, 1.0f);
    std::vector<float> x(kCoins), y(kCoins, 300.0f), vx(kCoins, 80.0f), vy(kCoins, -600.0f);
    for (size_t i = 0; i < kCoins; ++i) {
        x[i] = 100.0f + static_cast<float>(i % 13) * 40.0f;
    }
    float accumulator = 0.0f, elapsed = 0.0f, drain = 1.0f, tray = 0.0f, trayV = 0.0f;
    int landed = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < kPlayFrames; ++frame) {
            for (size_t i = 0; i < kCells; ++i) {
                angle[i] = std::fmod(angle[i] + 6.0f * kFrame, 6.2831853f);
                fade[i] = std::max(fade[i] - kFrame, 0.0f) + (fade[i] <= 0.0f ? 1.0f : 0.0f);
            }
            accumulator += kFrame;
            while (accumulator > 1.0f / 90.0f) {
                elapsed += 1.0f / 90.0f;
                accumulator -= 1.0f / 90.0f;
            }
            drain -= kFrame;
            if (drain < 0.0f) {
                drain += 1.0f;
            }
            for (size_t i = 0; i < kCoins; ++i) {
                x[i] += vx[i] * kFrame;
                vy[i] += 1500.0f * kFrame;
                y[i] += vy[i] * kFrame;
                if (y[i] > 480.0f) {
                    y[i] = 300.0f;
                    vy[i] = -600.0f;
                    ++landed;
                }
            }
            const float force = -5.0f * (tray - static_cast<float>(landed % 50)) - 0.5f * trayV;
            trayV += force * kFrame;
            tray += trayV * kFrame;
            benchmark::DoNotOptimize(tray);
            benchmark::DoNotOptimize(angle.data());
            benchmark::DoNotOptimize(x.data());
            benchmark::DoNotOptimize(elapsed);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPlayFrames);
}
BENCHMARK(LevelFrame_PlainLoop)->Unit(benchmark::kMillisecond);

} // namespace
