// The file-backed tool engine with real pictures, for the tools that draw: images decode into
// engine surfaces and drawing goes through the software renderer.
#pragma once

#include "devtools/support/FileEngine.h"

#include <string>

namespace devtools {

class PictureEngine : public FileEngine {
public:
    // Throws as the surface's load does when the image cannot be read; nothing is left behind.
    engine::Surface* createImageSurface(const std::string& name) override;
    engine::Surface* createFileImageSurface(const std::string& path) override;
    // An empty surface when either size is not positive.
    engine::Surface* createSurface(int width, int height) override;
    engine::DrawContext* createDrawContext(engine::Surface* target) override;
};

} // namespace devtools
