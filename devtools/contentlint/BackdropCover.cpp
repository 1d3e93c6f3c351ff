// Backdrop coverage: the layout drawn twice headless through the software renderer.
#include "devtools/contentlint/BackdropCover.h"

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/UpdateContext.h"
#include "tests/support/HeadlessRender.h"
#include "tools/ScreenLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace contentlint {

// Draws the layout twice, once over opaque black and once over opaque white. A pixel that matches
// in both renders is fully covered, and one that differs lets the background through. The result
// counts the differing pixels and bounds them. When nothing differs, left and top stay at width
// and height while right and bottom stay at -1, so the rectangle is empty.
Uncovered uncoveredPixels(ScreenLayout& layout, int width, int height) {
    // One update places what the first frame places (clip panes among them).
    engine::UpdateContext context;
    layout.update(&context);
    layout.updateBounds();
    // Hidden before either render, so the loading image cannot count as cover that the backdrop
    // itself lacks.
    engine::setShown(layout.getComponent("loadingimg", true), false);
    const std::vector<uint32_t> overBlack =
        testsupport::pixelsOf(*testsupport::renderTree(&layout, width, height, engine::Color(0.0f, 0.0f, 0.0f, 1.0f)));
    const std::vector<uint32_t> overWhite =
        testsupport::pixelsOf(*testsupport::renderTree(&layout, width, height, engine::Color(1.0f, 1.0f, 1.0f, 1.0f)));
    Uncovered gaps;
    // These start past the far edges so that std::min can pull them in.
    gaps.left = width;
    gaps.top = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Row-major index: with width 800, the pixel at x=3, y=2 sits at 1603. The size_t
            // products keep large windows from overflowing int.
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x;
            if (overBlack[at] == overWhite[at]) {
                continue;
            }
            ++gaps.pixels;
            gaps.left = std::min(gaps.left, x);
            gaps.top = std::min(gaps.top, y);
            gaps.right = std::max(gaps.right, x);
            gaps.bottom = std::max(gaps.bottom, y);
        }
    }
    return gaps;
}

} // namespace contentlint
