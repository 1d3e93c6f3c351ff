// Resource look-up over the mounted archives and loose files.
#include "engine/ResourceManager.h"

#include "engine/ArchiveInputStream.h"
#include "engine/ArchiveLoader.h"
#include "engine/ArchiveToc.h"
#include "engine/Engine.h"
#include "engine/Exception.h"
#include "engine/Reader.h"

#include <algorithm>

namespace engine {

namespace {

// Backslashes become forward slashes, so "ui\\menu.png" and "ui/menu.png" find the same archive
// entry and go through the same path checks.
std::string withSlashes(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

} // namespace

ResourceManager::ResourceManager() = default;
ResourceManager::~ResourceManager() = default;

bool ResourceManager::addArchive(const std::string& path) {
    // The loader is held by a Ref from the start, so it is released when open fails or throws.
    // Only an Exception is caught, and it becomes false.
    Ref<ArchiveLoader> loader(new ArchiveLoader());
    try {
        if (!loader->open(path)) {
            return false;
        }
    } catch (const Exception& e) {
        if (gEngine) {
            gEngine->logPrintf("Unable to read archive file %s: %s\n", path.c_str(), e.what());
        }
        return false;
    }
    // Archives are searched in mount order, so when several archives hold a name, the one mounted
    // first wins.
    m_archives.push_back(loader);
    return true;
}

std::string ResourceManager::toRelativePath(const std::string& name) {
    const std::string path = withSlashes(name);
    // Refuses an empty name, a name that starts with "/", and a drive form such as "C:/x".
    if (path.empty() || path.front() == '/' || (path.size() > 1 && path[1] == ':')) {
        return {};
    }
    size_t start = 0;
    // Walks the "/"-separated segments; "<=" also visits the empty segment after a trailing slash.
    // For "ui/../x" the second segment is exactly "..", so the name is refused, while "a..b"
    // passes because only a whole segment counts.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (path.compare(start, end - start, "..") == 0) {
            return {};
        }
        start = end + 1;
    }
    return path;
}

std::string ResourceManager::loosePath(const std::string& name) const {
    std::string path = toRelativePath(name);
    if (path.empty() && gEngine) {
        gEngine->logPrintf("Refused resource name \"%s\": not a relative path inside the data folder\n", name.c_str());
    }
    return path;
}

bool ResourceManager::exists(const std::string& name) {
    if (m_looseFiles) {
        const std::string path = loosePath(name);
        // With loose files on, the archives are never asked, and a refused name counts as missing.
        return !path.empty() && gEngine->nativeFileExists(path);
    }
    const std::string converted = withSlashes(name);
    return std::any_of(m_archives.begin(), m_archives.end(),
                       [&](const Ref<ArchiveLoader>& archive) { return archive->getToc()->has(converted); });
}

// The first archive holding the name serves it, and the check switch is passed on to its entry
// stream. When no archive matches, the miss is logged and the result is null.
InputStream* ResourceManager::openStream(const std::string& name) {
    const std::string converted = withSlashes(name);
    for (const Ref<ArchiveLoader>& archive : m_archives) {
        if (archive->getToc()->has(converted)) {
            return archive->openEntry(converted, m_checkArchive);
        }
    }
    if (gEngine) {
        gEngine->logPrintf("Unable to find file in archive: %s\n", converted.c_str());
    }
    return nullptr;
}

InputStream* ResourceManager::open(const std::string& name) {
    if (m_looseFiles) {
        const std::string path = loosePath(name);
        // A refused name gives null, and there is no fallback to the archives.
        return path.empty() ? nullptr : gEngine->nativeOpenFile(path);
    }
    return openStream(name);
}

InputStreamReader* ResourceManager::openFileReader(const std::string& path) {
    // The path reaches the file system as given, neither converted nor checked. A null stream
    // gives a null reader.
    InputStream* stream = gEngine->nativeOpenFile(path);
    return stream ? new InputStreamReader(stream) : nullptr;
}

} // namespace engine
