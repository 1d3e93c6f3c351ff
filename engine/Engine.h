// engine::Engine: the service interface of the one engine object. Everything else reaches the
// platform through it; it also carries the signals through which frames and input arrive.
#pragma once

#include "engine/Application.h"
#include "engine/LocaleFormat.h"
#include "engine/NamedCache.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace simplesound {
class SimpleSound;
class SoundHandle;
} // namespace simplesound

namespace engine {

class CmdLineParser;
class Component;
class DocHandler;
class DrawContext;
class Font;
class InputStream;
class Mouse;
class PersistKey;
class Reader;
class ResourceManager;
class Runnable;
class Surface;
class Thread;
class TimingRing;
class UrlConnection;
struct UpdateContext;

class Engine {
public:
    Engine();
    virtual ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    sigslot::signal0 shutdownSignal;
    sigslot::signal1<UpdateContext*> updateSignal;
    sigslot::signal1<DrawContext*> drawSignal;
    sigslot::signal1<bool> activateSignal;
    sigslot::signal1<int> keyDownSignal;
    sigslot::signal2<int, int> keyRepeatSignal;
    sigslot::signal1<int> keyUpSignal;
    sigslot::signal1<char> charSignal;
    sigslot::signal1<Component*> buttonOverSignal;
    sigslot::signal1<Component*> buttonOutSignal;
    sigslot::signal1<const Vector2<int>&> leftDownSignal;
    sigslot::signal1<const Vector2<int>&> leftUpSignal;
    sigslot::signal1<const Vector2<int>&> rightDownSignal;
    sigslot::signal1<const Vector2<int>&> rightUpSignal;
    sigslot::signal1<const Vector2<int>&> mouseMoveSignal;
    sigslot::signal2<const Vector2<int>&, int> wheelSignal;
    sigslot::signal0 displayChangedSignal;
    sigslot::signal0 quitRequestSignal;
    sigslot::signal0 minimizeSignal;
    sigslot::signal0 maximizeSignal;
    sigslot::signal0 restoreSignal;

    // Named images and fonts shared while anyone references them.
    SurfaceCache surfaceCache;
    FontCache fontCache;

    // Folders, product and version.
    virtual std::string getDataFolder() = 0;
    virtual std::string getProductName() = 0;
    virtual std::string getProductVersion() = 0;
    virtual std::string getSpecialBuild() = 0;
    virtual std::string getVersionString() = 0;
    virtual void addDataMigration(const char* folderName) = 0;

    // Display and window.
    virtual bool createDisplay(bool fullScreen) = 0;
    virtual void destroyDisplay() = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    virtual bool isFullScreen() = 0;
    virtual bool getFullScreenSetting() = 0;
    virtual bool isWindowedModeUnavailable() = 0;
    virtual void setDetailLevel(int level) = 0;
    virtual int getDetailLevel() = 0;
    virtual int getScreenWidth() = 0;
    virtual int getScreenHeight() = 0;
    virtual WindowHandle getWindowHandle() = 0;
    virtual InstanceHandle getInstanceHandle() = 0;
    virtual const CmdLineParser* getCommandLine() = 0;

    // Resources (mounted archives, or loose files) and files of the file system.
    virtual bool addArchive(const std::string& path);
    virtual bool resourceExists(const std::string& name);
    virtual bool fileExists(const std::string& path);
    virtual void setLooseFiles(bool looseFiles);
    virtual InputStream* openResource(const std::string& name);
    virtual Reader* openResourceReader(const std::string& name);
    virtual InputStream* openFile(const std::string& path);
    virtual Reader* openFileReader(const std::string& path);
    virtual void disableArchiveCheck();
    virtual void enableArchiveCheck();

    // XML: false when the file cannot be opened; errors leave as engine::Exception with an
    // "XML File:" line naming the file.
    virtual bool parseXmlResource(const std::string& name, DocHandler* handler);
    virtual bool parseXmlFile(const std::string& path, DocHandler* handler);

    // Images, fonts and sounds. Images and fonts are cached by name; the caller takes its own
    // reference through the returned Ref. A font that cannot be loaded (missing, refused by the
    // resource rules, unreadable) is null, with one data warning per name that says why.
    virtual Ref<Surface> getImage(const std::string& name);
    virtual Ref<Surface> getFileImage(const std::string& path);
    virtual Ref<Font> getFont(const std::string& name);
    virtual Ref<Font> getFileFont(const std::string& path);
    // Sounds come with the sound system, which implements these.
    virtual bool loadSound(const std::string& soundName, const std::string& resourceName) = 0;
    virtual bool loadStreamingSound(const std::string& soundName, const std::string& resourceName) = 0;
    virtual simplesound::SoundHandle* createSoundHandle(const std::string& soundName, int a, int b) = 0;

