// Files of the file system, URL connections and threads.
#include "dxdriver/EngineImpl.h"
#include "dxdriver/FileInputStream.h"
#include "dxdriver/InetUrlConnection.h"
#include "dxdriver/ThreadImpl.h"
#include "plat/File.h"

#include <utility>

namespace dxdriver {

// An absolute path, one that begins with '/' once plat::fs::toSlashes has run, is returned as it
// stands with an empty error; any other path is resolved below the content root.
plat::PathResult EngineImpl::resolveFilePath(const std::string& path) const {
    std::string slashed = plat::fs::toSlashes(path);
    if (!slashed.empty() && slashed.front() == '/') {
        return {std::move(slashed), {}};
    }
    return plat::fs::resolveDataPath(m_contentRoot, slashed);
}

bool EngineImpl::nativeFileExists(const std::string& path) {
    const plat::PathResult resolved = resolveFilePath(path);
    // A path that cannot be resolved counts as missing, not as an error.
    return resolved.ok() && plat::fs::exists(resolved.path);
}

engine::InputStream* EngineImpl::nativeOpenFile(const std::string& path) {
    const plat::PathResult resolved = resolveFilePath(path);
    if (!resolved.ok()) {
        // This failure logs the path as the caller gave it; an open failure below logs the
        // resolved path instead.
        logPrintf("Failed to open file: \"%s\" (%s)\n", path.c_str(), resolved.error.c_str());
        return nullptr;
    }
    plat::File file;
    if (!file.openRead(resolved.path)) {
        logPrintf("Failed to open file: \"%s\" (%s)\n", resolved.path.c_str(), file.errorText().c_str());
        return nullptr;
    }
    // The open file is moved into the returned stream, and the caller gets the stream.
    return new FileInputStream(std::move(file), resolved.path);
}

engine::UrlConnection* EngineImpl::openUrl(const std::string& url) {
    return new InetUrlConnection(this, url);
}

engine::Thread* EngineImpl::createThread(engine::Runnable* runnable) {
    return new ThreadImpl(runnable);
}

} // namespace dxdriver
