// One frame of a full board: 61 normal pots with idle cells of a 12-layer class, each pot updating its cell and
// the cell its layers, beside a flat structure-of-arrays loop doing the same arithmetic on the same counts.
#include "data/Direction.h"
#include "data/classes/BoardClasses.h"
#include "data/classes/CellClass.h"
#include "data/classes/CellImageLayerDesc.h"
#include "dxdriver/EngineSurface.h"
#include "engine/Container.h"
#include "engine/Ref.h"
#include "game/board/CBaseCell.h"
#include "game/board/CNormalPot.h"
#include "game/board/Gameboard.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/game/FakeGameLevel.h"
#include "tools/Theme.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kLayers = 12;
constexpr int kPots = 61;
constexpr float kFrame = 1.0f / 60.0f;

// Twelve layers as a cell class lists them: below the path, the path, above it; a third of them turn slowly.
struct BoardClass {
    engine::Ref<CellClass> cell{new CellClass()};
    PotClass pot;
    engine::Ref<Theme> theme{new Theme()};
    engine::Ref<dxdriver::EngineSurface> surface{new dxdriver::EngineSurface()};

    BoardClass() {
        surface->resize(8, 8);
        cell->name = "bench";
        const char* const modes[] = {"__all", "normal", "sparkle", "normal", "reward", "normal"};
        for (int i = 0; i < kLayers; ++i) {
            engine::Ref<CellImageLayerDesc> d(new CellImageLayerDesc());
            d->name = i == kLayers / 2 ? "path" : "layer" + std::to_string(i);
            if (d->name == "path") {
                d->container = true;
                d->type = CellImageLayerDesc::RotateSnap;
                d->viewModes = {"__codecontrolled"};
            } else {
                d->resource = "Cell_Image_" + std::to_string(i);
                d->viewModes = {modes[i % 6]};
                d->type = i % 3 == 0 ? CellImageLayerDesc::Rotate : CellImageLayerDesc::Static;
                d->rotationSpeed = i % 3 == 0 ? 0.5f : 0.0f;
                theme->addSurface(d->resource, surface.get());
            }
            cell->layers.push_back(d);
        }
    }
};

void BoardUpdate_Ours(benchmark::State& state) {
    BoardClass classes;
    testsupport::FakeVelmarisApp app(classes.theme.get());
    testsupport::FakeGameLevel level;
    engine::Ref<Gameboard> board(new Gameboard());
    board->setLevel(&level);
    std::vector<engine::Ref<CNormalPot>> pots;
    for (int i = 0; i < kPots; ++i) {
        pots.emplace_back(new CNormalPot(classes.pot));
        pots.back()->setBoard(board.get());
    }
    // Each pot's fall link is the next pot, full, so no cell ever falls.
    for (int i = 0; i + 1 < kPots; ++i) {
        pots[static_cast<size_t>(i)]->setNeighbour2(Direction::fromIndex(3), pots[static_cast<size_t>(i + 1)].get());
    }
    for (const auto& pot : pots) {
        const engine::Ref<CBaseCell> cell(new CBaseCell(classes.cell.get()));
        pot->setContents(cell.get());
    }
    for (auto _ : state) {
        for (const auto& pot : pots) {
            pot->update(kFrame);
        }
    }
    benchmark::DoNotOptimize(pots.front()->getContents());
}
BENCHMARK(BoardUpdate_Ours);

// The same work per frame: per pot its tooltip state and fall test, per cell its settle count, clash, age and
// lifetime, per shown layer its delay, visibility, turn, pulse and auto-hide.
void BoardUpdate_FlatLoop(benchmark::State& state) {
    BoardClass classes;
    const size_t layers = static_cast<size_t>(kPots) * kLayers;
    std::vector<int> tooltipState(kPots, 6), settle(kPots, 1);
    std::vector<uint8_t> clash(kPots, 0), clashShown(kPots, 0), idle(kPots, 1), belowFull(kPots, 1);
    std::vector<float> age(kPots, 0.0f), lifetime(kPots, classes.cell->lifetime.max);
    std::vector<float> rotation(layers, 0.0f), speed(layers, 0.0f), delay(layers, -1.0f), autohide(layers, 0.0f);
    std::vector<uint8_t> shown(layers, 0), pulse(layers, 0);
    size_t at = 0;
    for (int p = 0; p < kPots; ++p) {
        for (const engine::Ref<CellImageLayerDesc>& layer : classes.cell->layers) {
            const CellImageLayerDesc& d = *layer;
            speed[at] = d.rotationSpeed;
            shown[at++] = d.viewModes.contains("__all") || d.viewModes.contains("normal");
        }
    }
    int falls = 0;
    for (auto _ : state) {
        for (size_t p = 0; p < static_cast<size_t>(kPots); ++p) {
            if (tooltipState[p] == 0) {
                continue;
            }
            settle[p] -= settle[p] > 0;
            if (clash[p] != clashShown[p]) {
                clashShown[p] = clash[p];
            }
            for (size_t l = p * kLayers; l < (p + 1) * kLayers; ++l) {
                if (delay[l] > 0.0f) {
                    delay[l] -= kFrame;
                }
                if (shown[l]) {
                    rotation[l] += speed[l] * kFrame;
                    pulse[l] = pulse[l] != 0 ? pulse[l] - 1 : 0;
                    if (autohide[l] > 0.0f) {
                        autohide[l] -= kFrame;
                    }
                }
            }
            age[p] += kFrame;
            if (age[p] >= lifetime[p]) {
                age[p] = 0.0f;
            }
            falls += idle[p] && !belowFull[p];
        }
        benchmark::DoNotOptimize(rotation.data());
        benchmark::DoNotOptimize(age.data());
    }
    benchmark::DoNotOptimize(falls);
}
BENCHMARK(BoardUpdate_FlatLoop);

} // namespace
