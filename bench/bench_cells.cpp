// A cell's picture beside its peers: building one cell's three layer stacks of 15 layers with their theme
// look-ups beside allocating 15 plain components, and a 61-cell board switching view mode beside the same
// view-mode matching in a plain loop without container rebuilds.
#include "data/classes/CellImageLayerDesc.h"
#include "dxdriver/EngineSurface.h"
#include "engine/Container.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "game/board/CellImageLayerStack.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tools/Theme.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

// With 15 layers the path falls at index kLayers / 2 = 7, so layers 0 to 6 sit below it and 8 to
// 14 above it.
constexpr int kLayers = 15;
constexpr int kBoardCells = 61;

// 15 layers as a cell class lists them: seven below the path, the path, seven above, in a mix of view modes.
struct LayeredClass {
    // Kept in the order the constructor pushes them, bottom layer first, which is the order
    // buildCellLayerStacks receives.
    CellLayers layers;
    engine::Ref<Theme> theme{new Theme()};
    // One 8 x 8 surface is registered under every layer resource, so the look-ups find a picture
    // without loading anything.
    engine::Ref<dxdriver::EngineSurface> surface{new dxdriver::EngineSurface()};

    LayeredClass() {
        surface->resize(8, 8);
        // Picked by i % 7: layer 0 gets "__all", layer 1 "normal" and layer 9 "sparkle", and layer
        // 14 wraps round to "__all" again.
        const char* const modes[] = {"__all", "normal", "sparkle", "reward", "preview", "idle", "waiting"};
        for (int i = 0; i < kLayers; ++i) {
            engine::Ref<CellImageLayerDesc> d(new CellImageLayerDesc());
            // Only index 7 becomes "path"; every other layer is named by its index, such as
            // "layer12".
            d->name = i == kLayers / 2 ? "path" : "layer" + std::to_string(i);
            if (d->name == "path") {
                d->container = true;
                d->type = CellImageLayerDesc::RotateSnap;
                d->viewModes = {"__codecontrolled"};
            } else {
                d->resource = "Cell_Image_" + std::to_string(i);
                d->viewModes = {modes[i % 7]};
                // Layers 0, 3, 6, 9 and 12 rotate and the other nine are static; the path is
                // already taken by the other branch.
                d->type = i % 3 == 0 ? CellImageLayerDesc::Rotate : CellImageLayerDesc::Static;
                // The path layer registers nothing, because it has no resource of its own.
                theme->addSurface(d->resource, surface.get());
            }
            layers.push_back(d);
        }
    }
};

void CellBuild_Ours(benchmark::State& state) {
    LayeredClass cell;
    // Built before the timed loop and kept alive through it with the cell's theme; the
    // plain-component case has no app because it does no theme look-ups.
    testsupport::FakeVelmarisApp app(cell.theme.get());
    for (auto _ : state) {
        // The stacks are rebuilt from the same 15 descriptions on every iteration, so each pass
        // pays for every theme look-up again.
        const engine::Ref<CellImageLayerStack> first = buildCellLayerStacks(cell.layers, nullptr);
        // Setting the first view mode is counted in the build.
        first->setViewMode("normal");
        benchmark::DoNotOptimize(first.get());
    }
}
BENCHMARK(CellBuild_Ours);

void CellBuild_PlainComponents(benchmark::State& state) {
    LayeredClass cell;
    for (auto _ : state) {
        // Three containers stand in for the three layer stacks.
        engine::Ref<engine::Container> stacks[3] = {engine::Ref<engine::Container>(new engine::Container()),
                                                    engine::Ref<engine::Container>(new engine::Container()),
                                                    engine::Ref<engine::Container>(new engine::Container())};
        for (int i = 0; i < kLayers; ++i) {
            engine::Ref<engine::Container> node(new engine::Container());
            engine::Ref<engine::Image> image(new engine::Image());
            // All 15 images share the one surface directly, with no theme look-up.
            image->setSurface(cell.surface.get());
            node->addChild(image.get());
            // i * 3 / 15 spreads the layers five to a stack: 0 to 4, 5 to 9 and 10 to 14. It does
            // not split them around the path.
            stacks[i * 3 / kLayers]->addChild(node.get());
        }
        benchmark::DoNotOptimize(stacks[0].get());
    }
}
BENCHMARK(CellBuild_PlainComponents);

void CellViewModeSwitch_Ours(benchmark::State& state) {
    LayeredClass cell;
    testsupport::FakeVelmarisApp app(cell.theme.get());
    std::vector<engine::Ref<CellImageLayerStack>> board;
    // The 61 stacks are built and set to "normal" once, outside the timing, so only the switch is
    // measured.
    for (int i = 0; i < kBoardCells; ++i) {
        board.push_back(buildCellLayerStacks(cell.layers, nullptr));
        board.back()->setViewMode("normal");
    }
    bool sparkle = false;
    for (auto _ : state) {
        // Alternating the mode makes every iteration a real change: "sparkle_waiting", then
        // "normal", and so on.
        sparkle = !sparkle;
        const std::string mode = sparkle ? "sparkle_waiting" : "normal";
        for (const auto& cell : board) {
            cell->setViewMode(mode);
        }
        benchmark::DoNotOptimize(board.front().get());
    }
}
BENCHMARK(CellViewModeSwitch_Ours);

void CellViewModeSwitch_PlainLoop(benchmark::State& state) {
    LayeredClass cell;
    std::vector<const CellImageLayerDesc*> descs;
    for (const engine::Ref<CellImageLayerDesc>& layer : cell.layers) {
        descs.push_back(layer.get());
    }
    // One flag for each cell and layer: 61 × 15 = 915.
    std::vector<char> shown(static_cast<size_t>(kBoardCells) * descs.size());
    bool sparkle = false;
    for (auto _ : state) {
        sparkle = !sparkle;
        const std::string mode = sparkle ? "sparkle_waiting" : "normal";
        size_t at = 0;
        for (int cell = 0; cell < kBoardCells; ++cell) {
            for (const CellImageLayerDesc* d : descs) {
                shown[at++] = std::any_of(d->viewModes.begin(), d->viewModes.end(), [&](std::string_view entry) {
                    // An entry matches when it is "__all" or is a substring of the mode. Under
                    // "sparkle_waiting" both "sparkle" and "waiting" match but "normal" does not,
                    // and the path's "__codecontrolled" matches under neither mode.
                    return entry == "__all" || mode.find(entry) != std::string::npos;
                });
            }
        }
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(CellViewModeSwitch_PlainLoop);

} // namespace
