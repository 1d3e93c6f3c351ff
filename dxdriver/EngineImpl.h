// dxdriver::EngineImpl: the engine on the platform layer, one per process. Its operations live in one source
// file per concern: EngineImpl.cpp (construction, command line, simple answers), EngineImplLog.cpp,
// EngineImplTiming.cpp, EngineImplData.cpp (data folder, migrations, version, ids), EngineImplPartner.cpp,
// EngineImplFiles.cpp (files, URLs, threads), EngineImplSurfaces.cpp, EngineImplRun.cpp (start-up and
// shutdown), EngineImplLoop.cpp (main loop, pacing and frame tick), EngineImplInput.cpp (window events, mouse
// and cursors), EngineImplDisplay.cpp (display, message box, screen capture), and the stand-ins that the sound
// and persisted-key work replace: EngineImplSound.cpp, EngineImplKeys.cpp.
#pragma once

#include "dxdriver/DDrawDisplay.h"
#include "dxdriver/LogFile.h"
#include "dxdriver/MessageMouse.h"
#include "dxdriver/Timer.h"
#include "dxdriver/UniqueIds.h"
#include "dxdriver/UtcTime.h"
#include "engine/AppDescriptor.h"
#include "engine/Application.h"
#include "engine/CmdLineParser.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/Params.h"
#include "engine/TimingRing.h"
#include "engine/sigslot.h"
#include "plat/Cursor.h"
#include "plat/FileSystem.h"
#include "plat/InstanceLock.h"
#include "plat/TickClock.h"
#include "plat/Window.h"

#include <array>
#include <atomic>
#include <cstdarg>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace dxdriver {

// Reports an exception that left the run to standard error and to the log, with logging forced on: kind is "" for an
// engine::Exception, "std" for another standard exception and "unknown" for anything else.
void logUnhandledException(const char* text, const char* kind);

class EngineImpl : public engine::Engine, public sigslot::HasSlots {
public:
    // The calling thread becomes the main thread. Logging is on until the command line says otherwise.
    EngineImpl();
    ~EngineImpl() override;

    // The caption of the box that tells the player about a key store that was damaged or cannot be kept.
    static constexpr const char* kStoreNoticeCaption = "Settings";
    static constexpr const char* kSaveFailureCaption = "Progress not saved";

    // ----- Start-up services for the process entry, in the order it uses them.

    // Parses the command line (plat::joinCommandLine's form) and switches logging on for the option "log" or
    // "tornquil", off otherwise.
    void parseCommandLine(const std::string& commandLine);
    // The folder holding config/, res/ and properties/: relative file paths, partner.xml and migration
    // sources are found under it. Empty (the default) means the current directory.
    void setContentRoot(const std::string& root);
    // Starts the engine clock (the system's monotonic clock unless one is given); getTicks is 0 before and
    // after stopTimer.
    void startTimer(std::unique_ptr<plat::TickClock> clock = nullptr);
    void stopTimer();
    // The running timer, or null; the main loop paces and sleeps with it.
    Timer* getTimer() const { return m_timer.get(); }
    // The descriptor the application fills, which the partner properties and the options then change.
    engine::AppDescriptor& getDescriptor() { return m_descriptor; }
    // Reads properties/partner.xml under the content root and applies "PartnerName", "ProdName" and
    // "DefaultWindowed" to the descriptor. A folder name that is not one plain path component is refused with
    // a log line; a missing or malformed file changes nothing beyond what was read before the error.
    void readPartnerProperties();
    // Puts the log file in folder (normally getDataFolder()), named after the executable, or after
    // executable when one is given.
    void setLogPath(const std::string& folder, const std::string& executable = {});
    const std::string& getLogPath() const { return m_logFile.getPath(); }
    // Moves the folders registered with addDataMigration into the data folder, once.
    void migrateDataFiles();
    // The UTC clock of unique ids and of the log's header; tests give a fake.
    void setUtcSource(UtcSource source);

