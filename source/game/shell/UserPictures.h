// The folder of a user's pictures in the data folder: "users/" + the folder-safe user name.
#pragma once

#include <string>

// The folder's path, or the empty text when the engine has no data folder.
std::string userPictureFolder(const std::string& userName);
// Removes the folder with everything in it; links inside are removed, never followed. Nothing when the
// folder does not exist.
void removeUserPictures(const std::string& userName);
