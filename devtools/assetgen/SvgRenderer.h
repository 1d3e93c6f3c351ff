// SVG pictures rendered with librsvg: into straight-alpha PNG files for the images, and into premultiplied
// pixels for the animation frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB, colour premultiplied by alpha, row by row
};

// The SVG text rendered at width x height (0 x 0: the document's own size); shownName names it in errors.
Picture renderSvg(const std::string& svg, int width, int height, const std::string& shownName);

// A PNG file with straight alpha: the engine premultiplies the pictures it loads.
std::string pictureToPng(const Picture& picture);

std::string readWholeFile(const std::string& path, const std::string& shownName);

} // namespace assetgen
