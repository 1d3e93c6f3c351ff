// The run: the command line's switches, the single-instance lock, the application, the window, and the
// shutdown after the main loop.
#include "dxdriver/EngineImpl.h"
#include "dxdriver/LockedArea.h"
#include "dxdriver/PngDecoder.h"
#include "engine/ErrorReport.h"
#include "engine/Exception.h"
#include "engine/InputStream.h"
#include "engine/Ref.h"
#include "plat/SdlWindow.h"
#include "simplesound/SimpleSound.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace dxdriver {

void logUnhandledException(const char* text, const char* kind) {
    // Standard error as well: a start-up that fails before the log has its folder leaves no file. A fatal
    // report that ends the program has said its text there already, with its box.
    if (!engine::wasReportShown(text)) {
        std::fprintf(stderr, "UNHANDLED %s EXCEPTION\n%s\n", kind, text);
        std::fflush(stderr);
    }
    engine::Engine* engine = engine::gEngine;
    if (engine == nullptr) {
        return;
    }
    engine->setLogging(true);
    engine->logPrintf("------------------------\n");
    engine->logPrintf("UNHANDLED %s EXCEPTION\n", kind);
    engine->logPrintf("------------------------\n");
    engine->logPrintf("%s", text);
    engine->logPrintf("\n------------------------\n");
}

