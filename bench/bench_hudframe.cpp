// One frame of the level HUD built from the board fixture's content (config/hud.xml): the timer ticking, the star
// meter in a running frenzy and coins flying onto a scale that holds about a level's goal, beside a plain loop that
// advances the same numbers (a clock, a drain, coin arcs and a spring) over flat arrays.
#include "data/ClassLoaderRegistry.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/DataSetFileHandler.h"
#include "data/DataSetLoader.h"
#include "devtools/support/PictureEngine.h"
#include "engine/ErrorReport.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "game/hud/ClickFrenzyMeter.h"
#include "game/hud/CoinFlightMaker.h"
#include "game/hud/CoinScale.h"
#include "game/hud/GameTimer.h"
#include "game/hud/VelmarisHUD.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tools/Theme.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// A coin is thrown every few frames, so about this many are in the air at once.
constexpr int kThrowEvery = 3;
constexpr int kCoinsInFlight = 20;
// About a typical level's coin goal.
constexpr float kCoinsOnScale = 60.0f;

struct Content {
    devtools::PictureEngine engine;
    engine::Ref<Theme> theme{new Theme()};
    std::unique_ptr<testsupport::FakeVelmarisApp> app;
    engine::Ref<DataSet> classes{new DataSet("hud", 0)};

    Content() {
        devtools::ContentOptions options;
        options.root = QUILLAMOOR_FIXTURES "/board";
        if (!engine.openContent("bench_hudframe", options)) {
            fatalErrorf("bench_hudframe: no fixture content");
        }
        theme->loadFile("theme.xml");
        app = std::make_unique<testsupport::FakeVelmarisApp>(theme.get());
        VelmarisHUD::registerFactory();
        ClickFrenzyMeter::registerFactory();
        CoinScale::registerFactory();
        GameTimer::registerFactory();
        CoinFlightMaker::registerMaker();
        const engine::Ref<DataSetLoaderClass> loaderClass(new DataSetLoaderClass());
        const engine::Ref<DataSetLoader> loader(new DataSetLoader(loaderClass.get()));
        loader->setLoaderEntry(classes.get(), "datasetloader",
                               ClassLoaderRegistry::instance().createLoader(classes.get()));
        const engine::Ref<DataSetFileHandler> handler(new DataSetFileHandler(loader.get()));
        handler->load("config/hud.xml");
        DataAccess::instance()->pushDataSet(classes.get(), "");
    }
};

Content& content() {
    static Content loaded;
    return loaded;
}

engine::Vector2<float> throwFrom(int i) {
    return {100.0f + static_cast<float>(i % 13) * 40.0f, 300.0f};
}

void HudFrame_Ours(benchmark::State& state) {
    content();
    engine::srand(1);
    const engine::Ref<VelmarisHUD> hud(instantiate<VelmarisHUD, VelmarisHUDClass>("std", nullptr));
    hud->attach();
    hud->setCoinGoal(1000000.0f);
    hud->startTimer(1000000.0f);
    hud->setTimerRunning(true);
    ClickFrenzyMeter& meter = *hud->getClickFrenzyMeter();
    meter.setState(&meter.activeState);
    int frame = 0;
    float elapsed = 0.0f;
    for (int i = 0; i < kCoinsInFlight * kThrowEvery; ++i) {
        if (i % kThrowEvery == 0) {
            hud->getCoinScale()->throwCoin("coin", 1, throwFrom(i), 0.5f, std::string());
        }
        hud->update(kFrame);
    }
    for (auto _ : state) {
        if (++frame % kThrowEvery == 0) {
            hud->getCoinScale()->throwCoin("coin", 1, throwFrom(frame), 0.5f, std::string());
            // A level's scale holds up to its goal: a coin comes off for every one that lands beyond it.
            if (hud->getLandedCoins() > kCoinsOnScale) {
                std::string animation;
                engine::Vector2<float> at(0.0f, 0.0f);
                int value = 0;
                hud->takeCoinFromScale(animation, at, value);
            }
        }
        // A frenzy that has drained starts again, so every frame runs one.
        if (meter.getState() != &meter.activeState) {
            meter.setState(&meter.activeState);
        }
        elapsed += kFrame;
        hud->setTimerElapsed(elapsed);
        hud->update(kFrame);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(HudFrame_Ours)->Unit(benchmark::kMicrosecond);

// The same numbers without the HUD: a clock with its 1/90 s steps, a meter drain, kCoinsInFlight coin arcs and a
// damped spring, in flat arrays.
void HudFrame_PlainLoop(benchmark::State& state) {
    std::vector<float> x(kCoinsInFlight), y(kCoinsInFlight), vx(kCoinsInFlight), vy(kCoinsInFlight);
    for (int i = 0; i < kCoinsInFlight; ++i) {
        x[static_cast<size_t>(i)] = throwFrom(i).x;
        y[static_cast<size_t>(i)] = 300.0f;
        vx[static_cast<size_t>(i)] = 80.0f;
        vy[static_cast<size_t>(i)] = -600.0f;
    }
    float accumulator = 0.0f, elapsed = 0.0f, drain = 1.0f, tray = 0.0f, trayV = 0.0f;
    int landed = 0, shown = 0;
    for (auto _ : state) {
        accumulator += kFrame;
        while (accumulator > 1.0f / 90.0f) {
            elapsed += 1.0f / 90.0f;
            accumulator -= 1.0f / 90.0f;
        }
        drain -= kFrame;
        if (drain < 0.0f) {
            drain += 1.0f;
        }
        for (size_t i = 0; i < x.size(); ++i) {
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
        shown += (static_cast<int>(elapsed) - shown) / 2000 + 1;
        benchmark::DoNotOptimize(tray);
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(shown);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(HudFrame_PlainLoop)->Unit(benchmark::kMicrosecond);

} // namespace
