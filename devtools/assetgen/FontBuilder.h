// Bitmap fonts in the engine's format, rendered from TrueType faces with FreeType: the CP1252 characters as
// white glyphs in one image, optionally outlined or shadowed in a dark ink, and the description that lists
// their widths in packing order.
#pragma once

#include <string>

namespace assetgen {

struct FontRequest {
    std::string name;     // the files are res/fonts/<name>.xml and .png
    std::string faceFile; // the TrueType file
    int pixelSize = 16;
    int outline = 0; // radius in pixels of a dark ring around each glyph
    int shadow = 0;  // offset in pixels of a dark copy below and to the right
};

struct FontFiles {
    std::string xml;
    std::string png;
};

// imageName is the resource name the description gives for its image.
FontFiles buildFont(const FontRequest& request, const std::string& imageName);

} // namespace assetgen
