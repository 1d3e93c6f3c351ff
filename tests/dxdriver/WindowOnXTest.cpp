// The engine on a real X server (run by run-on-xvfb.sh): it opens its 800 x 600 window, animates a component
// tree drawn by the software draw context, captures a frame that must match a committed golden picture, and
// comes forward when the program is started a second time. Skipped where no window can be opened.
#include "dxdriver/EngineImpl.h"
#include "dxdriver/EngineSurface.h"
#include "engine/Container.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/UpdateContext.h"
#include "engine/Writer.h"
#include "plat/FileSystem.h"
#include "plat/SdlWindow.h"
#include "tests/dxdriver/RecordingWindow.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <SDL.h>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using dxdriver::EngineSurface;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The capture's frame, and how long the first instance waits to be raised after the second start.
constexpr std::uint64_t kShotFrame = 40;
constexpr std::uint64_t kRaiseFrames = 600;
constexpr char kGolden[] = QUILLAMOOR_FIXTURES "/window_shot.png";

// Locks the whole surface and copies exactly width pixels from each row. The vector is therefore
// width × height long and in row order, whatever spacing the lock gives between rows. It unlocks
// before returning.
std::vector<uint32_t> pixelsOf(EngineSurface& surface) {
    const dxdriver::LockedArea area = *surface.lockAll();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < area.height; ++y) {
        pixels.insert(pixels.end(), area.row(y), area.row(y) + area.width);
    }
    surface.unlock();
    return pixels;
}

// Reads the whole file into memory and decodes it from a memory stream. `file` tests false only
// when the open failed, because reading through the buffer iterator leaves the stream's state
// flags alone. A missing file therefore yields a surface with nothing loaded, and the caller's
// size assertions report it.
engine::Ref<EngineSurface> readPng(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    engine::Ref<testsupport::MemoryStream> stream(new testsupport::MemoryStream(std::move(bytes)));
    engine::Ref<EngineSurface> picture(new EngineSurface());
    if (file) {
        picture->loadPng(stream.get());
    }
    return picture;
}

// Red where the pictures differ, the golden picture dimmed elsewhere.
void saveDiff(const std::vector<uint32_t>& actual, const std::vector<uint32_t>& expected, const std::string& path) {
    engine::Ref<EngineSurface> diff(new EngineSurface());
    diff->resize(kWidth, kHeight);
    const dxdriver::LockedArea area = *diff->lockAll();
    // Stops at the shorter of the capture and the 800 × 600 canvas. A golden pixel that is missing
    // counts as 0, so it shows red unless the capture is also 0 there.
    for (std::size_t i = 0; i < actual.size() && i < static_cast<std::size_t>(kWidth) * kHeight; ++i) {
        const uint32_t e = i < expected.size() ? expected[i] : 0;
        // A matching pixel is the golden one at a quarter of its brightness: 0xff808080 shifted
        // right by 2 and masked gives 0x202020, so it becomes 0xff202020. Any differing pixel is
        // opaque red.
        area.bits[i] = actual[i] == e ? 0xff000000u | (e >> 2 & 0x3f3f3fu) : 0xffff0000u;
    }
    diff->unlock();
    // The writer is closed explicitly after the PNG is written, before the Ref lets it go.
    engine::Ref<engine::FileWriter> writer(new engine::FileWriter(path));
    diff->saveAsPng(writer.get());
    writer->close();
}

