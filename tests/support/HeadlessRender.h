// Headless rendering: draws a component tree into a real 32-bit surface through the software
// draw context, and compares pictures with golden PNG files exactly. Tests and developer tools
// share it; it needs an engine (engine::gEngine) only for what the components themselves ask.
#pragma once

#include "dxdriver/EngineSurface.h"
#include "engine/Color.h"
#include "engine/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Component;
}

namespace testsupport {

// A blank width x height surface filled with background (stored as the engine stores colours).
engine::Ref<dxdriver::EngineSurface> blankSurface(int width, int height, const engine::Color& background);

// Draws root (and its children) into target at the root's own position, as a container draws a
// child: nothing when the root is hidden or fully transparent.
void renderTree(engine::Component* root, dxdriver::EngineSurface* target);
// A new surface of width x height filled with background, root drawn into it.
engine::Ref<dxdriver::EngineSurface> renderTree(engine::Component* root, int width, int height,
                                                const engine::Color& background);

// The pixels as stored, row by row, as 0xAARRGGBB words.
std::vector<uint32_t> pixelsOf(dxdriver::EngineSurface& surface);

// Writes the surface's bytes as stored into an RGBA PNG file; false when it cannot be written.
bool savePng(dxdriver::EngineSurface& surface, const std::string& path);
// The PNG file's pixels as they are written (no premultiplication); null when it cannot be read.
engine::Ref<dxdriver::EngineSurface> loadPng(const std::string& path);

struct GoldenResult {
    bool same = false;
    std::string message; // what differs and which files were written; empty when same
};

// Compares actual with the golden PNG exactly. On a difference writes "<name>_actual.png" and
// "<name>_diff.png" (differing pixels red over a dimmed copy of the golden) into outFolder.
GoldenResult compareWithGolden(dxdriver::EngineSurface& actual, const std::string& goldenPath,
                               const std::string& outFolder, const std::string& name);

} // namespace testsupport