namespace {

// The screen-saver switches: a screen saver's own start, its preview and its settings dialog. Linux desktops start
// no programs of that kind, so each of them starts nothing here. "s" and "c" leave the single-instance lock alone;
// "p" and "l" take it like a plain start, so a running game still comes forward.
constexpr const char* kScreenSaverSwitches[] = {"s", "p", "l", "c"};
constexpr const char* kLocklessSwitches[] = {"s", "c"};
// Every switch the program reads; log and tornquil switch the log on.
constexpr const char* kKnownSwitches[] = {"s", "p", "l", "c", "log", "tornquil"};

template <std::size_t N>
const char* firstSwitch(const engine::CmdLineParser& commandLine, const char* const (&names)[N]) {
    for (const char* name : names) {
        if (commandLine.findOption(name) != nullptr) {
            return name;
        }
    }
    return nullptr;
}

bool isKnownSwitch(const std::string& name) {
    for (const char* known : kKnownSwitches) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

} // namespace

int EngineImpl::run(const std::string& commandLine, ApplicationFactory factory) {
    m_notStarted = false;
    parseCommandLine(commandLine);
    const std::string name = getProductName();
    // Nothing runs for a screen-saver switch, so nothing can touch the player's data beside a running copy.
    const char* const saver = firstSwitch(m_commandLine, kScreenSaverSwitches);
    const auto startsNothing = [&name, saver] {
        std::printf("%s: the screen-saver switch \"%s\" starts nothing on Linux.\n", name.c_str(), saver);
        std::fflush(stdout);
        return 0;
    };
    if (firstSwitch(m_commandLine, kLocklessSwitches) != nullptr) {
        return startsNothing();
    }
    for (const auto& [option, value] : m_commandLine.options()) {
        if (!isKnownSwitch(option)) {
            std::fprintf(stderr, "%s: the argument \"%s\" is not known and is ignored.\n", name.c_str(), option.c_str());
        }
    }
    std::fflush(stderr);

    plat::InstanceResult instance = plat::acquireInstance(name);
    if (instance.state == plat::InstanceState::HeldElsewhere) {
        std::string error;
        // This run never gets a log of its own (the file is the running instance's), so standard error
        // is the only place that can say why nothing came forward.
        if (!plat::sendNotify(name, &error)) {
            std::fprintf(stderr, "The running instance cannot be reached: %s\n", error.c_str());
        }
        return 0;
    }
    // The lock is only held for this check; it goes with the local result.
    if (saver != nullptr) {
        return startsNothing();
    }
    // Without the lock the game still runs; it only cannot tell a second start from the first.
    if (instance.state == plat::InstanceState::Failed) {
        logPrintf("No single-instance lock: %s\n", instance.error.c_str());
    } else {
        // Held, but a second start may not be able to bring this one forward: worth a line.
        if (!instance.error.empty()) {
            logPrintf("Single-instance lock: %s\n", instance.error.c_str());
        }
        m_instanceLock = std::move(instance.lock);
    }

    startTimer(m_platform.createClock ? m_platform.createClock() : nullptr);
    createApplication(factory);
    readPartnerProperties();
    m_application->createOptions(m_descriptor);
    // Without a data folder the program runs on without a log file, rather than leave one in the content root.
    if (const std::string dataFolder = getDataFolder(); !dataFolder.empty()) {
        setLogPath(dataFolder);
    }
    m_application->registerMigrations(this);
    migrateDataFiles();

    if (!openWindow()) {
        m_application = nullptr;
        return 1;
    }
    m_application->init(this);
    endOnFatalReport();
    prepareMainLoop();
    const int exitCode = runMainLoop();
    shutdown();
    releaseWindow();
    return exitCode;
}

void EngineImpl::onErrorReported(const char*, unsigned int, engine::ERROR_ACTION action, const std::string& text) {
    // A report that shows its box is fatal: the program ends even when its exception is caught on the way.
    if ((action & engine::kErrorShowBox) == 0) {
        return;
    }
    const std::lock_guard lock(m_reportMutex);
    if (!m_fatalReported) {
        m_fatalReport = text;
        m_fatalReported = true;
        m_reportsWaiting = true;
    }
}

void EngineImpl::endOnFatalReport() {
    if (!m_reportsWaiting) {
        return;
    }
    std::vector<std::pair<std::string, std::string>> boxes;
    bool fatal = false;
    std::string text;
    {
        const std::lock_guard lock(m_reportMutex);
        boxes.swap(m_pendingBoxes);
        fatal = m_fatalReported;
        text = m_fatalReport;
        m_reportsWaiting = fatal;
    }
    for (const auto& [caption, boxText] : boxes) {
        messageBox(caption.c_str(), "%s", boxText.c_str());
    }
    // Left as the exception that escapes the run, as a report nobody caught leaves: logged and exit code -1.
    if (fatal) {
        throw engine::Exception(text);
    }
}

void EngineImpl::createApplication(ApplicationFactory factory) {
    m_application = factory ? factory(&m_descriptor) : nullptr;
    if (!m_application) {
        throw engine::Exception("No application.");
    }
    m_application->describe(m_descriptor);
    if (m_descriptor.title.empty()) {
        throw engine::Exception("Invalid configuration.");
    }
}

bool EngineImpl::openWindow() {
    std::string error;
    if (m_platform.createWindow) {
        m_window =
            m_platform.createWindow(m_descriptor.title, m_descriptor.screenWidth, m_descriptor.screenHeight, error);
    } else {
        m_window =
            plat::SdlWindow::create(m_descriptor.title, m_descriptor.screenWidth, m_descriptor.screenHeight, error);
    }
    if (!m_window) {
        logPrintf("The game window cannot be opened: %s\n", error.c_str());
        messageBox(m_descriptor.title.c_str(), "The game window cannot be opened: %s", error.c_str());
        return false;
    }
    m_window->watchNotify(m_instanceLock.isHeld() ? &m_instanceLock : nullptr);
    setWakeTarget(m_window.get());
    setWindowIcon();
    if (m_quitPending) {
        m_quitPending = false;
        m_window->postQuit(m_pendingExitCode);
    }
    return true;
}

void EngineImpl::setWindowIcon() {
    // The picture the content build renders; read like any resource, so a packed archive serves it too.
    static const char* const kIconName = "res/icon.png";
    engine::Ref<engine::InputStream> stream(resourceExists(kIconName) ? openResource(kIconName)
                                            : fileExists(kIconName)   ? openFile(kIconName)
                                                                      : nullptr);
    if (!stream) {
        return;
    }
    try {
        PngDecoder decoder;
        decoder.open(stream.get());
        std::vector<uint32_t> pixels(static_cast<size_t>(decoder.getWidth()) *
                                     static_cast<size_t>(decoder.getHeight()));
        LockedArea area;
        area.width = decoder.getWidth();
        area.height = decoder.getHeight();
        area.pitch = area.width;
        area.bits = pixels.data();
        // Straight alpha, as the window system wants it: the pixels are not premultiplied here.
        decoder.readImage(area);
        if (!m_window->setIcon(pixels.data(), area.width, area.height)) {
            logPrintf("The window icon %s was not taken.\n", kIconName);
        }
    } catch (const engine::Exception& e) {
        logPrintf("The window icon cannot be read: %s\n", e.what());
    }
}

void EngineImpl::shutdown() {
    m_application->shutdown();
    stopTimer();
    destroyDisplay();
    m_application = nullptr;
    surfaceCache.purgeUnused();
    if (simplesound::SimpleSound* sound = getSound()) {
        sound->purgeIdleSounds();
    }
}

void EngineImpl::releaseWindow() {
    m_cursorStack.clear();
    m_imageCursors.clear();
    m_resourceCursors.clear();
    m_mouse = nullptr;
    if (m_display) {
        m_display->takeDown();
        m_display = nullptr;
    }
    m_putAside.clear();
    setWakeTarget(nullptr);
    m_window.reset();
}

} // namespace dxdriver
