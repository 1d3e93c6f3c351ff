// A whole frame end to end: update, draw and present of a play screen on the fake presenter. The
// game's own play screen is not part of the engine, so the frame is the engine's share of one,
// built from its parts: an opaque 800 x 600 background, a board of 99 alpha-blended hex cells of
// which every seventh sways, and a head-up display of text, drawn through
// the software draw context into the back surface and handed to the presenter.
#include "dxdriver/DXDrawContext.h"
#include "dxdriver/EngineSurface.h"
#include "dxdriver/LockedArea.h"
#include "engine/Container.h"
#include "engine/DrawContext.h"
#include "engine/Font.h"
#include "engine/Image.h"
#include "engine/Modifier.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/UpdateContext.h"
#include "plat/FakePresenter.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// The background, the frame surface and the presenter all share this 800 x 600 size.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// 9 columns × 11 rows gives the 99 board cells.
constexpr int kColumns = 9;
constexpr int kRows = 11;
// Each update advances by a fixed 1/60 s, however long the iteration takes.
constexpr float kDt = 1.0f / 60.0f;

engine::Ref<dxdriver::EngineSurface> background() {
    engine::Ref<dxdriver::EngineSurface> s(new dxdriver::EngineSurface());
    s->resize(kWidth, kHeight);
    dxdriver::LockedArea* area = s->lockAll();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The alpha is opaque, red is x / 4, green is y / 3 and blue is fixed at 90. For
            // example, pixel (400, 300) is 0xff64645a.
            area->row(y)[x] =
                0xff000000u | static_cast<uint32_t>(x / 4) << 16 | static_cast<uint32_t>(y / 3) << 8 | 90u;
        }
    }
    s->unlock();
    return s;
}

// A premultiplied hexagon of 64 x 56 with a soft rim, centred on its origin.
engine::Ref<dxdriver::EngineSurface> hexCell() {
    engine::Ref<dxdriver::EngineSurface> s(new dxdriver::EngineSurface());
    s->resize(64, 56);
    dxdriver::LockedArea* area = s->lockAll();
    for (int y = 0; y < 56; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Distances from the centre are scaled so that the cell's half-width and half-height
            // become 1.
            const double dx = std::abs(x - 31.5) / 32.0;
            const double dy = std::abs(y - 27.5) / 28.0;
            // Taking the larger of the vertical distance and the slanted-side distance makes the
            // shape a hexagon rather than an ellipse.
            const double edge = std::max(dy, dx * 0.866 + dy * 0.5);
            // Alpha is 255 inside edge 0.9, 0 from 1.0 outward, and ramps between the two; at edge
            // 0.95 it is 127.
            const int a = edge >= 1.0 ? 0 : edge < 0.9 ? 255 : static_cast<int>((1.0 - edge) * 10 * 255);
            const uint32_t c = static_cast<uint32_t>(a * (120 + y) / 255);
            // Red is a × (120 + y) / 255, which stays below a because y is at most 55. Green is
            // half of red and blue is a / 3, so every channel stays at or below alpha, as
            // premultiplied pixels require.
            area->row(y)[x] = static_cast<uint32_t>(a) << 24 | c << 16 | (c / 2) << 8 | static_cast<uint32_t>(a / 3);
        }
    }
    s->unlock();
    s->setPixelKind(engine::kPixelAlphaBlend, 0);
    // The origin is the centre, so each cell's position places its centre.
    s->setOrigin(32.0f, 28.0f);
    return s;
}

engine::Ref<engine::Font> hudFont() {
    engine::Ref<engine::Font> font(new engine::Font(nullptr));
    engine::Ref<dxdriver::EngineSurface> image(new dxdriver::EngineSurface());
    image->resize(256, 128);
    dxdriver::LockedArea* area = image->lockAll();
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Every fifth diagonal is opaque white and the rest is fully transparent.
            area->row(y)[x] = (x + y) % 5 == 0 ? 0xffffffffu : 0u;
        }
    }
    image->unlock();
    image->setPixelKind(engine::kPixelAlphaBlend, 0);
    font->image = image;
    font->height = 16;
    font->spaceWidth = 5;
    // Glyphs cover codes 33 ('!') to 122 ('z'), and spaces use spaceWidth, so every character in
    // the HUD strings below has a glyph.
    for (int code = 33; code <= 122; ++code) {
        font->addGlyph(static_cast<unsigned char>(code), 0, 6 + code % 4, 1);
    }
    return font;
}

void FrameEndToEnd_Ours(benchmark::State& state) {
    engine::Ref<engine::Scene> scene(new engine::Scene);
    const engine::Ref<dxdriver::EngineSurface> back = background();
    scene->addChild(engine::Ref<engine::Image>(new engine::Image(back.get())).get());
    const engine::Ref<dxdriver::EngineSurface> cell = hexCell();
    engine::Ref<engine::Container> board(new engine::Container);
    board->setPosition(130.0f, 40.0f);
    scene->addChild(board.get());
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const int i = row * kColumns + column;
            engine::Ref<engine::Image> image(new engine::Image(cell.get()));
            // Odd rows shift 30 pixels right for the hex tiling, and rows are 48 apart. For
            // example, row 1, column 0 sits at (30, 48) inside the board, which is itself offset
            // by (130, 40).
            image->setPosition(static_cast<float>(column * 60 + (row % 2) * 30), static_cast<float>(row * 48));
            // Cells 0, 7, …, 98 sway, which is 15 of the 99.
            if (i % 7 == 0) {
                image->addModifier(
                    engine::Ref<engine::Modifier>(new engine::WaveModifier(2.0f, 3.0f, 3.0f, 2.0f, i * 0.1f)).get());
            }
            board->addChild(image.get());
        }
    }
    const engine::Ref<engine::Font> font = hudFont();
    const engine::Ref<dxdriver::EngineSurface> frame(new dxdriver::EngineSurface());
    frame->resize(kWidth, kHeight);
    // The scene and the HUD draw into frame, and the presenter only receives its pixels
    // afterwards.
    engine::Ref<dxdriver::DXDrawContext> context(new dxdriver::DXDrawContext(frame.get()));
    plat::FakePresenter presenter(kWidth, kHeight);
    engine::UpdateContext update;
    update.dt = kDt;
    int64_t score = 0;
    for (auto _ : state) {
        scene->update(&update);
        scene->draw(context.get());
        context->getState().font = font;
        // The score rises by 10 each frame, so the HUD text differs from one frame to the next.
        const std::string hud = "Score " + std::to_string(score += 10) + "  Moves 17  Level 4";
        // The text is drawn after the scene, so it lands on top of the board.
        context->drawText(hud.c_str(), 20.0f, 10.0f);
        context->drawText("Path of Embers: join the glowing cells", 20.0f, 570.0f);
        // The surface stays locked only while the presenter reads its bits, and it is unlocked on
        // both the failure path and the success path.
        const dxdriver::LockedArea* pixels = frame->lockAll();
        if (!presenter.present(pixels->bits, kWidth, kHeight)) {
            frame->unlock();
            state.SkipWithError(presenter.lastError().c_str());
            // A failed present ends the loop instead of timing frames that were never shown.
            break;
        }
        frame->unlock();
    }
    // Reports how many frames the presenter actually took, alongside the timing.
    state.counters["frames_presented"] = presenter.frameCount();
}

} // namespace

BENCHMARK(FrameEndToEnd_Ours)->Unit(benchmark::kMicrosecond);