    // Surfaces and draw contexts. A surface whose image cannot be read is empty, never null.
    virtual Surface* createImageSurface(const std::string& name) = 0;
    virtual Surface* createFileImageSurface(const std::string& path) = 0;
    virtual bool registerSurface(Surface* surface, const std::string& name);
    virtual Ref<Surface> findSurface(const std::string& name);
    virtual void dumpSurfaceCache();
    virtual void setDebugDraw(bool debugDraw);
    virtual bool isDebugDraw();
    virtual Surface* createSurface(int width, int height) = 0;
    virtual DrawContext* createDrawContext(Surface* target) = 0;

    // Native files, URLs and strings.
    virtual bool nativeFileExists(const std::string& path) = 0;
    virtual InputStream* nativeOpenFile(const std::string& path) = 0;
    virtual UrlConnection* openUrl(const std::string& url) = 0;
    virtual std::string loadResourceString(unsigned id) = 0;
    virtual std::string formatResourceString(unsigned id, ...) = 0;
    virtual std::string formatMessage(const std::string& format, va_list* arguments) = 0;
    // The desktop's number and time format; the C locale's where there is no desktop to ask.
    virtual LocaleFormat getLocaleFormat();
    // getLocaleFormat's answer at the first call, kept for the engine's life: the locale does not change while the
    // game runs, and a number formatted on the loading thread reads as one on the main thread. Safe from any thread.
    const LocaleFormat& localeFormat();

    // Persisted keys and threads.
    virtual PersistKey* openChildPersistKey(PersistKey* parent, const std::string& path) = 0;
    virtual PersistKey* openAppSubPersistKey(const char* subPath) = 0;
    virtual PersistKey* openAppPersistKey() = 0;
    virtual Thread* createThread(Runnable* runnable) = 0;

    // Log and messages. Text from data is passed as an argument, never as the format.
    virtual void debugPrintf(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual void logPrintf(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual void vlogPrintf(const char* format, va_list args) __attribute__((format(printf, 2, 0))) = 0;
    virtual void tracePrintf(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual void messageBox(const char* caption, const char* format, ...) __attribute__((format(printf, 3, 4))) = 0;
    virtual std::string getErrorText(int code) = 0;
    virtual void saveScreenshot(const std::string& prefix) = 0;

    // Cursors.
    virtual void setOwnCursor(bool own) = 0;
    virtual void pushCursor(unsigned resourceId) = 0;
    virtual void pushImageCursor(Surface* image, const float* colour) = 0;
    virtual void popCursor() = 0;

    // Switches, ids and threads.
    virtual void setLogging(bool logging) = 0;
    virtual uint64_t newUniqueId() = 0;
    virtual void installExceptionTranslator(bool withMessageBox) = 0;
    virtual bool isMainThread() = 0;
    virtual void setTargetFps(int fps) = 0;
    // From any thread: the next frame runs at once instead of at its paced time, and a main loop waiting
    // for it stops waiting. For work on another thread whose end the frames are waiting to see (a loader
    // that finished while frames come ten a second). Nothing where there is no main loop.
    virtual void wakeForFrame() {}

    // Timing and quitting.
    virtual int64_t getTicks() = 0;
    virtual int64_t getTicksPerSecond() = 0;
    virtual float getAverageFps() = 0;
    virtual int64_t getReservedTicks() = 0;
    virtual TimingRing* getTimingRing(int index) = 0;
    virtual void quit(int exitCode) = 0;

    virtual void setSound(simplesound::SimpleSound* sound);
    simplesound::SimpleSound* getSound() const { return m_sound; }
    virtual Mouse* getMouse() = 0;
    virtual const Vector2<int>& getMousePosition() = 0;
    virtual int callHook(int a, int b);

    // Fonts read from their XML description; null when it cannot be read.
    virtual Ref<Font> createFont(const std::string& name);
    virtual Ref<Font> createFileFont(const std::string& path);

    ResourceManager* getResourceManager() const { return m_resources.get(); }

private:
    class ErrorOutput;
    class FontWarnings;

    Ref<ResourceManager> m_resources;
    std::unique_ptr<ErrorOutput> m_errorOutput;
    std::unique_ptr<FontWarnings> m_fontWarnings;
    simplesound::SimpleSound* m_sound = nullptr;
    bool m_debugDraw = false;
    std::once_flag m_localeFormatRead;
    LocaleFormat m_localeFormat;
};

// The one engine of the process, set by the process entry before anything else runs.
extern Engine* gEngine;

} // namespace engine
