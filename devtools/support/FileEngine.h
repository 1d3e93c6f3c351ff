// A minimal engine for developer tools: files come from the file system (paths from data are
// resolved under the current directory without regard to letter case), threads are the platform
// layer's, the log goes to standard error when asked for, and every display, sound and registry
// service is absent.
#pragma once

#include "engine/CmdLineParser.h"
#include "engine/Engine.h"

#include <string>
#include <thread>
#include <vector>

namespace devtools {

// The options of every tool that reads content: --root DIR, --archive FILE (any number) and --log.
struct ContentOptions {
    std::string root;
    std::vector<std::string> archives;
    bool log = false;

    // Takes argv[i], with its value when it has one, when it is one of these options.
    bool take(int argc, char** argv, int& i);
};

class FileEngine : public engine::Engine {
public:
    // Publishes itself as engine::gEngine for its lifetime.
    FileEngine();
    ~FileEngine() override;

    // Whether log lines are written to standard error (off by default).
    bool logToStandardError = false;

    // Where a tool reads its content: moves into the root when one is given, then mounts the
    // archives, or the loose files when there are none; logs to standard error when asked. False
    // after a line on standard error that names the tool and what failed.
    bool openContent(const char* tool, const ContentOptions& options);

    std::string getDataFolder() override { return ""; }
    std::string getProductName() override { return "Quillamoor"; }
    std::string getProductVersion() override { return ""; }
    std::string getSpecialBuild() override { return ""; }
    std::string getVersionString() override { return ""; }
    void addDataMigration(const char*) override {}

    bool createDisplay(bool) override { return false; }
    void destroyDisplay() override {}
    void setFullScreen(bool) override {}
    bool isFullScreen() override { return false; }
    bool getFullScreenSetting() override { return false; }
    bool isWindowedModeUnavailable() override { return true; }
    void setDetailLevel(int) override {}
    int getDetailLevel() override { return 0; }
    int getScreenWidth() override { return 0; }
    int getScreenHeight() override { return 0; }
    engine::WindowHandle getWindowHandle() override { return nullptr; }
    engine::InstanceHandle getInstanceHandle() override { return nullptr; }
    const engine::CmdLineParser* getCommandLine() override { return &m_commandLine; }

    bool loadSound(const std::string&, const std::string&) override { return false; }
    bool loadStreamingSound(const std::string&, const std::string&) override { return false; }
    simplesound::SoundHandle* createSoundHandle(const std::string&, int, int) override { return nullptr; }

    engine::Surface* createImageSurface(const std::string&) override { return nullptr; }
    engine::Surface* createFileImageSurface(const std::string&) override { return nullptr; }
    engine::Surface* createSurface(int, int) override { return nullptr; }
    engine::DrawContext* createDrawContext(engine::Surface*) override { return nullptr; }

    bool nativeFileExists(const std::string& path) override;
    engine::InputStream* nativeOpenFile(const std::string& path) override;
    engine::UrlConnection* openUrl(const std::string&) override { return nullptr; }
    std::string loadResourceString(unsigned) override { return ""; }
    std::string formatResourceString(unsigned, ...) override { return ""; }
    std::string formatMessage(const std::string& format, va_list*) override { return format; }

    engine::PersistKey* openChildPersistKey(engine::PersistKey*, const std::string&) override { return nullptr; }
    engine::PersistKey* openAppSubPersistKey(const char*) override { return nullptr; }
    engine::PersistKey* openAppPersistKey() override { return nullptr; }
    engine::Thread* createThread(engine::Runnable* runnable) override;

    void debugPrintf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void logPrintf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void vlogPrintf(const char* format, va_list args) override __attribute__((format(printf, 2, 0)));
    void tracePrintf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    // The tool prints the error itself; a box would only repeat it.
    [[gnu::format(printf, 3, 4)]] void messageBox(const char*, const char*, ...) override {}
    std::string getErrorText(int) override { return ""; }
    void saveScreenshot(const std::string&) override {}

    void setOwnCursor(bool) override {}
    void pushCursor(unsigned) override {}
    void pushImageCursor(engine::Surface*, const float*) override {}
    void popCursor() override {}

    void setLogging(bool logging) override { logToStandardError = logging; }
    uint64_t newUniqueId() override { return ++m_lastId; }
    void installExceptionTranslator(bool) override {}
    bool isMainThread() override { return std::this_thread::get_id() == m_mainThread; }
    void setTargetFps(int) override {}

    int64_t getTicks() override { return 0; }
    int64_t getTicksPerSecond() override { return 65535; }
    float getAverageFps() override { return 0.0f; }
    int64_t getReservedTicks() override { return 0; }
    engine::TimingRing* getTimingRing(int) override { return nullptr; }
    void quit(int) override {}

    engine::Mouse* getMouse() override { return nullptr; }
    const engine::Vector2<int>& getMousePosition() override { return m_mouse; }

private:
    // The file a native path names: taken as it is when absolute, else resolved under the current
    // directory as data paths are. Empty when it cannot be named.
    static std::string resolve(const std::string& path);

    engine::Engine* m_previous;
    engine::CmdLineParser m_commandLine;
    std::thread::id m_mainThread = std::this_thread::get_id();
    engine::Vector2<int> m_mouse;
    uint64_t m_lastId = 0;
};

} // namespace devtools
