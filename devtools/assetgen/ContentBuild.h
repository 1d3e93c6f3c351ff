// The whole content build: every generator run over the content sources, writing into the content root.
#pragma once

#include <string>

namespace assetgen {

struct ContentBuildOptions {
    std::string sources;   // the content folder of the source tree
    std::string root;      // the content root to write into
    std::string fontFaces; // the folder of the TrueType faces the font list names
    // Where the desktop's icon theme gets the program's icon (hicolor/NxN/apps/<iconName>.png for each size a
    // desktop entry is shown at, and hicolor/scalable/apps/<iconName>.svg); none when empty.
    std::string desktopIcons;
    std::string iconName;
};

// Throws SourceError (or std::runtime_error) naming the file at fault.
void buildContent(const ContentBuildOptions& options);

} // namespace assetgen
