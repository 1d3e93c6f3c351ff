// The program's product name, version and special build: constants the build writes from the project's version.
#pragma once

namespace plat {

class VersionInfo {
public:
    static const char* productName();
    static const char* productVersion();
    // Empty for an ordinary build.
    static const char* specialBuild();
};

} // namespace plat
