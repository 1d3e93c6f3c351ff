// assetgen: builds the generated part of the content root from the content sources (pictures, fonts,
// animations, sounds, music and the window icon), and the program's icon for the desktop's icon theme.
#include "devtools/assetgen/ContentBuild.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    assetgen::ContentBuildOptions options;
    options.fontFaces = "/usr/share/fonts/truetype/dejavu";
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--fonts" && i + 1 < argc) {
            options.fontFaces = argv[++i];
        } else if (argument == "--desktop-icons" && i + 2 < argc) {
            options.desktopIcons = argv[++i];
            options.iconName = argv[++i];
        } else if (positional == 0 && argument.rfind("--", 0) != 0) {
            options.sources = argument;
            ++positional;
        } else if (positional == 1 && argument.rfind("--", 0) != 0) {
            options.root = argument;
            ++positional;
        } else {
            positional = -1;
            break;
        }
    }
    if (positional != 2) {
        std::fprintf(stderr, "usage: assetgen [--fonts FACE-FOLDER] [--desktop-icons THEME-FOLDER ICON-NAME] "
                             "CONTENT-SOURCES CONTENT-ROOT\n");
        return 2;
    }
    try {
        assetgen::buildContent(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
