// The per-user folder for what the program writes: the log, screen captures and the users' images.
#pragma once

#include "plat/FileSystem.h"

#include <string>
#include <string_view>

namespace plat {

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share, without a trailing "/"; an error when no
// home folder is known.
PathResult dataHome();

// $XDG_DATA_HOME/<company>/<product>/ (by default ~/.local/share), with a trailing "/", created with mode
// 0700 where missing. company and product come from data files and may be renamed by a distributor, so each
// must be one harmless folder name (fs::isSingleName); anything else, and a folder that cannot be made, is
// an error in the result that the caller logs.
PathResult dataFolder(std::string_view company, std::string_view product);

} // namespace plat
