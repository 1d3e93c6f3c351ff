// The tools' file-backed engine: native files through the platform layer, the log on standard error.
#include "devtools/support/FileEngine.h"

#include "dxdriver/FileInputStream.h"
#include "dxdriver/ThreadImpl.h"
#include "plat/File.h"
#include "plat/FileSystem.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace devtools {

// The constructor saves whatever engine was global and installs itself, and the destructor puts
// the saved one back, so engines destroyed in the reverse order of their construction each restore
// their predecessor.
FileEngine::FileEngine() : m_previous(engine::gEngine) {
    engine::gEngine = this;
}

FileEngine::~FileEngine() {
    engine::gEngine = m_previous;
}

// Consumes argv[i], and for --root or --archive also the next argument, advancing i past it;
// either option given as the last argument is not taken and false comes back; each --archive
// appends one entry while a repeated --root replaces the earlier value.
bool ContentOptions::take(int argc, char** argv, int& i) {
    const std::string arg = argv[i];
    if ((arg == "--root" || arg == "--archive") && i + 1 < argc) {
        (arg == "--root" ? root : archives.emplace_back()) = argv[++i];
        return true;
    }
    if (arg == "--log") {
        log = true;
        return true;
    }
    return false;
}

bool FileEngine::openContent(const char* tool, const ContentOptions& options) {
    logToStandardError = options.log;
    if (!options.root.empty()) {
        std::error_code error;
        // The error_code overload reports failure instead of throwing; a relative root is taken
        // from the directory the tool was started in.
        std::filesystem::current_path(options.root, error);
        if (error) {
            std::fprintf(stderr, "%s: cannot change into %s: %s\n", tool, options.root.c_str(),
                         error.message().c_str());
            return false;
        }
    }
    // Loose files are switched on exactly when no --archive was given.
    setLooseFiles(options.archives.empty());
    for (const std::string& archive : options.archives) {
        // Returns at the first archive that fails, without trying the rest.
        if (!addArchive(archive)) {
            std::fprintf(stderr, "%s: cannot open the archive %s\n", tool, archive.c_str());
            return false;
        }
    }
    return true;
}

std::string FileEngine::resolve(const std::string& path) {
    // A leading slash marks an absolute path that skips data-path resolution.
    if (!path.empty() && path[0] == '/') {
        return path;
    }
    const plat::PathResult resolved = plat::fs::resolveDataPath("", path);
    // A failed resolution becomes the empty string, which both callers treat as "no such file".
    return resolved.ok() ? resolved.path : std::string();
}

bool FileEngine::nativeFileExists(const std::string& path) {
    const std::string resolved = resolve(path);
    // A file counts as existing when its size can be read.
    return !resolved.empty() && plat::fs::fileSize(resolved).has_value();
}

engine::InputStream* FileEngine::nativeOpenFile(const std::string& path) {
    const std::string resolved = resolve(path);
    plat::File file;
    // Both an unresolvable path and an open failure log the path as the caller wrote it and yield
    // null.
    if (resolved.empty() || !file.openRead(resolved)) {
        logPrintf("Unable to open file %s\n", path.c_str());
        return nullptr;
    }
    // The stream is allocated here and not kept by the engine.
    return new dxdriver::FileInputStream(std::move(file), resolved);
}

engine::Thread* FileEngine::createThread(engine::Runnable* runnable) {
    return new dxdriver::ThreadImpl(runnable);
}

// debug, log and trace output all go through vlogPrintf, so one switch governs them and they print
// nothing unless logToStandardError is set.
void FileEngine::debugPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlogPrintf(format, args);
    va_end(args);
}

void FileEngine::logPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlogPrintf(format, args);
    va_end(args);
}

void FileEngine::vlogPrintf(const char* format, va_list args) {
    if (logToStandardError) {
        std::vfprintf(stderr, format, args);
    }
}

void FileEngine::tracePrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlogPrintf(format, args);
    va_end(args);
}

} // namespace devtools
