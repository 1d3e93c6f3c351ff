// The placeholder's scene: a gradient, a slowly turning ring of hexagonal cells with path segments, a
// pulsing centre cell and the lines of text, all drawn in code by the software draw context.
#include "app/PlaceholderApplication.h"

#include "app/GameApplication.h"
#include "app/PixelFont.h"
#include "app/TextLine.h"
#include "dxdriver/AbstractSurface.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Modifier.h"
#include "engine/Surface.h"
#include "plat/WindowEvent.h"

#include <algorithm>
#include <cmath>

// This entry builds none of the game's data. It fixes the registry path and hands the engine a new
// placeholder application, which the engine then calls through describe, init and shutdown.
engine::Application* createGameApplication(engine::AppDescriptor* descriptor) {
    descriptor->registryPath = "Quillamoor\\Placeholder";
    return new app::PlaceholderApplication();
}

namespace app {

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr float kPi = 3.14159265f;

// Linear blend from a to b by t: 0 gives a, 1 gives b. The alpha is always forced to opaque.
engine::Color mix(const engine::Color& a, const engine::Color& b, float t) {
    return engine::Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f);
}

// Filled one pixel row at a time. Row y uses t = y / 600, so the last row (599) stops just short
// of the bottom colour.
engine::Ref<engine::Surface> gradient(engine::Engine& engine) {
    engine::Ref<engine::Surface> surface(engine.createSurface(kWidth, kHeight));
    const engine::Color top(0.05f, 0.07f, 0.16f, 1.0f);
    const engine::Color bottom(0.20f, 0.09f, 0.24f, 1.0f);
    for (int y = 0; y < kHeight; ++y) {
        surface->fillRect(mix(top, bottom, static_cast<float>(y) / kHeight), engine::Rect<int>(0, y, kWidth, y + 1));
    }
    return surface;
}

// A flat-topped hexagon of the given radius, rows filled out to its slanted sides.
void fillHexagon(engine::Surface& surface, float cx, float cy, float radius, const engine::Color& colour) {
    // Half the height of a flat-topped hexagon is radius times √3/2. For a radius of 46 that is
    // about 39.8 pixels.
    const float halfHeight = radius * 0.8660254f;
    for (int y = static_cast<int>(cy - halfHeight); y <= static_cast<int>(cy + halfHeight); ++y) {
        // Rows are measured from their middle (y + 0.5). A row whose middle lies beyond the
        // half-height is skipped, so the shape stays symmetric about cy.
        const float dy = std::fabs(static_cast<float>(y) + 0.5f - cy);
        if (dy > halfHeight) {
            continue;
        }
        // Moving away from the centre row, the half-width shrinks from radius by dy/√3. It reaches
        // radius/2 at the flat top and bottom: for radius 46, a row 39.8 pixels out has a
        // half-width of 46 − 23 = 23.
        const float half = radius - dy / 1.7320508f;
        surface.fillRect(colour, engine::Rect<int>(static_cast<int>(cx - half), y, static_cast<int>(cx + half), y + 1));
    }
}

// A thick line of square stamps from one point to another.
void stroke(engine::Surface& surface, float x0, float y0, float x1, float y1, int thickness,
            const engine::Color& colour) {
    // One stamp per pixel along the longer axis, plus one. Because i runs up to steps inclusive,
    // both end points get a stamp and no gaps open along steep or shallow lines.
    const int steps = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        // Half the thickness is subtracted so that each square stamp is centred on the line's
        // point rather than hanging off to its lower right.
        const int x = static_cast<int>(x0 + (x1 - x0) * t) - thickness / 2;
        const int y = static_cast<int>(y0 + (y1 - y0) * t) - thickness / 2;
        surface.fillRect(colour, engine::Rect<int>(x, y, x + thickness, y + thickness));
    }
}

// A cell: a rimmed hexagon whose path segment joins two of its six sides.
engine::Ref<engine::Surface> cell(engine::Engine& engine, const engine::Color& body, int fromSide, int toSide) {
    constexpr int kSize = 96;
    constexpr float kRadius = 46.0f;
    engine::Ref<engine::Surface> surface(engine.createSurface(kSize, kSize));
    surface->fill(engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    surface->setPixelKind(engine::kPixelAlphaBlend, 0);
    const float c = kSize / 2.0f;
    // The rim is drawn first, as the body colour mixed 55% toward black. The body is then drawn 5
    // pixels smaller on top of it, which leaves a 5-pixel rim showing.
    fillHexagon(*surface, c, c, kRadius, mix(body, engine::Color(0, 0, 0, 1), 0.55f));
    fillHexagon(*surface, c, c, kRadius - 5.0f, body);
    const engine::Color path(0.98f, 0.80f, 0.30f, 1.0f);
    // The reach is the inner hexagon's apothem, so each path segment ends at the middle of an
    // inner side rather than at a corner.
    const float reach = (kRadius - 5.0f) * 0.8660254f;
    for (int side : {fromSide, toSide}) {
        // Side k points at 30 + 60k degrees. With y growing downward, side 0 is at 30° and side 3
        // at 210°, the middles of the flat-topped hexagon's slanted and flat sides in turn.
        const float angle = (30.0f + 60.0f * static_cast<float>(side)) * kPi / 180.0f;
        stroke(*surface, c, c, c + reach * std::cos(angle), c + reach * std::sin(angle), 9, path);
    }
    // Anchoring at the centre makes position and rotation act about the middle of the 96 x 96
    // surface, which the ring's layout relies on.
    surface->setAnchor(dxdriver::kAnchorCenter);
    return surface;
}

} // namespace