    bool isLogging() const { return m_logging; }
    // Formats one printf-style line, cut at 2047 characters, and writes it to the log file, whatever the
    // logging switch.
    void writeLog(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    // ----- The run: start-up, main loop and shutdown.

    // The game's one factory: it makes the application and sets the descriptor's registry path.
    using ApplicationFactory = std::function<engine::Application*(engine::AppDescriptor* descriptor)>;
    // What the run builds on; tests give fakes. Empty members mean the real ones: an SdlWindow (whose
    // presenter shows the frames) and the system's monotonic clock (which also sleeps).
    struct Platform {
        std::function<std::unique_ptr<plat::Window>(const std::string& title, int width, int height,
                                                    std::string& error)>
            createWindow;
        std::function<std::unique_ptr<plat::TickClock>()> createClock;
    };
    void setPlatform(Platform platform) { m_platform = std::move(platform); }

    // The whole life of the program on commandLine (plat::joinCommandLine's form): the single-instance lock,
    // the clock, the application, the window, the main loop and the shutdown. Returns the exit code: 0 at once
    // for a second start (after asking the first to come forward) and for a screen-saver switch ("s", "p", "l",
    // "c": one line says it starts nothing), 1 when the game window cannot be opened (a message box says why), else
    // the code the main loop ended with. Exceptions from the start-up and the loop leave it; "Invalid
    // configuration." when the application gives no title. Switches it does not know are named on standard error.
    int run(const std::string& commandLine, ApplicationFactory factory);

    // What the main loop does at time now with the next frame due at next: a frame when it is due; while
    // more than two milliseconds are left, a wait for the window's events that ends a millisecond or two
    // before the frame (waitMs); through the last of them, a sleep to the frame's time.
    enum class PaceStep { Tick, Wait, Finish };
    static PaceStep paceStep(int64_t now, int64_t next);
    // The whole milliseconds, as the loop counts them (65 ticks), from now to next, less one; 0 when none.
    static int waitMs(int64_t now, int64_t next);

    static constexpr int kTimingRingCount = 11;
    static constexpr int kTimingRingSamples = 60;

    // The run's parts, for tests: null outside it.
    plat::Window* getWindow() const { return m_window.get(); }
    DDrawDisplay* getDisplay() const { return m_display.get(); }
    engine::Application* getApplication() const { return m_application.get(); }

    // ----- engine::Engine.

    void wakeForFrame() override;

    std::string getDataFolder() override;
    std::string getProductName() override;
    std::string getProductVersion() override;
    std::string getSpecialBuild() override;
    std::string getVersionString() override;
    void addDataMigration(const char* folderName) override;

    bool createDisplay(bool fullScreen) override;
    void destroyDisplay() override;
    void setFullScreen(bool fullScreen) override;
    bool isFullScreen() override;
    bool getFullScreenSetting() override;
    bool isWindowedModeUnavailable() override;
    void setDetailLevel(int level) override;
    int getDetailLevel() override;
    int getScreenWidth() override;
    int getScreenHeight() override;
    engine::WindowHandle getWindowHandle() override;
    engine::InstanceHandle getInstanceHandle() override;
    const engine::CmdLineParser* getCommandLine() override;

    bool loadSound(const std::string& soundName, const std::string& resourceName) override;
    bool loadStreamingSound(const std::string& soundName, const std::string& resourceName) override;
    simplesound::SoundHandle* createSoundHandle(const std::string& soundName, int a, int b) override;

    engine::Surface* createImageSurface(const std::string& name) override;
    engine::Surface* createFileImageSurface(const std::string& path) override;
    engine::Surface* createSurface(int width, int height) override;
    engine::DrawContext* createDrawContext(engine::Surface* target) override;

    // Relative paths are data paths: "\" or "/" separated, found under the content root without regard to
    // letter case, never outside it. Absolute paths name the program's own files (the data folder's).
    bool nativeFileExists(const std::string& path) override;
    // Null, with a log line, when the file cannot be opened or the path is refused.
    engine::InputStream* nativeOpenFile(const std::string& path) override;
    // A new, unconnected connection for an http or https address.
    engine::UrlConnection* openUrl(const std::string& url) override;
    // The program has no string resources: empty.
    std::string loadResourceString(unsigned id) override;
    // The resource's text with its inserts filled from the further arguments as formatMessage fills them;
    // empty when there is no such text.
    std::string formatResourceString(unsigned id, ...) override;
    // The message inserts of plat::formatMessage filled from the arguments, in a scratch buffer's room. A
    // format that cannot be filled is logged with the reason and comes back unchanged.
    std::string formatMessage(const std::string& format, va_list* arguments) override;
    // Read from the environment's locale (plat::readLocaleFacts) at each call: the text utilities keep the first.
    engine::LocaleFormat getLocaleFormat() override;

    engine::PersistKey* openChildPersistKey(engine::PersistKey* parent, const std::string& path) override;
    engine::PersistKey* openAppSubPersistKey(const char* subPath) override;
    engine::PersistKey* openAppPersistKey() override;
    // A new dxdriver::ThreadImpl, not started.
    engine::Thread* createThread(engine::Runnable* runnable) override;

    // Each writes one log line while logging is on. A warning or an error (a line whose format's first word
    // is "warning" or "error", in any case) goes to standard error as well, whether logging is on or not.
    void debugPrintf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void logPrintf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void vlogPrintf(const char* format, va_list args) override __attribute__((format(printf, 2, 0)));
    void tracePrintf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void messageBox(const char* caption, const char* format, ...) override __attribute__((format(printf, 3, 4)));
    // The system's text for an errno value.
    std::string getErrorText(int code) override;
    void saveScreenshot(const std::string& prefix) override;

    void setOwnCursor(bool own) override;
    void pushCursor(unsigned resourceId) override;
    void pushImageCursor(engine::Surface* image, const float* colour) override;
    void popCursor() override;

    void setLogging(bool logging) override;
    // The year's last two digits, month, day, hour, minute, second, milliseconds and a counter, in decimal.
    uint64_t newUniqueId() override;
    // Gives the calling thread its own stack for the crash handler; faults on it are then reported. A
    // report cannot show a message box, so withMessageBox changes nothing.
    void installExceptionTranslator(bool withMessageBox) override;
    bool isMainThread() override;
    void setTargetFps(int fps) override;

    int64_t getTicks() override;
    int64_t getTicksPerSecond() override;
    float getAverageFps() override;
    int64_t getReservedTicks() override;
    engine::TimingRing* getTimingRing(int index) override;
    void quit(int exitCode) override;

    engine::Mouse* getMouse() override;
    const engine::Vector2<int>& getMousePosition() override;

private:
    // One entry of the cursor stack: an image cursor, or a cursor resource the program does not have, for
    // which the arrow stands in.
    struct CursorEntry {
        const plat::Cursor* cursor = nullptr;
        bool fromResource = false;
        unsigned resourceId = 0;
    };
    struct ImageCursor {
        engine::Ref<engine::Surface> image;
        std::unique_ptr<plat::Cursor> cursor;
    };

    void createApplication(ApplicationFactory factory);
    bool openWindow();
    // The program's icon from the content root, when it has one.
    void setWindowIcon();
    void shutdown();
    // The window and everything made for it, in the order that leaves nothing pointing at it.
    void releaseWindow();

    // Every ring with its samples, all 0, at full scale 1.
    static std::array<engine::TimingRing, kTimingRingCount> makeTimingRings();
    void prepareMainLoop();
    void setupPacing();
    int runMainLoop();
    int64_t frameTick();
    void pushFrameTimes(int64_t start, int64_t t1, int64_t t2, int64_t t3, int64_t flipTime);
    // Events put aside by flushInput come first.
    bool nextEvent(plat::WindowEvent& event);
    bool waitNextEvent(plat::WindowEvent& event, int timeoutMs);
    // The next frame's time after a frame tick that returned next for a frame due at due (asked: run at once
    // by wakeForFrame): next less the time the frame started late, when that was less than an interval.
    int64_t keepPace(int64_t next, int64_t due, bool asked) const;
    // A Quit ends running with its exit code; every other event goes to windowProc.
    void handleLoopEvent(const plat::WindowEvent& event, bool& running, int& exitCode);
    // The window that wakeForFrame wakes, set and cleared under its lock, as other threads may wake it.
    void setWakeTarget(plat::Window* window);

    // The window's events become the engine's signals.
    void windowProc(const plat::WindowEvent& event);
    void onKey(const plat::WindowEvent& event);
    void onButton(const plat::WindowEvent& event);
    void onPointer(const plat::WindowEvent& event);
    void onWindowState(const plat::WindowEvent& event);
    // What the window needs after it was exposed, activated or lost its display.
    void repaint();
    // Clamps point to the logical screen in place and remembers it.
    void setMousePosition(engine::Vector2<int>& point);
    bool applyCursor();
    void reloadCursors();
    const plat::Cursor* resourceCursor(unsigned resourceId);
    // Drops the key and mouse events waiting, keeping the others for the loop.
    void flushInput();
    void onQuitRequested();
    // Tells the player, once, what opening the key store found (RegistryKey::takeStoreNotice).
    void tellStoreNotice();
    // Tells the player, once while saves keep failing, that progress cannot be saved (a full disk, say), after
    // anything tellStoreNotice has to tell.
    void tellSaveFailure();
    // Remembers a fatal report (one that shows its box), from any thread.
    void onErrorReported(const char* file, unsigned int line, engine::ERROR_ACTION action, const std::string& text);
    // On the main thread: shows the boxes other threads asked for, then, after a fatal report, throws its
    // text as the exception that ends the run, even when the report's own exception was caught.
    void endOnFatalReport();

    // A path of nativeFileExists and nativeOpenFile as the file system knows it, or the reason it is refused.
    plat::PathResult resolveFilePath(const std::string& path) const;
    void applyPartnerFolder(const char* key, std::string& folder);

    std::thread::id m_mainThread;
    std::string m_contentRoot;
    engine::CmdLineParser m_commandLine;
    engine::Params m_properties;
    engine::AppDescriptor m_descriptor;

    // Log: the switch, the lock that keeps lines whole across threads, and the file.
    std::atomic<bool> m_logging{true};
    std::mutex m_logMutex;
    LogFile m_logFile;

    std::unique_ptr<Timer> m_timer;
    UtcSource m_utc;
    UniqueIds m_uniqueIds;

    // Decided by the first getDataFolder; empty when no data folder could be made.
    bool m_dataFolderDecided = false;
    std::string m_dataFolder;
    // (source, target) pairs in registration order.
    std::vector<std::pair<std::string, std::string>> m_migrations;

    int m_detailLevel = 0;
    engine::Vector2<int> m_mousePosition;

    // The run. Declared so that they go in this order's reverse: the application, the cursors, the mouse
    // and the display before the window they use, and the window before the lock it watches.
    Platform m_platform;
    // From construction until the run begins: quit does nothing and no full screen is asked for.
    bool m_notStarted = true;
    bool m_minimized = false;
    plat::InstanceLock m_instanceLock;
    std::unique_ptr<plat::Window> m_window;
    engine::Ref<DDrawDisplay> m_display;
    engine::Ref<MessageMouse> m_mouse;
    std::deque<plat::WindowEvent> m_putAside;
    // A quit asked for before the window exists, posted once it does.
    bool m_quitPending = false;
    // Reports for the main thread: boxes asked for on other threads, and the first fatal report.
    std::mutex m_reportMutex;
    std::vector<std::pair<std::string, std::string>> m_pendingBoxes;
    std::string m_fatalReport;
    bool m_fatalReported = false;
    std::atomic<bool> m_reportsWaiting{false};
    int m_pendingExitCode = 0;

    // wakeForFrame's request, and the window it wakes.
    std::atomic<bool> m_frameWanted{false};
    std::mutex m_wakeMutex;
    plat::Window* m_wakeTarget = nullptr;

    // Main loop and frame tick, in engine ticks.
    uint64_t m_frameNumber = 0;
    int64_t m_lastFrameStart = 0;
    int64_t m_pacingStart = 0;
    int64_t m_frameInterval = 0;
    std::array<engine::TimingRing, kTimingRingCount> m_timingRings = makeTimingRings();

    // Input: held buttons (1 left, 2 right) and whether the pointer is over the window.
    unsigned m_heldButtons = 0;
    bool m_pointerInside = false;

    // Cursors: the engine shows the top of its stack while the own-cursor flag is set.
    bool m_ownCursor = true;
    std::map<unsigned, const plat::Cursor*> m_resourceCursors;
    std::deque<CursorEntry> m_cursorStack;
    std::map<engine::Surface*, ImageCursor> m_imageCursors;

    engine::Ref<engine::Application> m_application;
};

} // namespace dxdriver
