// engine::Font: a bitmap font, one image holding the glyphs of up to 256 character codes, with
// the metrics that say how far each glyph reaches and how glyphs and lines overlap.
#pragma once

#include "engine/Object.h"
#include "engine/Rect.h"
#include "engine/Ref.h"

#include <array>
#include <string>

namespace engine {

class Engine;
class Surface;

class Font : public Object {
public:
    explicit Font(Engine* engine);
    ~Font() override;

    // Reads the font's XML description as a resource; false on any error, which does not leave.
    bool load(const std::string& name);
    // The same from the file system; XML errors leave as engine::Exception.
    bool loadFromFile(const std::string& path);

    bool hasGlyph(unsigned char character) const;
    // a + b + c - leftOverlap - rightOverlap for a glyph, spaceWidth otherwise.
    int getCharWidth(unsigned char character) const;
    int getTextWidth(const char* text) const;
    // Records the widths and packs the glyph into the image, row by row.
    void addGlyph(unsigned char character, int a, int b, int c);

    // What the draw context and the text items read to lay out glyphs.
    Ref<Surface> image;
    std::array<int, 256> a{};
    std::array<int, 256> b{};
    std::array<int, 256> c{};
    std::array<Rect<int>, 256> glyphRects{};
    int height = 0;
    int spaceWidth = 0;
    int gap = 0;
    int cursorX = 0;
    int cursorY = 0;
    int leftOverlap = 0;
    int rightOverlap = 0;
    int topOverlap = 0;
    int bottomOverlap = 0;

private:
    class FontDocHandler;

    Engine* m_engine;
};

} // namespace engine
