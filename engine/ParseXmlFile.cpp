// Parsing a file by name: the per-thread parse depth, the "------ from ------" chain and the one
// fatal report at the outermost level.
#include "engine/ParseXmlFile.h"

#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/Exception.h"

#include <utility>

namespace engine {

namespace {

struct FileInProgress {
    std::string path;
    const DocHandler* handler;
};

thread_local std::vector<FileInProgress> tFilesInProgress;

// Keeps path on the thread's list of files in progress for one parse, however it ends.
class FileInProgressScope {
public:
    FileInProgressScope(const std::string& path, const DocHandler* handler) {
        tFilesInProgress.push_back({path, handler});
    }
    ~FileInProgressScope() { tFilesInProgress.pop_back(); }
    FileInProgressScope(const FileInProgressScope&) = delete;
    FileInProgressScope& operator=(const FileInProgressScope&) = delete;
};

} // namespace

std::vector<std::string> xmlFilesInProgress(const DocHandler* handler) {
    std::vector<std::string> files;
    for (const FileInProgress& file : tFilesInProgress) {
        if (file.handler == handler) {
            files.push_back(file.path);
        }
    }
    return files;
}

std::string currentXmlFile() {
    return tFilesInProgress.empty() ? std::string() : tFilesInProgress.back().path;
}

bool parseXmlFile(const std::string& path, DocHandler* handler) {
    if (!gEngine) {
        // Without an engine there is nothing to open the file with.
        return false;
    }
    try {
        // Both scopes end before a handler below runs, so the depth seen there is the caller's.
        const FileInProgressScope inProgress(path, handler);
        const XmlParseScope depth;
        return gEngine->parseXmlResource(path, handler);
    } catch (Exception& e) {
        if (xmlParseDepth() > 0) {
            e.append("------ from ------");
            throw;
        }
        if (!gEngine->isMainThread()) {
            throw; // another thread's caller receives the error as it is
        }
        // The message is passed unchanged, never as a format; the report throws it again.
        reportError("unspecified", 0, kFatalErrorAction, e.getMessage());
    } catch (...) {
        throw Exception("UNSPECIFIED ERROR\n------------");
    }
}

} // namespace engine
