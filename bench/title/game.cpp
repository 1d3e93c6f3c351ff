// The game's title measured in-process: the real engine runs the game from its shipped content; this program
// watches the frames through the engine's signals and prints
//  - the time from exec (the launcher's clock reading) to the end of the first frame that draws the title
//    current and its main menu shown and taking input, and the frames that draw the steps before it;
//  - over the idle title, the main thread's CPU split into the game's update, its draw, and the rest of the
//    frame (the present and the loop's waiting), with the whole process's CPU beside it;
//  - the process's CPU while another window holds the keyboard focus, and while the window is unmapped
//    (minimised, to SDL);
//  - resident memory at the title.
//   bench_title_game [--settle S] [--seconds S]   measure; a user must be stored already
//   bench_title_game --store-user NAME            enter NAME at the first start's name entry and quit
#include "OtherXClient.h"
#include "ProcessProbe.h"
#include "app/GameApplication.h"
#include "dxdriver/EngineImpl.h"
#include "dxdriver/Timer.h"
#include "engine/UpdateContext.h"
#include "game/shell/VelmarisApp.h"
#include "plat/SdlWindow.h"
#include "tools/EditBox.h"
#include "tools/GenericScreen.h"
#include "tools/VelmarisScene.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Far longer than any start should take; the run ends with an error then.
constexpr double kGiveUpSeconds = 120.0;

