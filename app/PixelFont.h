// A small bitmap font drawn in code (capitals, digits and a little punctuation on a 5 x 7 grid), for the
// placeholder screen, which runs before the game brings any fonts of its own.
#pragma once

#include "engine/Color.h"
#include "engine/Font.h"
#include "engine/Ref.h"

namespace engine {
class Engine;
}

namespace app {

// Glyphs in colour, one pixel per grid cell; characters without a glyph advance like a space.
engine::Ref<engine::Font> makePixelFont(engine::Engine& engine, const engine::Color& colour);

} // namespace app
