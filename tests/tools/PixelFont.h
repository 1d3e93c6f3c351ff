// A small 5 x 7 pixel font for the golden-picture tests: glyphs drawn white into an alpha-blended
// atlas, so that the pictures depend on no font file and on no rasteriser.
#pragma once

#include "engine/Font.h"
#include "engine/Ref.h"
#include "tests/support/PixelTestEngine.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace toolstest {

// One glyph: seven rows, bit 4 the leftmost pixel.
struct PixelGlyph {
    char character;
    std::array<uint8_t, 7> rows;
};

// The glyphs of characters from the shared alphabet (capitals, digits and a few signs), in the
// order given; throws std::invalid_argument for a character the alphabet lacks.
std::vector<PixelGlyph> pixelGlyphs(std::string_view characters);

// A font of glyphs 5 pixels wide in cells of 6, 10 rows high with one row of overlap above and
// below, in a 128 x atlasHeight atlas. With lowerCaseAsCapitals every capital also stands for its
// lower-case letter.
engine::Ref<engine::Font> pixelFont(testsupport::PixelTestEngine& engine, const std::vector<PixelGlyph>& glyphs,
                                    int atlasHeight, bool lowerCaseAsCapitals = false);

} // namespace toolstest
