// Bitmap fonts: reading the description and packing the glyphs.
#include "engine/Font.h"

#include "engine/AbstractDocHandler.h"
#include "engine/Engine.h"
#include "engine/Params.h"
#include "engine/Surface.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>

namespace engine {

namespace {

int clampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

// Fills a font from its description; only element starts matter, and nesting does not.
class Font::FontDocHandler final : public AbstractDocHandler {
public:
    explicit FontDocHandler(Font& font) : m_font(font) {}

    void startElement(const std::string& name, const Params& attributes) override {
        if (name == "font") {
            readFont(attributes);
        } else if (name == "glyph") {
            // Only the low 8 bits of the code name a character.
            m_font.addGlyph(static_cast<unsigned char>(attributes.getInt("char", 0) & 0xff), attributes.getInt("a", 0),
                            attributes.getInt("b", 0), attributes.getInt("c", 0));
        }
    }

private:
    void readFont(const Params& attributes) {
        const std::string imageName = attributes.getString("image", "");
        m_font.image = m_font.m_engine->getImage(imageName);
        m_font.height = attributes.getInt("height", 0);
        m_font.spaceWidth = attributes.getInt("spaceWidth", 0);
        m_font.gap = attributes.getInt("gap", 0);
        m_font.leftOverlap = attributes.getInt("leftOverlap", 0);
        m_font.rightOverlap = attributes.getInt("rightOverlap", 0);
        m_font.topOverlap = attributes.getInt("topOverlap", 0);
        m_font.bottomOverlap = attributes.getInt("bottomOverlap", 0);
        m_font.cursorX = 0;
        m_font.cursorY = 0;
    }

    Font& m_font;
};

Font::Font(Engine* engine) : m_engine(engine) {}

Font::~Font() = default;

bool Font::load(const std::string& name) {
    FontDocHandler handler(*this);
    try {
        return m_engine->parseXmlResource(name, &handler);
    } catch (const std::exception& e) {
        // A font that fails to load is not fatal, but the reason names the file at fault.
        m_engine->logPrintf("Font not loaded: %s\n", e.what());
        return false;
    }
}

bool Font::loadFromFile(const std::string& path) {
    FontDocHandler handler(*this);
    return m_engine->parseXmlFile(path, &handler);
}

bool Font::hasGlyph(unsigned char character) const {
    const Rect<int>& r = glyphRects[character];
    return r.left < r.right && r.top < r.bottom;
}

int Font::getCharWidth(unsigned char character) const {
    if (!hasGlyph(character)) {
        return spaceWidth;
    }
    return clampToInt(int64_t{a[character]} + b[character] + c[character] - leftOverlap - rightOverlap);
}

int Font::getTextWidth(const char* text) const {
    int64_t width = 0;
    for (const char* p = text; *p; ++p) {
        width += getCharWidth(static_cast<unsigned char>(*p));
    }
    return clampToInt(width);
}

void Font::addGlyph(unsigned char character, int glyphA, int glyphB, int glyphC) {
    a[character] = glyphA;
    b[character] = glyphB;
    c[character] = glyphC;
    // Metrics come from data: the packing is done in 64 bits so absurd values cannot overflow.
    const int64_t margin = 2LL * gap;
    // Without an image there is no width to wrap at: glyphs then stay on one row.
    if (image && image->getWidth() < int64_t{cursorX} + glyphB + margin) {
        cursorY = clampToInt(cursorY + int64_t{height} + margin);
        cursorX = 0;
    }
    const int left = clampToInt(int64_t{cursorX} + gap);
    const int top = clampToInt(int64_t{cursorY} + gap);
    glyphRects[character] = Rect<int>(left, top, clampToInt(int64_t{left} + glyphB), clampToInt(int64_t{top} + height));
    cursorX = clampToInt(cursorX + int64_t{glyphB} + margin);
}

} // namespace engine
