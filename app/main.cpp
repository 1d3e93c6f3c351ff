// The process entry: crash reports first, then the content root becomes the current folder, then the one
// engine runs the game and reports anything that escapes it.
#include "app/GameApplication.h"
#include "dxdriver/CrashReport.h"
#include "dxdriver/EngineImpl.h"
#include "engine/Exception.h"
#include "plat/Process.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// A folder that holds the game's content: its data files loose, or their archive.
bool holdsContent(const fs::path& root) {
    std::error_code error;
    return fs::is_directory(root / "config", error) || fs::is_regular_file(root / "Quillamoor.saf", error);
}

bool sameFolder(const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
}

// $QUILLAMOOR_DATA when set; otherwise the installed content beside an installed program (wherever its
// prefix now lies), else, for the build tree's own program, the build tree's. Empty, after saying why, for an
// installed copy whose content is missing: running it on some other tree's content would only hide that.
std::string contentRoot() {
    const char* chosen = std::getenv("QUILLAMOOR_DATA");
    if (chosen != nullptr && *chosen != '\0') {
        return chosen;
    }
    const std::string folder = plat::executableFolder();
    if (sameFolder(folder, QUILLAMOOR_BUILD_BINDIR)) {
        return QUILLAMOOR_BUILD_CONTENT;
    }
    // An install made with another prefix, or moved since, keeps its content where it lies from the program.
    const fs::path installed = sameFolder(folder, QUILLAMOOR_INSTALLED_BINDIR)
                                   ? fs::path(QUILLAMOOR_INSTALLED_CONTENT)
                                   : (fs::path(folder) / QUILLAMOOR_CONTENT_FROM_BINDIR).lexically_normal();
    if (holdsContent(installed)) {
        return installed.string();
    }
    std::fprintf(stderr,
                 "quillamoor: the game's content is missing: %s holds neither config/ nor Quillamoor.saf. Install "
                 "the game again, or set QUILLAMOOR_DATA to a folder that holds its content.\n",
                 installed.c_str());
    return {};
}

// After an exception has left the run the engine is not deleted: whatever threw may have left the application,
// the display or the sound half torn down, and their destructors would only fault on it. The process ends at once
// and the engine stays reachable through gEngine until then. Either way the game's data goes before the sound it
// plays on, rather than in whatever order the process's statics would leave.
int runEngine(int argc, char** argv) {
    auto engine = std::make_unique<dxdriver::EngineImpl>();
    engine::gEngine = engine.get();
    int result = 0;
    bool escaped = true;
    try {
        result = engine->run(plat::joinCommandLine(argc, argv), createGameApplication);
        escaped = false;
    } catch (const engine::Exception& e) {
        dxdriver::logUnhandledException(e.what(), "");
    } catch (const std::exception& e) {
        dxdriver::logUnhandledException(e.what(), "std");
    } catch (...) {
        dxdriver::logUnhandledException("unknown", "unknown");
    }
    releaseGameData();
    if (escaped) {
        (void)engine.release();
        return -1;
    }
    engine.reset();
    engine::gEngine = nullptr;
    return result;
}

} // namespace

int main(int argc, char** argv) {
    // A write past the user's file size limit then fails as on a full disk, which the game says and plays on
    // through, instead of ending the process without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    plat::keepFreedMemory();
    dxdriver::installCrashReports();
    const std::string root = contentRoot();
    if (root.empty()) {
        return 1;
    }
    std::error_code error;
    fs::current_path(root, error);
    if (error) {
        std::fprintf(stderr, "quillamoor: cannot use the content folder %s: %s\n", root.c_str(),
                     error.message().c_str());
        return 1;
    }
    return runEngine(argc, argv);
}
