// Animations as Theora frame files: the frames of a parameterised SVG picture, their colour premultiplied
// (the engine takes their alpha images as they stand) and their alpha as one grey PNG per frame.
#pragma once

#include <map>
#include <string>

namespace assetgen {

// The files of one animation by their names inside its own folder: "<name>.theora" and "_alpha.<n>.png".
std::map<std::string, std::string> renderAnimation(const std::string& path, const std::string& shownName,
                                                   const std::string& name);

} // namespace assetgen
