// Present cost per frame: the engine's display handing its 800 x 600 back surface to the window's presenter
// (texture upload and present through SDL's renderer), beside the window-surface fallback and beside a plain
// copy of the frame's bytes, the floor any present pays. Needs an X display (run it under xvfb-run); without
// one every case is skipped with the reason.
#include "dxdriver/DDrawDisplay.h"
#include "dxdriver/EngineImpl.h"
#include "engine/Exception.h"
#include "plat/SdlPresenter.h"
#include "plat/SdlWindow.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

std::vector<std::uint32_t> pattern() {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            pixels[static_cast<std::size_t>(y) * kWidth + x] =
                0xff000000u | static_cast<std::uint32_t>((x * 255 / kWidth) << 16 | (y * 255 / kHeight) << 8 | (x ^ y));
        }
    }
    return pixels;
}

std::unique_ptr<plat::SdlWindow> openWindow(benchmark::State& state) {
    std::string error;
    auto window = plat::SdlWindow::create("Quillamoor present bench", kWidth, kHeight, error);
    if (!window) {
        state.SkipWithError(("no display: " + error).c_str());
    }
    return window;
}

void Present_Ours(benchmark::State& state) {
    auto window = openWindow(state);
    if (!window) {
        return;
    }
    dxdriver::EngineImpl engine;
    engine::Ref<dxdriver::DDrawDisplay> display(new dxdriver::DDrawDisplay(*window, engine));
    display->setScreenSize(kWidth, kHeight);
    try {
        display->setMode(false);
    } catch (const engine::Exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const std::vector<std::uint32_t> frame = pattern();
    const dxdriver::LockedArea area = *display->getBackSurface()->lockAll();
    std::memcpy(area.bits, frame.data(), frame.size() * 4);
    display->getBackSurface()->unlock();
    for (auto _ : state) {
        display->present();
    }
    state.SetLabel(display->usesWindowSurface() ? "window surface" : "renderer");
    display->takeDown();
}

void Present_WindowSurface(benchmark::State& state) {
    auto window = openWindow(state);
    if (!window) {
        return;
    }
    std::string error;
    auto presenter =
        plat::SdlPresenter::create(*window, kWidth, kHeight, plat::SdlPresenter::Backend::WindowSurface, error);
    if (!presenter) {
        state.SkipWithError(error.c_str());
        return;
    }
    window->show();
    const std::vector<std::uint32_t> frame = pattern();
    for (auto _ : state) {
        benchmark::DoNotOptimize(presenter->present(frame.data(), kWidth, kHeight));
    }
}

void Present_Memcpy(benchmark::State& state) {
    const std::vector<std::uint32_t> frame = pattern();
    std::vector<std::uint32_t> copy(frame.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.data(), frame.size() * 4);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(Present_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(Present_WindowSurface)->Unit(benchmark::kMicrosecond);
BENCHMARK(Present_Memcpy)->Unit(benchmark::kMicrosecond);
