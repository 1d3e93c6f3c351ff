// The record the application fills for the engine at start-up.
#pragma once

#include <string>

namespace engine {

struct AppDescriptor {
    std::string title;
    // The two folder levels of the data folder; the partner properties may override them.
    std::string companyFolder;
    std::string productFolder;
    // Key path of the application's persisted keys.
    std::string registryPath;
    int iconId = 0;
    // Frames per second; 0 means no limit.
    int targetFrameRate = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    // Requested, then actual, full-screen state.
    bool fullScreen = false;
    bool pageFlip = false;
};

} // namespace engine
