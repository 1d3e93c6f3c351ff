// The glyph grid of the placeholder's font and its packing into an engine font.
#include "app/PixelFont.h"

#include "engine/Engine.h"
#include "engine/Surface.h"

#include <cstring>

namespace app {

namespace {

// Each glyph is 5 cells wide and 7 high. Every row string in kGlyphs must hold exactly kGlyphWidth
// characters, because the drawing loop reads x from 0 to 4 in each row without checking its
// length.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// One character and its seven row strings, top row first.
struct Glyph {
    char character;
    const char* rows[kGlyphHeight];
};

// '#' marks a lit cell.
constexpr Glyph kGlyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {',', {"     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'\'', {"  #  ", "  #  ", " #   ", "     ", "     ", "     ", "     "}},
};

// Forty-two entries: 26 letters, 10 digits and 6 punctuation marks. This count sets the atlas
// width: 42 glyphs of 5 pixels plus 2 of gap each is 294 pixels.
constexpr int kGlyphCount = static_cast<int>(sizeof kGlyphs / sizeof kGlyphs[0]);

} // namespace

// Builds the font in two passes per glyph. It registers the glyph with addGlyph so that the font
// assigns it a rectangle in the atlas, then it reads that rectangle back and lights one pixel for
// each '#' cell inside it. The colour is baked into the pixels, so each colour needs its own font.
engine::Ref<engine::Font> makePixelFont(engine::Engine& engine, const engine::Color& colour) {
    engine::Ref<engine::Font> font(new engine::Font(&engine));
    font->height = kGlyphHeight;
    // A character with no glyph advances like a space: one pixel more than a glyph's width, so 6
    // pixels.
    font->spaceWidth = kGlyphWidth + 1;
    font->gap = 1;
    // One row of glyphs, each with its gap on both sides.
    engine::Ref<engine::Surface> image(engine.createSurface(kGlyphCount * (kGlyphWidth + 2), kGlyphHeight + 2));
    // The atlas is cleared to fully transparent before any glyph is drawn, so that unlit cells
    // carry no colour of their own.
    image->fill(engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    // The alpha-blend pixel kind makes the transparent cells show the scene beneath when the font
    // is drawn, instead of covering it with a block.
    image->setPixelKind(engine::kPixelAlphaBlend, 0);
    font->image = image;
    for (const Glyph& glyph : kGlyphs) {
        // The character is cast to unsigned char so that it indexes glyphRects in the range 0 to
        // 255 rather than as a possibly negative char. The apostrophe and the other marks use
        // their plain character codes.
        const auto code = static_cast<unsigned char>(glyph.character);
        // Registration must come first, because the glyph's place in the atlas is read back from
        // font->glyphRects just after this call.
        font->addGlyph(code, 0, kGlyphWidth, 1);
        const engine::Rect<int>& place = font->glyphRects[code];
        for (int y = 0; y < kGlyphHeight; ++y) {
            for (int x = 0; x < kGlyphWidth; ++x) {
                if (glyph.rows[y][x] == '#') {
                    // Each lit cell becomes a 1 x 1 rectangle at the glyph's top-left corner plus
                    // (x, y). For example, the top row of 'A', " ### ", lights x = 1, 2 and 3 of
                    // row 0.
                    image->fillRect(colour, engine::Rect<int>(place.left + x, place.top + y, place.left + x + 1,
                                                              place.top + y + 1));
                }
            }
        }
    }
    return font;
}

} // namespace app
