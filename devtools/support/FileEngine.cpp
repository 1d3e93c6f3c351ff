// The tools' file-backed engine: native files through the platform layer, the log on standard error.
#include "devtools/support/FileEngine.h"

#include "dxdriver/ThreadImpl.h"
#include "engine/InputStream.h"
#include "plat/File.h"
#include "plat/FileSystem.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace devtools {

namespace {

// A seekable stream over one open file, as archives need.
class FileStream final : public engine::RandomAccessInputStream {
public:
    explicit FileStream(plat::File file) : m_file(std::move(file)) {}

    int read(void* buffer, unsigned count) override {
        if (!m_file.isOpen()) {
            return 0;
        }
        const std::int64_t got = m_file.read(buffer, count);
        return got > 0 ? static_cast<int>(got) : 0;
    }
    void close() override { m_file.close(); }
    bool seek(int offset, int whence) override {
        if (!m_file.isOpen() || whence < engine::kSeekSet || whence > engine::kSeekEnd) {
            return false;
        }
        const std::int64_t base = whence == engine::kSeekSet   ? 0
                                  : whence == engine::kSeekCur ? m_file.tell()
                                                               : m_file.size();
        const std::int64_t target = base + offset;
        if (base < 0 || target < 0 || target > m_file.size()) {
            return false;
        }
        return m_file.seek(target, plat::File::Whence::Start);
    }
    int tell() override {
        const std::int64_t position = m_file.isOpen() ? m_file.tell() : -1;
        return position >= 0 && position <= INT_MAX ? static_cast<int>(position) : -1;
    }

private:
    plat::File m_file;
};

} // namespace

FileEngine::FileEngine() : m_previous(engine::gEngine) {
    engine::gEngine = this;
}

FileEngine::~FileEngine() {
    engine::gEngine = m_previous;
}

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
        std::filesystem::current_path(options.root, error);
        if (error) {
            std::fprintf(stderr, "%s: cannot change into %s: %s\n", tool, options.root.c_str(),
                         error.message().c_str());
            return false;
        }
    }
    setLooseFiles(options.archives.empty());
    for (const std::string& archive : options.archives) {
        if (!addArchive(archive)) {
            std::fprintf(stderr, "%s: cannot open the archive %s\n", tool, archive.c_str());
            return false;
        }
    }
    return true;
}

std::string FileEngine::resolve(const std::string& path) {
    if (!path.empty() && path[0] == '/') {
        return path;
    }
    const plat::PathResult resolved = plat::fs::resolveDataPath("", path);
    return resolved.ok() ? resolved.path : std::string();
}

bool FileEngine::nativeFileExists(const std::string& path) {
    const std::string resolved = resolve(path);
    return !resolved.empty() && plat::fs::fileSize(resolved).has_value();
}

engine::InputStream* FileEngine::nativeOpenFile(const std::string& path) {
    const std::string resolved = resolve(path);
    plat::File file;
    if (resolved.empty() || !file.openRead(resolved)) {
        logPrintf("Unable to open file %s\n", path.c_str());
        return nullptr;
    }
    return new FileStream(std::move(file));
}

engine::Thread* FileEngine::createThread(engine::Runnable* runnable) {
    return new dxdriver::ThreadImpl(runnable);
}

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