struct Options {
    double settleSeconds = 2.0;
    double seconds = 10.0;
    std::string storeUser;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--settle") == 0) {
            options.settleSeconds = std::atof(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--seconds") == 0) {
            options.seconds = std::atof(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--store-user") == 0) {
            options.storeUser = argv[i + 1];
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && options.seconds > 0.0 && options.settleSeconds >= 0.0;
}

// CPU of the main thread and the process, and the wall clock, at one moment.
struct Sample {
    std::int64_t wall = 0;
    std::int64_t thread = 0;
    std::int64_t process = 0;

    static Sample now() { return {titlebench::monotonicNs(), titlebench::threadCpuNs(), titlebench::processCpuNs()}; }
};

// One measured period: the main thread's CPU in the game's update, its draw, and the rest of each frame, the
// present's wall time, and the period's totals.
struct Period {
    std::int64_t update = 0;
    std::int64_t draw = 0;
    std::int64_t rest = 0;
    std::int64_t presentWall = 0;
    int frames = 0;
    int targetFps = 0;
    long mainThreadId = 0;
    Sample start;
    Sample end;
    std::vector<titlebench::ThreadCpu> threadsAtStart;
    std::vector<titlebench::ThreadCpu> threadsAtEnd;

    void print(const char* name) const {
        const std::int64_t wall = end.wall - start.wall;
        auto share = [wall](std::int64_t cpu) { return titlebench::percentOfCore(cpu, wall); };
        std::printf("%s_fps_target=%d %s_frames=%d %s_fps=%.1f\n", name, targetFps, name, frames, name,
                    wall > 0 ? frames * 1e9 / static_cast<double>(wall) : 0.0);
        std::printf("%s_update_pct=%.2f\n", name, share(update));
        std::printf("%s_draw_pct=%.2f\n", name, share(draw));
        std::printf("%s_own_pct=%.2f\n", name, share(update + draw));
        std::printf("%s_rest_pct=%.2f\n", name, share(rest));
        std::printf("%s_present_wall_pct=%.2f\n", name, share(presentWall));
        std::printf("%s_main_thread_pct=%.2f\n", name, share(end.thread - start.thread));
        std::printf("%s_process_pct=%.2f\n", name, share(end.process - start.process));
        // Every thread but the main one that took any time, by name and id: where the rest of the process goes.
        std::printf("%s_threads=", name);
        const char* separator = "";
        for (const titlebench::ThreadCpu& thread : threadsAtEnd) {
            std::int64_t before = 0;
            for (const titlebench::ThreadCpu& earlier : threadsAtStart) {
                if (earlier.id == thread.id) {
                    before = earlier.cpuNs;
                }
            }
            const double pct = share(thread.cpuNs - before);
            if (thread.id != mainThreadId && pct >= 0.005) {
                std::printf("%s%s/%ld:%.2f", separator, thread.name.c_str(), thread.id, pct);
                separator = ",";
            }
        }
        std::printf("\n");
    }
};

class TitleMeter : public sigslot::HasSlots {
public:
    TitleMeter(Options options, std::int64_t mainAt)
        : m_options(std::move(options)), m_previous(engine::gEngine), m_mainAt(mainAt) {
        engine::gEngine = &engine;
        engine.updateSignal.connect(this, &TitleMeter::onUpdate);
        engine.drawSignal.connect(this, &TitleMeter::onDrawStart);
        m_startedAt = titlebench::monotonicNs();
    }
    ~TitleMeter() override {
        if (m_watcher.joinable()) {
            m_watcher.join();
        }
        engine::gEngine = m_previous;
    }

    int run() {
        const int code = engine.run("", createGameApplication);
        if (!m_failure.empty()) {
            std::fprintf(stderr, "bench_title_game: %s\n", m_failure.c_str());
            return 1;
        }
        return code;
    }

    dxdriver::EngineImpl engine;

private:
    enum class Phase { Start, Settle, Idle, Unfocusing, UnfocusedSettle, Unfocused, Minimised, Quitting, Done };

    // The title is current, its main menu shown and settled, taking input, and no slide is under way.
    static bool titleInteractive(VelmarisApp& app) {
        GenericScreen* const menu = app.getMainMenu();
        GenericScreen* const entry = app.getUserManager() ? app.getUserManager()->getEntryScreen() : nullptr;
        return app.getState() == &app.titleState && menu && app.isScreenShown(menu) &&
               menu->getState() == GenericScreen::kShown && menu->isInteractive() &&
               !(entry && app.isScreenShown(entry)) && !(app.getScene() && app.getScene()->isSliding());
    }

    void fail(std::string text) {
        if (m_failure.empty()) {
            m_failure = std::move(text);
        }
        m_phase = Phase::Quitting;
        engine.quit(1);
    }

    void onUpdate(engine::UpdateContext*) {
        const Sample frameStart = Sample::now();
        closeFrame(frameStart);
        m_updateStartThread = frameStart.thread;
        VelmarisApp* const app = getVelmarisAppObject();
        if (app != nullptr && !m_drawEndConnected) {
            // After the scene's draw, which the application's init connected.
            engine.drawSignal.connect(this, &TitleMeter::onDrawEnd);
            m_drawEndConnected = true;
        }
        if (m_phase != Phase::Done && m_phase != Phase::Quitting &&
            static_cast<double>(frameStart.wall - m_startedAt) > kGiveUpSeconds * 1e9) {
            fail("gave up waiting");
            return;
        }
        if (app != nullptr) {
            if (m_options.storeUser.empty()) {
                measureStep(*app, frameStart);
            } else {
                storeUserStep(*app);
            }
        }
    }

    // The rest of the last frame: its present and the loop until now.
    void closeFrame(const Sample& frameStart) {
        if (m_firstFramePending) {
            m_firstFramePending = false;
            m_firstFrameEnd = m_firstDrawEnd + presentNsOfLastFrame();
        }
        if (m_counting != nullptr && m_drawEndThread != 0) {
            m_counting->rest += frameStart.thread - m_drawEndThread;
            m_counting->presentWall += presentNsOfLastFrame();
        }
        m_drawEndThread = 0;
    }

    std::int64_t presentNsOfLastFrame() {
        engine::TimingRing* const ring = engine.getTimingRing(8);
        if (ring == nullptr || ring->size() == 0) {
            return 0;
        }
        return ring->getSample(ring->size() - 1) * 1000000000 / dxdriver::Timer::kTicksPerSecond;
    }

    // The frame's updates are done here, so what is drawn now is the state seen.
    void onDrawStart(engine::DrawContext*) {
        m_drawStartThread = titlebench::threadCpuNs();
        if (m_counting != nullptr) {
            m_counting->update += m_drawStartThread - m_updateStartThread;
        }
        VelmarisApp* const app = getVelmarisAppObject();
        if (m_phase == Phase::Start && app != nullptr && !m_titleSeen) {
            noteMilestones(*app, titlebench::monotonicNs());
            m_titleSeen = titleInteractive(*app);
        }
    }

    void onDrawEnd(engine::DrawContext*) {
        m_drawEndThread = titlebench::threadCpuNs();
        if (m_counting != nullptr) {
            m_counting->draw += m_drawEndThread - m_drawStartThread;
            ++m_counting->frames;
        }
        if (m_firstDrawEnd == 0 && m_titleSeen) {
            m_firstDrawEnd = titlebench::monotonicNs();
            m_firstFramePending = true;
        }
    }

    bool elapsed(const Sample& now, double seconds) const {
        return static_cast<double>(now.wall - m_phaseStart.wall) >= seconds * 1e9;
    }

    void startPeriod(Period& period, const Sample& now) {
        period.threadsAtStart = titlebench::threadCpu();
        period.mainThreadId = static_cast<long>(gettid());
        period.start = now;
        m_counting = &period;
    }

    void endPeriod(VelmarisApp& app, const Sample& now) {
        m_counting->end = now;
        m_counting->threadsAtEnd = titlebench::threadCpu();
        m_counting->targetFps = app.getTargetFps();
        m_counting = nullptr;
    }

    void enter(Phase phase, const Sample& now) {
        m_phase = phase;
        m_phaseStart = now;
    }

    unsigned long gameWindow() {
        auto* const window = dynamic_cast<plat::SdlWindow*>(engine.getWindow());
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (window == nullptr || !SDL_GetWindowWMInfo(window->sdlWindow(), &info) || info.subsystem != SDL_SYSWM_X11) {
            return 0;
        }
        return info.info.x11.window;
    }

    // Where the start's time goes: the first frame that draws each step of it.
    void noteMilestones(VelmarisApp& app, std::int64_t now) {
        GenericScreen* const menu = app.getMainMenu();
        const bool steps[] = {true, app.getState() == &app.titleState, menu && app.isScreenShown(menu),
                              menu && menu->getState() == GenericScreen::kShown};
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            if (steps[i] && m_milestones[i] == 0) {
                m_milestones[i] = now;
            }
        }
    }

    void measureStep(VelmarisApp& app, const Sample& now) {
        switch (m_phase) {
        case Phase::Start:
            if (!m_titleSeen) {
                if (app.getUserManager() && app.isScreenShown(app.getUserManager()->getEntryScreen())) {
                    fail("the name entry is shown: store a user first (--store-user)");
                }
                return;
            }
            if (!m_other.ok()) {
                fail("cannot move the focus: " + m_other.error());
                return;
            }
            m_gameWindow = gameWindow();
            m_other.focusWindow(m_gameWindow);
            enter(Phase::Settle, now);
            return;
        case Phase::Settle:
            if (elapsed(now, m_options.settleSeconds)) {
                if (!app.isFocused()) {
                    fail("the game window did not take the focus");
                    return;
                }
                startPeriod(m_idle, now);
                enter(Phase::Idle, now);
            }
            return;
        case Phase::Idle:
            if (elapsed(now, m_options.seconds)) {
                endPeriod(app, now);
                m_titleMemory = titlebench::readMemory();
                titlebench::writeMappedList();
                m_other.focusOther();
                enter(Phase::Unfocusing, now);
            }
            return;
        case Phase::Unfocusing:
            if (!app.isFocused()) {
                enter(Phase::UnfocusedSettle, now);
            } else if (elapsed(now, 5.0)) {
                fail("the game did not see the focus go");
            }
            return;
        case Phase::UnfocusedSettle:
            if (elapsed(now, 1.0)) {
                startPeriod(m_unfocused, now);
                enter(Phase::Unfocused, now);
            }
            return;
        case Phase::Unfocused:
            if (elapsed(now, m_options.seconds)) {
                endPeriod(app, now);
                minimise();
                enter(Phase::Minimised, now);
            }
            return;
        case Phase::Minimised:
            if (m_minimisedMeasuring) {
                ++m_minimisedFrames;
            }
            if (m_minimisedDone) {
                m_watcher.join();
                report();
                quitThroughTheDialog(app);
            }
            return;
        case Phase::Quitting:
        case Phase::Done:
            quitThroughTheDialog(app);
            return;
        }
    }

    // No frames come while minimised, so a thread of its own measures that time and then maps the window
    // again.
    void minimise() {
        m_other.unmapWindow(m_gameWindow);
        m_watcher = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const Sample start = Sample::now();
            m_minimisedMeasuring = true;
            std::this_thread::sleep_for(std::chrono::duration<double>(m_options.seconds));
            m_minimisedMeasuring = false;
            const Sample end = Sample::now();
            m_minimisedWall = end.wall - start.wall;
            m_minimisedProcess = end.process - start.process;
            m_other.mapWindow(m_gameWindow);
            m_minimisedDone = true;
        });
    }

    void storeUserStep(VelmarisApp& app) {
        if (m_phase == Phase::Quitting || m_phase == Phase::Done) {
            quitThroughTheDialog(app);
            return;
        }
        if (app.getState() != &app.titleState || !app.isScreenShown(app.getMainMenu()) || ++m_waited < 10) {
            return;
        }
        GenericScreen* const entry = app.getUserManager()->getEntryScreen();
        if (entry && app.isScreenShown(entry)) {
            if (auto* const box = dynamic_cast<EditBox*>(entry->getComponent("nameEntry", true))) {
                box->setString(m_options.storeUser);
            }
            entry->fireAction("userEntryDone");
        }
        m_phase = Phase::Quitting;
        m_waited = 0;
    }

    // As the player quits: the title's button, then its dialog, a few frames later.
    void quitThroughTheDialog(VelmarisApp& app) {
        if (m_phase != Phase::Quitting && m_phase != Phase::Done) {
            m_phase = Phase::Quitting;
            m_waited = 0;
        }
        ++m_waited;
        if (m_phase == Phase::Quitting && m_waited == 10) {
            app.onTitleButton("quit");
        } else if (m_phase == Phase::Quitting && m_waited == 15) {
            app.onQuitConfirmButton("quityes");
            m_phase = Phase::Done;
        }
    }

    void report() const {
        const std::int64_t exec = titlebench::execStartNs();
        std::printf("first_frame_ms=%.1f\n",
                    exec > 0 && m_firstFrameEnd > 0 ? static_cast<double>(m_firstFrameEnd - exec) / 1e6 : -1.0);
        const char* const names[] = {"main", "first_draw", "title_state", "menu_pushed", "menu_shown"};
        std::printf("start_ms");
        std::int64_t times[] = {m_mainAt, m_milestones[0], m_milestones[1], m_milestones[2], m_milestones[3]};
        for (std::size_t i = 0; i < std::size(times); ++i) {
            std::printf(" %s=%.1f", names[i], exec > 0 ? static_cast<double>(times[i] - exec) / 1e6 : -1.0);
        }
        std::printf("\n");
        m_idle.print("idle");
        m_unfocused.print("unfocused");
        std::printf("minimised_frames=%d\n", m_minimisedFrames.load());
        std::printf("minimised_process_pct=%.2f\n", titlebench::percentOfCore(m_minimisedProcess, m_minimisedWall));
        std::printf("rss_mb=%.1f hwm_mb=%.1f\n", static_cast<double>(m_titleMemory.rssKb) / 1024.0,
                    static_cast<double>(m_titleMemory.hwmKb) / 1024.0);
        std::fflush(stdout);
    }

    Options m_options;
    engine::Engine* m_previous;
    std::int64_t m_mainAt;
    titlebench::OtherXClient m_other;
    Phase m_phase = Phase::Start;
    Sample m_phaseStart;
    std::int64_t m_startedAt = 0;
    std::string m_failure;
    int m_waited = 0;

    std::int64_t m_milestones[4] = {};
    bool m_titleSeen = false;
    bool m_drawEndConnected = false;
    bool m_firstFramePending = false;
    std::int64_t m_firstDrawEnd = 0;
    std::int64_t m_firstFrameEnd = 0;

    Period* m_counting = nullptr;
    std::int64_t m_updateStartThread = 0;
    std::int64_t m_drawStartThread = 0;
    std::int64_t m_drawEndThread = 0;
    Period m_idle;
    Period m_unfocused;
    titlebench::Memory m_titleMemory;

    unsigned long m_gameWindow = 0;
    std::thread m_watcher;
    std::atomic<bool> m_minimisedMeasuring{false};
    std::atomic<bool> m_minimisedDone{false};
    std::atomic<int> m_minimisedFrames{0};
    std::int64_t m_minimisedWall = 0;
    std::int64_t m_minimisedProcess = 0;
};

} // namespace

int main(int argc, char** argv) {
    const std::int64_t mainAt = titlebench::monotonicNs();
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: bench_title_game [--settle S] [--seconds S] | --store-user NAME\n");
        return 2;
    }
    const char* data = std::getenv("QUILLAMOOR_DATA");
    std::error_code error;
    std::filesystem::current_path(data != nullptr && *data != '\0' ? data : QUILLAMOOR_CONTENT, error);
    if (error) {
        std::fprintf(stderr, "bench_title_game: no content folder: %s\n", error.message().c_str());
        return 1;
    }
    TitleMeter meter(options, mainAt);
    return meter.run();
}
