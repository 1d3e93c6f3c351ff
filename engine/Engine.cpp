// The engine operations that need no platform: resources, XML with context, the named caches.
#include "engine/Engine.h"

#include "engine/DataWarning.h"
#include "engine/ErrorReport.h"
#include "engine/Exception.h"
#include "engine/Font.h"
#include "engine/InputStream.h"
#include "engine/Reader.h"
#include "engine/ResourceManager.h"
#include "engine/Surface.h"
#include "engine/XmlParser.h"

#include <mutex>
#include <set>

namespace engine {

// Null until the process entry sets it.
Engine* gEngine = nullptr;

// The error report writes its log text and shows its box through the engine.
class Engine::ErrorOutput final : public IErrorOutput {
public:
    // Owned by the engine through a unique_ptr, so the reference it keeps lives exactly as long as
    // the engine. Text goes in as the argument to "%s", so a percent sign in a report is never
    // read as a format directive.
    explicit ErrorOutput(Engine& engine) : m_engine(engine) {}
    void writeLog(const std::string& text) override { m_engine.logPrintf("%s", text.c_str()); }
    void showMessageBox(const std::string& caption, const std::string& text) override {
        m_engine.messageBox(caption.c_str(), "%s", text.c_str());
    }

private:
    Engine& m_engine;
};

// The names of fonts that could not be loaded, each warned about once: a missing font is asked for by every
// text that names it.
class Engine::FontWarnings {
public:
    // Returns true only for the first call with a given name, because set insert reports in second
    // whether the name was new. The lock lets several threads ask for missing fonts at once.
    bool firstFor(const std::string& name) {
        const std::lock_guard lock(m_lock);
        return m_told.insert(name).second;
    }

private:
    std::mutex m_lock;
    std::set<std::string> m_told;
};

// Installs this engine's output for the error report, so reports from then on reach logPrintf and
// messageBox.
Engine::Engine()
    : m_resources(new ResourceManager()), m_errorOutput(std::make_unique<ErrorOutput>(*this)),
      m_fontWarnings(std::make_unique<FontWarnings>()) {
    setErrorOutput(m_errorOutput.get());
}

// Uninstalls the output before the members go, so a later report falls back to standard error
// rather than a destroyed ErrorOutput.
Engine::~Engine() {
    setErrorOutput(nullptr);
}

bool Engine::addArchive(const std::string& path) {
    return m_resources->addArchive(path);
}

bool Engine::resourceExists(const std::string& name) {
    return m_resources->exists(name);
}

bool Engine::fileExists(const std::string& path) {
    return nativeFileExists(path);
}

void Engine::setLooseFiles(bool looseFiles) {
    m_resources->setLooseFiles(looseFiles);
}

InputStream* Engine::openResource(const std::string& name) {
    return m_resources->open(name);
}

Reader* Engine::openResourceReader(const std::string& name) {
    // A resource that cannot be opened gives a null reader, which parseWithContext turns into a
    // false result.
    InputStream* stream = openResource(name);
    return stream ? new InputStreamReader(stream) : nullptr;
}

InputStream* Engine::openFile(const std::string& path) {
    return nativeOpenFile(path);
}

Reader* Engine::openFileReader(const std::string& path) {
    return m_resources->openFileReader(path);
}

void Engine::disableArchiveCheck() {
    m_resources->setCheckArchive(false);
}

void Engine::enableArchiveCheck() {
    m_resources->setCheckArchive(true);
}

namespace {

// Runs the parser over reader; errors gain a line naming the file, the innermost file first.
bool parseWithContext(Reader* opened, DocHandler* handler, const std::string& name, bool wrapForeign) {
    // The Ref takes the reader, so it is released on every way out, thrown exceptions included.
    Ref<Reader> reader(opened);
    if (!reader) {
        return false;
    }
    try {
        return parseXml(handler, reader.get());
    } catch (Exception& e) {
        // The same Exception object is rethrown with its name added. A nested parse appends its
        // own file first and each enclosing parse appends after it, which puts the innermost file
        // first.
        e.append("XML File: " + name);
        throw;
    } catch (...) {
        // Only resource parses wrap a foreign exception; file parses let it leave unchanged.
        if (!wrapForeign) {
            throw;
        }
        throw Exception("UNSPECIFIED ERROR\nXML File: " + name);
    }
}

} // namespace

bool Engine::parseXmlResource(const std::string& name, DocHandler* handler) {
    return parseWithContext(openResourceReader(name), handler, name, true);
}

bool Engine::parseXmlFile(const std::string& path, DocHandler* handler) {
    return parseWithContext(openFileReader(path), handler, path, false);
}

Ref<Surface> Engine::getImage(const std::string& name) {
    return surfaceCache.findOrCreate(
        name, [&] { return createImageSurface(name); }, true);
}

Ref<Surface> Engine::getFileImage(const std::string& path) {
    return surfaceCache.findOrCreate(
        path, [&] { return createFileImageSurface(path); }, true);
}

Ref<Font> Engine::getFont(const std::string& name) {
    Ref<Font> font = fontCache.findOrCreate(
        name, [&] { return createFont(name); }, false);
    // A null font with an empty name stays silent. Otherwise the checks run in order: not a
    // relative content path, then no such resource, then present but unreadable. getFileFont gives
    // no warning at all.
    if (!font && !name.empty() && m_fontWarnings->firstFor(name)) {
        // The place of the file that names the font is added when a parse is in progress.
        if (ResourceManager::toRelativePath(name).empty()) {
            dataWarningf("FONT \"%s\" NOT LOADED: NOT A RELATIVE PATH INSIDE THE CONTENT FOLDER", name.c_str());
        } else if (!resourceExists(name)) {
            dataWarningf("FONT \"%s\" NOT LOADED: NO SUCH FILE", name.c_str());
        } else {
            dataWarningf("FONT \"%s\" NOT LOADED: THE FILE CANNOT BE READ AS A FONT", name.c_str());
        }
    }
    return font;
}

Ref<Font> Engine::getFileFont(const std::string& path) {
    return fontCache.findOrCreate(
        path, [&] { return createFileFont(path); }, false);
}

bool Engine::registerSurface(Surface* surface, const std::string& name) {
    return surfaceCache.insertNew(name, surface);
}

Ref<Surface> Engine::findSurface(const std::string& name) {
    return surfaceCache.find(name);
}

void Engine::dumpSurfaceCache() {
    const SurfaceCache::Map entries = surfaceCache.entries();
    debugPrintf("-------------------------\nSurface Cache debugdump:\n %i Surfaces\n",
                static_cast<int>(entries.size()));
    debugPrintf("width\theight\t#comp\tbytes\tname\n-------------------------\n");
    long long total = 0;
    for (const auto& [name, surface] : entries) {
        // Any pixel kind other than opaque counts 4 components. For example, 256 by 128 opaque
        // gives 256 * 128 * 3 = 98304 bytes.
        const int components = surface->getPixelKind() != kPixelOpaque ? 4 : 3;
        // The 1LL makes the product long long, so large surfaces and the total cannot overflow
        // int.
        const long long bytes = 1LL * surface->getWidth() * surface->getHeight() * components;
        total += bytes;
        debugPrintf("%4d\t%4d\t%1d\t%7lld\t%s\n", surface->getWidth(), surface->getHeight(), components, bytes,
                    name.c_str());
    }
    debugPrintf("-------------------------\nTOTAL Bytes: %lld\n-------------------------\n", total);
}

void Engine::setDebugDraw(bool debugDraw) {
    m_debugDraw = debugDraw;
}

bool Engine::isDebugDraw() {
    return m_debugDraw;
}

void Engine::setSound(simplesound::SimpleSound* sound) {
    m_sound = sound;
}

LocaleFormat Engine::getLocaleFormat() {
    return {};
}

const LocaleFormat& Engine::localeFormat() {
    // call_once runs getLocaleFormat once even when several threads arrive first together; the
    // others wait, then all read the stored value.
    std::call_once(m_localeFormatRead, [this] { m_localeFormat = getLocaleFormat(); });
    return m_localeFormat;
}

int Engine::callHook(int, int) {
    return 0;
}

Ref<Font> Engine::createFont(const std::string& name) {
    Ref<Font> font(new Font(this));
    // A failed load returns null, and the Font is released with its only Ref.
    return font->load(name) ? font : nullptr;
}

Ref<Font> Engine::createFileFont(const std::string& path) {
    Ref<Font> font(new Font(this));
    return font->loadFromFile(path) ? font : nullptr;
}

} // namespace engine
