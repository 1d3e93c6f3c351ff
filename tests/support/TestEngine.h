// An engine for tests: files and images in memory, the log captured in a string, and every
// platform operation answered without a window, a sound card or a registry.
#pragma once

#include "engine/CmdLineParser.h"
#include "engine/Engine.h"
#include "tests/support/MemoryPersistKey.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class TestEngine : public engine::Engine {
public:
    // Publishes itself as engine::gEngine for its lifetime.
    TestEngine();
    ~TestEngine() override;

    // A file of the in-memory file system; names are found without regard to letter case, as
    // the native file layer finds them.
    void addFile(const std::string& path, std::string bytes);
    void removeFile(const std::string& path);
    // An image that createImageSurface and createFileImageSurface can "decode" to this size.
    void addImage(const std::string& name, int width, int height);

    std::string log;
    std::vector<std::string> boxes;
    // The desktop's number and time format this engine answers; the text utilities ask for it once, at the first
    // number or time they format.
    engine::LocaleFormat localeFormat;
    int imageLoads = 0;
    int fileOpens = 0;

    std::string getDataFolder() override { return ""; }
    std::string getProductName() override { return "Quillamoor"; }
    std::string getProductVersion() override { return "1.0"; }
    std::string getSpecialBuild() override { return ""; }
    std::string getVersionString() override { return "1.0 "; }
    void addDataMigration(const char*) override {}
    engine::LocaleFormat getLocaleFormat() override { return localeFormat; }

    bool createDisplay(bool) override { return false; }
    void destroyDisplay() override {}
    void setFullScreen(bool) override {}
    bool isFullScreen() override { return false; }
    bool getFullScreenSetting() override { return false; }
    bool isWindowedModeUnavailable() override { return false; }
    void setDetailLevel(int level) override { m_detailLevel = level; }
    int getDetailLevel() override { return m_detailLevel; }
    int getScreenWidth() override { return 800; }
    int getScreenHeight() override { return 600; }
    engine::WindowHandle getWindowHandle() override { return nullptr; }
    engine::InstanceHandle getInstanceHandle() override { return nullptr; }
    const engine::CmdLineParser* getCommandLine() override { return &m_commandLine; }

    bool loadSound(const std::string&, const std::string&) override { return false; }
    bool loadStreamingSound(const std::string&, const std::string&) override { return false; }
    simplesound::SoundHandle* createSoundHandle(const std::string&, int, int) override { return nullptr; }

    engine::Surface* createImageSurface(const std::string& name) override;
    engine::Surface* createFileImageSurface(const std::string& path) override { return createImageSurface(path); }
    engine::Surface* createSurface(int width, int height) override;
    engine::DrawContext* createDrawContext(engine::Surface*) override { return nullptr; }

    bool nativeFileExists(const std::string& path) override;
    engine::InputStream* nativeOpenFile(const std::string& path) override;
    engine::UrlConnection* openUrl(const std::string&) override { return nullptr; }
    std::string loadResourceString(unsigned) override { return ""; }
    std::string formatResourceString(unsigned, ...) override { return ""; }
    std::string formatMessage(const std::string& format, va_list*) override { return format; }

    // Persisted keys live in keyStore; the application key is "Software\Quillamoor" there.
    engine::PersistKey* openChildPersistKey(engine::PersistKey* parent, const std::string& path) override;
    engine::PersistKey* openAppSubPersistKey(const char*) override { return nullptr; }
    engine::PersistKey* openAppPersistKey() override;
    // A std::thread for each engine thread (tests/support/TestThread.h).
    engine::Thread* createThread(engine::Runnable* runnable) override;
    std::shared_ptr<MemoryKeyNode> keyStore = std::make_shared<MemoryKeyNode>();

    void debugPrintf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void logPrintf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void vlogPrintf(const char* format, va_list args) override __attribute__((format(printf, 2, 0)));
    void tracePrintf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void messageBox(const char* caption, const char* format, ...) override __attribute__((format(printf, 3, 4)));
    std::string getErrorText(int) override { return ""; }
    void saveScreenshot(const std::string&) override {}

    void setOwnCursor(bool) override {}
    void pushCursor(unsigned) override {}
    void pushImageCursor(engine::Surface*, const float*) override {}
    void popCursor() override {}

    void setLogging(bool) override {}
    uint64_t newUniqueId() override { return ++m_lastId; }
    void installExceptionTranslator(bool) override {}
    bool isMainThread() override { return std::this_thread::get_id() == m_mainThread; }
    void setTargetFps(int) override {}

    int64_t getTicks() override { return m_ticks; }
    int64_t getTicksPerSecond() override { return 65535; }
    float getAverageFps() override { return 0.0f; }
    int64_t getReservedTicks() override { return 0; }
    engine::TimingRing* getTimingRing(int) override { return nullptr; }
    void quit(int exitCode) override { quitCode = exitCode; }

    engine::Mouse* getMouse() override { return nullptr; }
    const engine::Vector2<int>& getMousePosition() override { return m_mouse; }

    // The fake clock, advanced by tests.
    void advanceTicks(int64_t ticks) { m_ticks += ticks; }
    int quitCode = -1;

private:
    // The stored name matching path without regard to case, or the empty text.
    std::string findFile(const std::string& path) const;

    // Loading threads read files and write the log while the test's thread runs.
    std::mutex m_lock;

    engine::Engine* m_previous;
    std::map<std::string, std::string> m_files;
    std::map<std::string, std::pair<int, int>> m_images;
    engine::CmdLineParser m_commandLine;
    std::thread::id m_mainThread = std::this_thread::get_id();
    engine::Vector2<int> m_mouse;
    int m_detailLevel = 0;
    int64_t m_ticks = 0;
    uint64_t m_lastId = 0;
};

} // namespace testsupport
