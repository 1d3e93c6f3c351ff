// The in-memory test engine.
#include "tests/support/TestEngine.h"

#include "engine/Text.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/MemorySurface.h"
#include "tests/support/TestThread.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace testsupport {

namespace {

std::string vformat(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

std::string vformat(const char* format, va_list args) {
    // The sizing call consumes its argument list, so it runs on a copy and args stays intact for
    // the second call; the extra byte holds the terminator, and a negative size yields a one-byte
    // buffer and so the empty text.
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) + 1 : 1, '\0');
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return buffer.data();
}

} // namespace

// The engine that was global before is kept and put back by the destructor, so engines nest and
// must end in reverse order of creation.
TestEngine::TestEngine() : m_previous(engine::gEngine) {
    engine::gEngine = this;
}

TestEngine::~TestEngine() {
    engine::gEngine = m_previous;
}

void TestEngine::addFile(const std::string& path, std::string bytes) {
    const std::lock_guard guard(m_lock);
    m_files[path] = std::move(bytes);
}

void TestEngine::removeFile(const std::string& path) {
    const std::lock_guard guard(m_lock);
    m_files.erase(path);
}

void TestEngine::addImage(const std::string& name, int width, int height) {
    m_images[name] = {width, height};
}

// Callers hold m_lock. An exact name wins; otherwise the first name in the map's sorted order that
// matches without regard to case is taken.
std::string TestEngine::findFile(const std::string& path) const {
    if (m_files.count(path)) {
        return path;
    }
    const std::string lowered = engine::toLowerCopy(path);
    for (const auto& [name, bytes] : m_files) {
        if (engine::toLowerCopy(name) == lowered) {
            return name;
        }
    }
    return {};
}

engine::Surface* TestEngine::createImageSurface(const std::string& name) {
    ++imageLoads;
    const auto found = m_images.find(name);
    // An unknown image still yields a surface, 0 by 0, rather than null.
    auto* surface = found == m_images.end() ? new MemorySurface(0, 0)
                                            : new MemorySurface(found->second.first, found->second.second);
    surface->setName(name);
    return surface;
}

engine::Surface* TestEngine::createSurface(int width, int height) {
    return new MemorySurface(width, height);
}

bool TestEngine::nativeFileExists(const std::string& path) {
    const std::lock_guard guard(m_lock);
    return !findFile(path).empty();
}

engine::InputStream* TestEngine::nativeOpenFile(const std::string& path) {
    std::unique_lock guard(m_lock);
    const std::string name = findFile(path);
    if (name.empty()) {
        // The lock is let go before logging because vlogPrintf takes the same non-recursive mutex
        // and would otherwise deadlock.
        guard.unlock();
        logPrintf("Unable to open file %s\n", path.c_str());
        return nullptr;
    }
    ++fileOpens;
    return new MemoryStream(m_files[name]);
}

engine::PersistKey* TestEngine::openChildPersistKey(engine::PersistKey* parent, const std::string& path) {
    auto* key = new MemoryPersistKey();
    if (!key->openChild(parent, path)) {
        // A child that fails to open is handed to a Ref that ends at once, so it is released and
        // null is returned.
        const engine::Ref<MemoryPersistKey> discarded(key);
        return nullptr;
    }
    return key;
}

engine::PersistKey* TestEngine::openAppPersistKey() {
    // Each call makes a new key over the same keyStore node.
    return new MemoryPersistKey(keyStore, "Software\\Quillamoor");
}

engine::Thread* TestEngine::createThread(engine::Runnable* runnable) {
    return new TestThread(runnable);
}

// Debug, log and trace output all end up in the same log string.
void TestEngine::debugPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlogPrintf(format, args);
    va_end(args);
}

void TestEngine::logPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlogPrintf(format, args);
    va_end(args);
}

void TestEngine::vlogPrintf(const char* format, va_list args) {
    // Formatting is done before locking, so only the append is guarded.
    const std::string text = vformat(format, args);
    const std::lock_guard guard(m_lock);
    log += text;
}

void TestEngine::tracePrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlogPrintf(format, args);
    va_end(args);
}

void TestEngine::messageBox(const char* caption, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Each box is recorded as caption, colon and text, for example "Error: disk full".
    boxes.push_back(std::string(caption) + ": " + vformat(format, args));
    va_end(args);
}

} // namespace testsupport