// A fully transparent surface of the given size that callers paint over.
engine::Ref<engine::Surface> picture(engine::Engine& engine, int width, int height) {
    engine::Ref<engine::Surface> surface(engine.createSurface(width, height));
    surface->fill(engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    return surface;
}

// A disc with a bar across it, so that its turning shows.
engine::Ref<engine::Surface> disc(engine::Engine& engine, int radius, const engine::Color& colour) {
    // Paints the disc one row at a time. dy is the distance from the middle of row y to the
    // centre. The half-width is the square root of r² − dy², truncated. For r = 30 and y = 0, dy =
    // −29.5 and 900 − 870.25 = 29.75, whose root truncates to 5, so the top row spans x 25 to 35.
    const int size = 2 * radius;
    engine::Ref<engine::Surface> surface = picture(engine, size, size);
    for (int y = 0; y < size; ++y) {
        const float dy = static_cast<float>(y) + 0.5f - static_cast<float>(radius);
        const int half = static_cast<int>(std::sqrt(std::max(0.0f, radius * radius - dy * dy)));
        surface->fillRect(colour, engine::Rect<int>(radius - half, y, radius + half, y + 1));
    }
    // The white bar is 6 pixels tall through the middle and stops 2 pixels short of each side, so
    // a turned disc looks different from an unturned one.
    surface->fillRect(engine::Color(1.0f, 1.0f, 1.0f, 1.0f), engine::Rect<int>(2, radius - 3, size - 2, radius + 3));
    // Alpha blending lets the transparent corners of the square surface show what lies beneath.
    // The centre anchor makes the disc's centre the point it is placed by.
    surface->setPixelKind(engine::kPixelAlphaBlend, 0);
    surface->setAnchor(dxdriver::kAnchorCenter);
    return surface;
}

// Moves and turns by the frame number alone, so the picture of a frame never depends on the clock.
class Orbiter : public engine::Image {
public:
    // Through its flags it asks to be updated every frame and to be drawn with its rotation.
    Orbiter(engine::Surface* surface, float x, float y, float radius, float speed, float spin)
        : engine::Image(surface), m_x(x), m_y(y), m_radius(radius), m_speed(speed), m_spin(spin) {
        setFlags(engine::kFlagNeedsUpdate | engine::kFlagRotated);
    }

    void update(engine::UpdateContext* ctx) override {
        // Every value comes from the frame number, so two runs reach the same picture at the same
        // frame. At frame 40 with speed 0.03, the angle is 1.2 radians around (m_x, m_y). Opacity
        // swings between 0.2 and 1.0 with a period of about 63 frames.
        const float t = static_cast<float>(ctx->frameNumber);
        setPosition(m_x + m_radius * std::cos(t * m_speed), m_y + m_radius * std::sin(t * m_speed));
        rotation = t * m_spin;
        setOpacity(0.6f + 0.4f * std::cos(t * 0.1f));
        // The base update runs after position, rotation and opacity are set, so it sees this
        // frame's values.
        engine::Image::update(ctx);
    }

private:
    float m_x;
    float m_y;
    float m_radius;
    float m_speed;
    float m_spin;
};

class SceneApplication : public engine::Application {
public:
    void describe(engine::AppDescriptor& descriptor) override {
        descriptor.title = "Quillamoor window test";
        descriptor.companyFolder = "QuillamoorTest";
        descriptor.productFolder = "Window";
        descriptor.targetFrameRate = 60;
        descriptor.screenWidth = kWidth;
        descriptor.screenHeight = kHeight;
    }
    void createOptions(engine::AppDescriptor&) override {}
    void registerMigrations(engine::Engine*) override {}
    // Builds the scene once. It holds a full-window background, then a visible group of four
    // orbiting discs above it, added in drawing order.
    void init(engine::Engine* engine) override {
        engine->createDisplay(false);
        m_scene = new engine::Scene();
        engine::Ref<engine::Surface> background = picture(*engine, kWidth, kHeight);
        // A vertical gradient with one fill per row. At y = 0 the colour is (0.1, 0.15, 0.35); at
        // y = 300 it is (0.25, 0.15, 0.25).
        for (int y = 0; y < kHeight; ++y) {
            const float t = static_cast<float>(y) / kHeight;
            background->fillRect(engine::Color(0.1f + 0.3f * t, 0.15f, 0.35f - 0.2f * t, 1.0f),
                                 engine::Rect<int>(0, y, kWidth, y + 1));
        }
        m_scene->addChild(new engine::Image(background.get()));
        engine::Ref<engine::Container> group(new engine::Container());
        group->setFlags(engine::kFlagVisible);
        const engine::Color colours[] = {
            {0.9f, 0.3f, 0.2f, 1.0f}, {0.2f, 0.8f, 0.4f, 1.0f}, {0.3f, 0.5f, 1.0f, 1.0f}, {0.95f, 0.8f, 0.2f, 1.0f}};
        for (int i = 0; i < 4; ++i) {
            const float f = static_cast<float>(i);
            // Disc radii are 30 to 60 and orbit radii 60 to 210, all around the window centre
            // (400, 300). The largest reach is 210 + 60 = 270, so every disc stays inside 800 ×
            // 600. Spins run 0.05, 0.02, −0.01 and −0.04 per frame, so two discs turn the other
            // way.
            group->addChild(new Orbiter(disc(*engine, 30 + 10 * i, colours[i]).get(), 400.0f, 300.0f, 60.0f + 50.0f * f,
                                        0.03f + 0.01f * f, 0.05f - 0.03f * f));
        }
        m_scene->addChild(group.get());
        m_scene->setInteractive(true);
    }
    void runScreenSaver(engine::Engine*) override {}
    void configure(engine::InstanceHandle, engine::WindowHandle) override {}
    // Dropping the scene reference at shutdown releases the tree while the engine is still
    // running.
    void shutdown() override { m_scene = nullptr; }

private:
    engine::Ref<engine::Scene> m_scene;
};

// The members below are declared before the engine, so the temporary folders and environment
// variables exist before the engine is built. They are restored only after it is destroyed. The
// constructor makes the engine global and restores the previous one on destruction. The window
// factory records the requested size and any error, and wraps the real SDL window in a recording
// window. It keeps only a non-owning pointer, because the unique_ptr goes to the engine.
class WindowOnXTest : public testing::Test, public sigslot::HasSlots {
protected:
    WindowOnXTest() : m_previous(engine::gEngine) {
        engine::gEngine = &engine;
        plat::fs::createFolders(home / "run");
        engine.updateSignal.connect(this, &WindowOnXTest::onUpdate);
        engine.drawSignal.connect(this, &WindowOnXTest::onDraw);
        dxdriver::EngineImpl::Platform platform;
        platform.createWindow = [this](const std::string& title, int width, int height, std::string& error) {
            windowSize = {width, height};
            auto real = plat::SdlWindow::create(title, width, height, error);
            if (!real) {
                windowError = error;
                return std::unique_ptr<plat::Window>();
            }
            auto made = std::make_unique<dxdrivertest::RecordingWindow>(std::move(real));
            window = made.get();
            return std::unique_ptr<plat::Window>(std::move(made));
        };
        engine.setPlatform(std::move(platform));
    }
    ~WindowOnXTest() override { engine::gEngine = m_previous; }

    // Drives the whole run from the update signal. At frame 40 it saves the capture. At frame 41
    // it starts the program a second time; std::system blocks this update until that process
    // exits. On each later frame it quits as soon as the raise count grows, or after 640 frames at
    // most.
    void onUpdate(engine::UpdateContext* context) {
        const std::uint64_t frame = context->frameNumber;
        if (frame == kShotFrame) {
            // The draw counter numbers draws from 0, so a last entry of 39 at update 40 means
            // forty draws, one for each of frames 0 to 39, came before the capture.
            shotDrawn = !drawn.empty() && drawn.back() == frame - 1;
            engine.saveScreenshot("shot");
        } else if (frame == kShotFrame + 1) {
            raisesBefore = window->raises();
            // The real program, started while this one runs: it finds the lock held, asks this instance to
            // come forward, and ends.
            secondStart = std::system("\"" QUILLAMOOR_PROGRAM "\" >second-start.txt 2>&1");
        } else if (frame > kShotFrame + 1 && (window->raises() > raisesBefore || frame > kShotFrame + kRaiseFrames)) {
            raised = window->raises() > raisesBefore;
            engine.quit(0);
        }
    }
    // Records the running draw count, not the frame number, so skipped or doubled draws show up as
    // a mismatch in onUpdate.
    void onDraw(engine::DrawContext*) { drawn.push_back(frames++); }

    testsupport::TempFolder home;
    testsupport::TempFolder content;
    // These point the data and runtime folders into the temporary home. The second start inherits
    // this environment through std::system, so it looks in the same runtime folder as this
    // instance.
    testsupport::ScopedEnv dataHome{"XDG_DATA_HOME", home / "data"};
    testsupport::ScopedEnv runtime{"XDG_RUNTIME_DIR", home / "run"};
    testsupport::ScopedEnv contentRoot{"QUILLAMOOR_DATA", content.path()};
    dxdriver::EngineImpl engine;

    // The factory sets these; window stays null when no window could be opened, which the test
    // treats as a skip.
    dxdrivertest::RecordingWindow* window = nullptr;
    std::pair<int, int> windowSize;
    std::string windowError;
    std::vector<std::uint64_t> drawn;
    std::uint64_t frames = 0;
    bool shotDrawn = false;
    int raisesBefore = 0;
    // Stays −1 until the second start has run; afterwards it holds std::system's result.
    int secondStart = -1;
    bool raised = false;

private:
    engine::Engine* m_previous;
};

// XCURSOR_SIZE must be in place before the window makes its display connection. The test skips
// when no window opens or the video driver is not x11.
TEST(CursorSizeOnXTest, TheDesktopsCursorSizeIsItsCursorThemes) {
    // Read once a display connection, so set before the window connects.
    const testsupport::ScopedEnv themeSize("XCURSOR_SIZE", "40");
    std::string error;
    const std::unique_ptr<plat::SdlWindow> window = plat::SdlWindow::create("cursor size", 64, 64, error);
    if (!window) {
        GTEST_SKIP() << "no X display to open the window on: " << error;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::string(driver) != "x11") {
        GTEST_SKIP() << "the window is not on X";
    }
    int width = 0;
    int height = 0;
    ASSERT_TRUE(window->systemCursorSize(width, height));
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 40);
}

