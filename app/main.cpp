// The process entry: crash reports first, then the content root becomes the current folder, then the one
// engine runs the game and reports anything that escapes it.
#include "app/GameApplication.h"
#include "dxdriver/CrashReport.h"
#include "dxdriver/EngineImpl.h"
#include "engine/Exception.h"
#include "plat/Process.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

// $QUILLAMOOR_DATA when set; otherwise the installed content beside an installed program (wherever its
// prefix now lies), else the build tree's.
std::string contentRoot() {
    const char* chosen = std::getenv("QUILLAMOOR_DATA");
    if (chosen != nullptr && *chosen != '\0') {
        return chosen;
    }
    const std::string folder = plat::executableFolder();
    if (folder == QUILLAMOOR_INSTALLED_BINDIR "/") {
        return QUILLAMOOR_INSTALLED_CONTENT;
    }
    // An install made with another prefix, or moved since, keeps its content where it lies from the program.
    const std::filesystem::path beside = std::filesystem::path(folder) / QUILLAMOOR_CONTENT_FROM_BINDIR;
    std::error_code error;
    if (std::filesystem::is_directory(beside / "config", error) ||
        std::filesystem::is_regular_file(beside / "Quillamoor.saf", error)) {
        return beside.lexically_normal().string();
    }
    return QUILLAMOOR_BUILD_CONTENT;
}

int runEngine(int argc, char** argv) {
    auto engine = std::make_unique<dxdriver::EngineImpl>();
    engine::gEngine = engine.get();
    int result;
    try {
        result = engine->run(plat::joinCommandLine(argc, argv), createGameApplication);
    } catch (const engine::Exception& e) {
        dxdriver::logUnhandledException(e.what(), "");
        result = -1;
    } catch (const std::exception& e) {
        dxdriver::logUnhandledException(e.what(), "std");
        result = -1;
    } catch (...) {
        dxdriver::logUnhandledException("unknown", "unknown");
        result = -1;
    }
    engine.reset();
    engine::gEngine = nullptr;
    return result;
}

} // namespace

int main(int argc, char** argv) {
    dxdriver::installCrashReports();
    const std::string root = contentRoot();
    std::error_code error;
    std::filesystem::current_path(root, error);
    if (error) {
        std::fprintf(stderr, "quillamoor: cannot use the content folder %s: %s\n", root.c_str(),
                     error.message().c_str());
        return 1;
    }
    return runEngine(argc, argv);
}
