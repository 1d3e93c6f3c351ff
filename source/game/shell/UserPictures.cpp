// Removal of a user's picture folder, so that no profile ever shows another's pictures.
#include "game/shell/UserPictures.h"

#include "data/PrintLog.h"
#include "engine/Engine.h"
#include "game/shell/UserName.h"

#include <filesystem>
#include <system_error>

std::string userPictureFolder(const std::string& userName) {
    if (engine::gEngine == nullptr || userName.empty()) {
        return {};
    }
    const std::string dataFolder = engine::gEngine->getDataFolder();
    // Without a data folder the path would be relative to wherever the program happens to run.
    if (dataFolder.empty()) {
        return {};
    }
    const char* separator = dataFolder.back() == '/' ? "" : "/";
    return dataFolder + separator + "users/" + username::safeFolderName(userName);
}

void removeUserPictures(const std::string& userName) {
    const std::string folder = userPictureFolder(userName);
    if (folder.empty()) {
        return;
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (error) {
        printLog("The picture folder %s could not be removed: %s\n", folder.c_str(), error.message().c_str());
    }
}
