// The run harness.
#include "tests/dxdriver/EngineRunFixture.h"

#include "engine/Engine.h"
#include "plat/FileSystem.h"

namespace dxdrivertest {

namespace {

// Far more than any test needs: a run that gets here would otherwise never end.
constexpr std::size_t kRunawayFrames = 5000;
// Bounds the sound updates of one run: RecordingSound::update fails the test and quits the engine
// once its record reaches this many.
constexpr std::size_t kRunawayWaits = 5000;

} // namespace

// The milliseconds are recorded before onUpdate runs, so the hook already sees this update in
// updates.
void RecordingSound::update(int milliseconds) {
    updates.push_back(milliseconds);
    if (onUpdate) {
        onUpdate();
    }
    // The check is == rather than >=, so the failure is reported and quit(99) is sent only once
    // even if updates go on. Nothing happens while no global engine is set.
    if (updates.size() == kRunawayWaits && engine::gEngine != nullptr) {
        ADD_FAILURE() << "the loop waited " << kRunawayWaits << " times while minimised";
        engine::gEngine->quit(99);
    }
}

// The defaults come first and onDescribe runs after them, so a test can override any field, for
// example clear the title to make the configuration invalid.
void TestApplication::describe(engine::AppDescriptor& descriptor) {
    steps.push_back("describe");
    descriptor.title = "Engine test";
    descriptor.companyFolder = "TestCo";
    descriptor.productFolder = "TestGame";
    descriptor.targetFrameRate = 60;
    descriptor.screenWidth = 800;
    descriptor.screenHeight = 600;
    if (onDescribe) {
        onDescribe(descriptor);
    }
}

// A test that sets onInit takes over creating the display; without it, the run gets a windowed
// display.
void TestApplication::init(engine::Engine* engine) {
    steps.push_back("init");
    if (onInit) {
        onInit(engine);
    } else {
        engine->createDisplay(false);
    }
}

void TestApplication::runScreenSaver(engine::Engine* engine) {
    steps.push_back("runScreenSaver");
    engine->createDisplay(false);
}

void TestApplication::shutdown() {
    steps.push_back("shutdown");
    if (onShutdown) {
        onShutdown();
    }
}

// The two signals route every engine update and draw through onUpdate and onDraw. The platform's
// factories hand the engine fakes in place of real windows and clocks.
RunFixture::RunFixture() {
    // A private runtime folder of the test's own, so that runs of parallel tests never meet at one lock.
    EXPECT_TRUE(plat::fs::createFolders(home / "run"));
    engine.setSound(&sound);
    engine.updateSignal.connect(this, &RunFixture::onUpdate);
    engine.drawSignal.connect(this, &RunFixture::onDraw);
    dxdriver::EngineImpl::Platform platform;
    platform.createWindow = [this](const std::string& title, int width, int height, std::string& error) {
        ++windowsMade;
        windowTitle = title;
        // With windowFails set, the factory returns a null window and an error text, which is what
        // the failing-window test expects.
        if (windowFails) {
            error = "no display here";
            return std::unique_ptr<plat::Window>();
        }
        auto made = std::make_unique<plat::FakeWindow>(width, height);
        // This is a raw pointer to a window that the engine owns. It is valid only while the run
        // holds the window.
        window = made.get();
        return std::unique_ptr<plat::Window>(std::move(made));
    };
    // Each clock the engine asks for wraps the same steppingClock, so the fixture can still read
    // the time after the engine's timer is gone.
    platform.createClock = [this] {
        return std::unique_ptr<plat::TickClock>(std::make_unique<BorrowedClock>(steppingClock));
    };
    engine.setPlatform(std::move(platform));
}

int RunFixture::run(const std::string& commandLine) {
    const engine::Ref<TestApplication> made = app;
    // The factory ignores the descriptor and returns the application the fixture already built.
    const int result = engine.run(commandLine, [made](engine::AppDescriptor*) { return made.get(); });
    // This line runs only when engine.run returns normally. If the run throws, window keeps its
    // pointer, which FatalReportTest reads afterwards.
    window = nullptr;
    return result;
}

// This replaces any onFrame set earlier. For example, quitAtFrame(2) ends the run with code 0
// during the update whose frameNumber is 2.
void RunFixture::quitAtFrame(std::uint64_t frame) {
    onFrame = [this, frame](const engine::UpdateContext& context) {
        if (context.frameNumber == frame) {
            engine.quit(0);
        }
    };
}

// Each context is copied into frames before onFrame sees it. When frames reaches kRunawayFrames,
// the test fails and the engine quits with 99.
void RunFixture::onUpdate(engine::UpdateContext* context) {
    frames.push_back(*context);
    if (onFrame) {
        onFrame(*context);
    }
    if (frames.size() == kRunawayFrames) {
        ADD_FAILURE() << "the run went on for " << kRunawayFrames << " frames";
        engine.quit(99);
    }
}

void RunFixture::onDraw(engine::DrawContext* context) {
    // A draw that comes before any update is recorded as frame 0.
    drawnFrames.push_back(frames.empty() ? 0 : frames.back().frameNumber);
    if (onDrawFrame) {
        onDrawFrame(context);
    }
}

} // namespace dxdrivertest