TEST_F(WindowOnXTest, TheEngineAnimatesCapturesAndComesForwardForASecondStart) {
    engine::Ref<SceneApplication> app(new SceneApplication());
    // run returns only after onUpdate calls quit, or after a failure to start.
    const int result = engine.run("", [&app](engine::AppDescriptor*) { return app.get(); });
    if (window == nullptr) {
        GTEST_SKIP() << "no X display to open the window on: " << windowError;
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(windowSize, std::make_pair(kWidth, kHeight));
    ASSERT_FALSE(window == nullptr);
    EXPECT_TRUE(shotDrawn) << "the frame before the capture was not drawn";
    EXPECT_EQ(secondStart, 0) << "the second start did not end with 0";
    EXPECT_TRUE(raised) << "the first window was not raised";

    // The capture named "shot" is written as shot000.png in the engine's data folder. With
    // XDG_DATA_HOME redirected, that folder lies under the temporary home.
    const std::string folder = engine.getDataFolder();
    const engine::Ref<EngineSurface> shot = readPng(folder + "shot000.png");
    ASSERT_EQ(shot->getWidth(), kWidth);
    ASSERT_EQ(shot->getHeight(), kHeight);
    const std::vector<uint32_t> actual = pixelsOf(*shot);
    const engine::Ref<EngineSurface> golden = readPng(kGolden);
    const std::vector<uint32_t> expected = pixelsOf(*golden);
    // On a mismatch it copies the capture and writes a diff image into the working directory
    // before failing, so both can be inspected.
    if (actual != expected) {
        std::ifstream source(folder + "shot000.png", std::ios::binary);
        std::ofstream("window_shot_actual.png", std::ios::binary) << source.rdbuf();
        saveDiff(actual, expected, "window_shot_diff.png");
        FAIL() << "the capture differs from " << kGolden << "; wrote window_shot_actual.png and window_shot_diff.png";
    }
}

} // namespace
