// dxdriver::EngineImpl: the engine on the platform layer, one per process. Its operations live in one source
// file per concern: EngineImpl.cpp (construction, command line, simple answers), EngineImplLog.cpp,
// EngineImplTiming.cpp, EngineImplData.cpp (data folder, migrations, version, ids), EngineImplPartner.cpp,
// EngineImplFiles.cpp (files, URLs, threads), EngineImplSurfaces.cpp, and the stand-ins that the window, sound
// and persisted-key work replace: EngineImplDisplay.cpp, EngineImplSound.cpp, EngineImplKeys.cpp.
#pragma once

#include "dxdriver/LogFile.h"
#include "dxdriver/Timer.h"
#include "dxdriver/UniqueIds.h"
#include "dxdriver/UtcTime.h"
#include "engine/AppDescriptor.h"
#include "engine/CmdLineParser.h"
#include "engine/Engine.h"
#include "engine/Params.h"
#include "engine/sigslot.h"
#include "plat/FileSystem.h"
#include "plat/TickClock.h"

#include <atomic>
#include <cstdarg>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace dxdriver {

class EngineImpl : public engine::Engine, public sigslot::HasSlots {
public:
    // The calling thread becomes the main thread. Logging is on until the command line says otherwise.
    EngineImpl();
    ~EngineImpl() override;

    // ----- Start-up services for the process entry, in the order it uses them.

    // Parses the command line (plat::joinCommandLine's form) and switches logging on for the option "log" or
    // "tornquil", off otherwise.
    void parseCommandLine(const std::string& commandLine);
    // The folder holding config/, res/ and properties/: relative file paths, partner.xml and migration
    // sources are found under it. Empty (the default) means the current directory.
    void setContentRoot(const std::string& root);
    const std::string& getContentRoot() const { return m_contentRoot; }
    // Starts the engine clock (the system's monotonic clock unless one is given); getTicks is 0 before and
    // after stopTimer.
    void startTimer(std::unique_ptr<plat::TickClock> clock = nullptr);
    void stopTimer();
    // The running timer, or null; the main loop paces and sleeps with it.
    Timer* getTimer() const { return m_timer.get(); }
    // The descriptor the application fills, which the partner properties and the options then change.
    engine::AppDescriptor& getDescriptor() { return m_descriptor; }
    // The partner properties as read.
    const engine::Params& getProperties() const { return m_properties; }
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
    // Formats one printf-style line, cut at 2047 characters, puts "\r" before each "\n" and writes it to the
    // log file, whatever the logging switch.
    void writeLog(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    // ----- engine::Engine.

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
    std::string formatResourceString(unsigned id, ...) override;
    // Message inserts are a Windows facility the program does not use: text without any comes back as it
    // is; text with some is logged as not formatted and comes back unchanged.
    std::string formatMessage(const std::string& format, va_list* arguments) override;

    engine::PersistKey* openChildPersistKey(engine::PersistKey* parent, const std::string& path) override;
    engine::PersistKey* openAppSubPersistKey(const char* subPath) override;
    engine::PersistKey* openAppPersistKey() override;
    // A new dxdriver::ThreadImpl, not started.
    engine::Thread* createThread(engine::Runnable* runnable) override;

    // Each writes one log line while logging is on.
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
    void readVersionInfo();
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

    std::string m_productName;
    std::string m_productVersion;
    std::string m_specialBuild;
    std::string m_versionString;

    int m_detailLevel = 0;
    engine::Vector2<int> m_mousePosition;
};

} // namespace dxdriver