// Fixes the window as an 800 x 600 windowed display at 60 frames a second, using the same sizes
// the scene is drawn for.
void PlaceholderApplication::describe(engine::AppDescriptor& descriptor) {
    descriptor.title = "Quillamoor";
    descriptor.companyFolder = "Quillamoor";
    descriptor.productFolder = "Quillamoor";
    descriptor.targetFrameRate = 60;
    descriptor.screenWidth = kWidth;
    descriptor.screenHeight = kHeight;
    descriptor.fullScreen = false;
}

void PlaceholderApplication::init(engine::Engine* engine) {
    m_engine = engine;
    engine->createDisplay(engine->getFullScreenSetting());
    buildScene();
    // The key handler is connected only after the scene exists; shutdown disconnects it.
    engine->keyDownSignal.connect(this, &PlaceholderApplication::onKeyDown);
}

void PlaceholderApplication::shutdown() {
    if (m_engine != nullptr) {
        // This is guarded because shutdown can be reached while m_engine is still null, when init
        // never ran.
        m_engine->keyDownSignal.disconnect(this);
    }
    // Dropping the scene reference after disconnecting means that no key event arrives at a
    // half-released application.
    m_scene = nullptr;
}

void PlaceholderApplication::buildScene() {
    engine::Engine& engine = *m_engine;
    m_scene = new engine::Scene();
    m_scene->addChild(new engine::Image(gradient(engine).get()));

    // The ring turns as a whole: its cells ride on its rotation.
    engine::Ref<engine::Container> ring(new engine::Container());
    // The ring's centre is at (400, 300). Its tiles are placed relative to this point and turn
    // with it.
    ring->setPosition(kWidth / 2.0f, 300.0f);
    ring->setFlags(engine::kFlagVisible | engine::kFlagRotated);
    ring->addModifier(new engine::RotateModifier(0.04f, 0.0f, 0.0f));
    const engine::Color colours[] = {
        {0.16f, 0.48f, 0.62f, 1.0f}, {0.30f, 0.58f, 0.40f, 1.0f}, {0.56f, 0.32f, 0.60f, 1.0f}};
    for (int i = 0; i < 6; ++i) {
        const float angle = (60.0f * static_cast<float>(i)) * kPi / 180.0f;
        engine::Ref<engine::Image> tile(
            new engine::Image(cell(engine, colours[i % 3], (i + 3) % 6, (i + 1) % 6).get()));
        // The tiles sit 96 pixels from the ring's centre, every 60 degrees, which matches the
        // 96-pixel cell surfaces.
        tile->setPosition(96.0f * std::cos(angle), 96.0f * std::sin(angle));
        tile->setFlags(engine::kFlagRotated);
        ring->addChild(tile.get());
    }
    // The centre cell's path joins the opposite sides 0 and 3. It is added to the ring so that it
    // turns with the other tiles while its own modifier makes it pulse.
    engine::Ref<engine::Image> centre(new engine::Image(cell(engine, colours[0], 0, 3).get()));
    centre->setFlags(engine::kFlagRotated);
    centre->addModifier(new engine::ScaleModifier(2.0f, 0.9f, 1.1f, 2.0f, 0.9f, 1.1f, 0.0f));
    ring->addChild(centre.get());
    m_scene->addChild(ring.get());

    // Two fonts are needed because makePixelFont bakes its colour into the atlas: one gold font
    // for the title and one white font for the other lines.
    const engine::Ref<engine::Font> gold = makePixelFont(engine, engine::Color(0.98f, 0.80f, 0.30f, 1.0f));
    const engine::Ref<engine::Font> white = makePixelFont(engine, engine::Color(0.92f, 0.92f, 0.96f, 1.0f));
    engine::Ref<TextLine> title(new TextLine(gold.get(), "QUILLAMOOR"));
    title->setPosition(kWidth / 2.0f, 64.0f);
    // At a scale of 6, each 5 x 7 glyph is drawn 30 x 42 pixels.
    title->setScale(6.0f);
    title->addModifier(new engine::WaveModifier(3.0f, 3.0f, 0.0f, 5.0f, 0.0f));
    m_scene->addChild(title.get());
    engine::Ref<TextLine> notice(new TextLine(white.get(), "THE GAME IS NOT ASSEMBLED YET."));
    notice->setPosition(kWidth / 2.0f, 500.0f);
    notice->setScale(3.0f);
    m_scene->addChild(notice.get());
    engine::Ref<TextLine> hint(new TextLine(white.get(), "PRESS ESC TO CLOSE"));
    hint->setPosition(kWidth / 2.0f, 550.0f);
    hint->setScale(2.0f);
    // At an opacity of 0.6, the hint sits quieter than the notice above it.
    hint->setOpacity(0.6f);
    m_scene->addChild(hint.get());

    m_scene->setInteractive(true);
}

void PlaceholderApplication::onKeyDown(int key) {
    // Only Escape ends the run, with exit code 0. All other keys are ignored.
    if (key == plat::vk::Escape) {
        m_engine->quit(0);
    }
}

} // namespace app
