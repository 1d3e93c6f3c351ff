// A whole run of dxdriver::EngineImpl on fakes: a FakeWindow (with its FakePresenter), a clock that moves a
// tick at every reading and as much as each sleep asks, a recording sound, and an application whose steps a
// test can fill in. Frames are recorded; a run that would never end is stopped and fails the test.
#pragma once

#include "engine/Application.h"
#include "engine/UpdateContext.h"
#include "plat/FakeTickClock.h"
#include "plat/FakeWindow.h"
#include "simplesound/SimpleSound.h"
#include "tests/dxdriver/EngineImplFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace dxdrivertest {

// Time passes while the loop polls: every reading is `step` ticks after the one before.
class SteppingClock : public plat::FakeTickClock {
public:
    std::uint64_t now() override {
        advance(step);
        return FakeTickClock::now();
    }
    // A sleep ends overshoot ticks after its time, as a real one does on a busy machine.
    void sleepUntil(std::uint64_t tick) override { FakeTickClock::sleepUntil(tick + overshoot); }

    std::uint64_t step = 1;
    std::uint64_t overshoot = 0;
};

// Lends a clock that outlives the engine's timer, so a test can read it after the run.
class BorrowedClock : public plat::TickClock {
public:
    explicit BorrowedClock(plat::TickClock& clock) : m_clock(clock) {}
    std::uint64_t now() override { return m_clock.now(); }
    void sleepMs(std::uint32_t ms) override { m_clock.sleepMs(ms); }
    void sleepUntil(std::uint64_t tick) override { m_clock.sleepUntil(tick); }

private:
    plat::TickClock& m_clock;
};

// The sound object as the main loop and the shutdown see it.
class RecordingSound : public simplesound::SimpleSound {
public:
    bool hasSound(const char*) override { return false; }
    bool loadSound(const char*, simplesound::ISoundInputStream*) override { return false; }
    bool loadStreamingSound(const char*, simplesound::ISoundInputStream*) override { return false; }
    int getSoundCount() override { return 0; }
    void purgeIdleSounds() override { ++purges; }
    void unloadSound(const char*) override {}
    simplesound::SoundHandle* createHandle(const char*, int, int) override { return nullptr; }
    void setMasterVolume(float) override {}
    float getMasterVolume() override { return 1.0f; }
    void setGroupVolume(unsigned, float) override {}
    float getGroupVolume(unsigned) override { return 1.0f; }
    void stopAll() override {}
    void update(int milliseconds) override;
    void applyVolumes() override {}
    void dumpSounds() override {}
    void dumpHandles() override {}

    std::vector<int> updates;
    int purges = 0;
    // Runs after each update is recorded.
    std::function<void()> onUpdate;
};

class TestApplication : public engine::Application {
public:
    void describe(engine::AppDescriptor& descriptor) override;
    void createOptions(engine::AppDescriptor&) override { steps.push_back("createOptions"); }
    void registerMigrations(engine::Engine*) override { steps.push_back("registerMigrations"); }
    // Creates a windowed display unless onInit says otherwise.
    void init(engine::Engine* engine) override;
    void runScreenSaver(engine::Engine* engine) override;
    void configure(engine::InstanceHandle, engine::WindowHandle) override { steps.push_back("configure"); }
    void shutdown() override;

    std::vector<std::string> steps;
    std::function<void(engine::AppDescriptor&)> onDescribe;
    std::function<void(engine::Engine*)> onInit;
    std::function<void()> onShutdown;
};

class RunFixture : public EngineImplFixture, public sigslot::HasSlots {
protected:
    RunFixture();

    // Runs the engine with the fakes on commandLine.
    int run(const std::string& commandLine = "");
    // The run's log: the harness's file when a line came before the run set its own path in the data folder,
    // which only names the file that a first line would create.
    std::string runLog() const { return logText() + readFile(engine.getLogPath()); }
    // The frame in which to quit with exit code 0.
    void quitAtFrame(std::uint64_t frame);

    void onUpdate(engine::UpdateContext* context);
    void onDraw(engine::DrawContext* context);

    engine::Ref<TestApplication> app{new TestApplication()};
    RecordingSound sound;
    SteppingClock steppingClock;
    SteppingClock* clock = &steppingClock;
    // Alive during the run only.
    plat::FakeWindow* window = nullptr;
    int windowsMade = 0;
    std::string windowTitle;
    bool windowFails = false;

    // Runs in each frame's update, after it is recorded.
    std::function<void(const engine::UpdateContext&)> onFrame;
    std::function<void(engine::DrawContext*)> onDrawFrame;
    std::vector<engine::UpdateContext> frames;
    // The number of the update before each draw.
    std::vector<std::uint64_t> drawnFrames;
};

} // namespace dxdrivertest
