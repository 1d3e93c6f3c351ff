// Glyphs are packed exactly as the engine unpacks them: row by row in the order of the description, each
// with a margin of the gap, a new row whenever the next glyph would pass the image's right edge.
#include "devtools/assetgen/FontBuilder.h"

#include "devtools/support/ImageWriters.h"

#include <algorithm>
#include <cmath>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stdexcept>
#include <vector>

namespace assetgen {

namespace {

// The empty margin on each side of a glyph in the image, also written as the XML's gap, so
// neighbouring glyphs are 2*kGap apart.
constexpr int kGap = 1;
// The shadow's opacity as a share of the glyph's own coverage.
constexpr float kShadowStrength = 0.6f;
constexpr uint8_t kInk[3] = {16, 18, 34}; // the outline's and the shadow's colour

// The Unicode code points of CP1252's bytes 128 to 159; 0 where the code page defines none.
constexpr uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Bytes 128 to 159 go through the table; every other byte is taken as its own code point. A result
// of 0 means the byte has no character.
uint32_t unicodeOf(int code) {
    return code >= 128 && code < 160 ? kCp1252High[code - 128] : static_cast<uint32_t>(code);
}

// a, b and c are the left bearing, the cell width and the right bearing in pixels; a + b + c
// equals the rounded advance.
struct Glyph {
    int code = 0;
    int a = 0, b = 0, c = 0;
    std::vector<float> coverage; // b x cell height: the glyph itself
};

// Owns the FreeType library and the one face that open loads. The destructor frees the face before
// the library, so the FT_Face from open is valid only while this object lives.
class Library {
public:
    Library() {
        if (FT_Init_FreeType(&m_library) != 0) {
            throw std::runtime_error("FreeType cannot start");
        }
    }
    ~Library() {
        if (m_face != nullptr) {
            FT_Done_Face(m_face);
        }
        FT_Done_FreeType(m_library);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    FT_Face open(const FontRequest& request) {
        if (FT_New_Face(m_library, request.faceFile.c_str(), 0, &m_face) != 0) {
            throw std::runtime_error("font \"" + request.name + "\": cannot open " + request.faceFile);
        }
        if (FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(request.pixelSize)) != 0) {
            throw std::runtime_error("font \"" + request.name + "\": the face has no size " +
                                     std::to_string(request.pixelSize));
        }
        return m_face;
    }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

// FreeType metrics are 26.6 fixed point; this rounds up to whole pixels, so 833 (about 13.02 px)
// becomes 14.
int ceilPixels(FT_Pos value) {
    return static_cast<int>((value + 63) / 64);
}

} // namespace

FontFiles buildFont(const FontRequest& request, const std::string& imageName) {
    Library library;
    FT_Face face = library.open(request);
    const int ascent = ceilPixels(face->size->metrics.ascender);
    const int descent = ceilPixels(-face->size->metrics.descender);
    const int pad = request.outline;
    // The cell holds ascent and descent, the outline above and below, and the shadow below; ascent
    // 12, descent 4, outline 1 and shadow 2 give a cell 20 high.
    const int cellHeight = ascent + descent + 2 * pad + request.shadow;

    std::vector<Glyph> glyphs;
    int spaceWidth = 0;
    // Codes are visited from 32 upward, which is also the order of packing and of the XML list;
    // codes below 32 are never included.
    for (int code = 32; code < 256; ++code) {
        const uint32_t unicode = unicodeOf(code);
        // Characters the face lacks are skipped, so the font simply does not have them.
        if (unicode == 0 || FT_Get_Char_Index(face, unicode) == 0) {
            continue;
        }
        if (FT_Load_Char(face, unicode, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
            throw std::runtime_error("font \"" + request.name + "\": character " + std::to_string(code) +
                                     " fails to render");
        }
        const FT_GlyphSlot slot = face->glyph;
        // The advance rounds to the nearest pixel by adding 32 before dividing, while the line
        // metrics above round up.
        const int advance = static_cast<int>((slot->advance.x + 32) / 64);
        if (code == 32) {
            spaceWidth = advance;
        }
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.width == 0 || bitmap.rows == 0) {
            // No ink (the space, the no-break space): a blank glyph as wide as the advance, so that the
            // character counts as one the font has (an edit box takes only those) and keeps its width.
            if (advance > 0) {
                Glyph blank;
                blank.code = code;
                blank.b = advance;
                blank.coverage.assign(static_cast<size_t>(advance) * static_cast<size_t>(cellHeight), 0.0f);
                glyphs.push_back(std::move(blank));
            }
            continue;
        }
        Glyph glyph;
        glyph.code = code;
        // The cell widens the bitmap by the outline on both sides and by the shadow on the right.
        // a moves left by the outline so the ink stays where FreeType placed it, and c takes what
        // is left of the advance, which can be negative.
        glyph.b = static_cast<int>(bitmap.width) + 2 * pad + request.shadow;
        glyph.a = slot->bitmap_left - pad;
        glyph.c = advance - glyph.a - glyph.b;
        glyph.coverage.assign(static_cast<size_t>(glyph.b) * static_cast<size_t>(cellHeight), 0.0f);
        // bitmap_top counts up from the baseline, which sits at pad + ascent in the cell; pad 1,
        // ascent 12 and bitmap_top 9 put the first ink row at 4.
        const int top = pad + ascent - slot->bitmap_top;
        for (int y = 0; y < static_cast<int>(bitmap.rows); ++y) {
            const int row = top + y;
            if (row < 0 || row >= cellHeight) {
                continue; // ink beyond the face's ascent or descent is cut, as the cell holds only the line
            }
            for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
                // The ink starts pad columns in, leaving room for the outline on the left; the
                // shadow's extra columns lie on the right.
                glyph.coverage[static_cast<size_t>(row * glyph.b + pad + x)] =
                    bitmap.buffer[y * bitmap.pitch + x] / 255.0f;
            }
        }
        glyphs.push_back(std::move(glyph));
    }

    // The engine's packing, run ahead to find the image's height.
    const int imageWidth = request.pixelSize >= 32 ? 1024 : request.pixelSize >= 16 ? 512 : 256;
    std::vector<std::pair<int, int>> places;
    int cursorX = 0;
    int cursorY = 0;
    for (const Glyph& glyph : glyphs) {
        // A new row starts when the glyph and its two gaps would pass the right edge: width 256,
        // cursor 240 and a glyph 15 wide give 257, so the glyph wraps.
        if (imageWidth < cursorX + glyph.b + 2 * kGap) {
            cursorY += cellHeight + 2 * kGap;
            cursorX = 0;
        }
        places.emplace_back(cursorX + kGap, cursorY + kGap);
        cursorX += glyph.b + 2 * kGap;
    }
    // The last row's top plus one cell and its gaps, so the image ends right after the last row.
    const int imageHeight = cursorY + cellHeight + 2 * kGap;

    // Premultiplied layers, back to front: shadow, outline, glyph.
    std::vector<float> alpha(static_cast<size_t>(imageWidth) * static_cast<size_t>(imageHeight), 0.0f);
    std::vector<float> white(alpha.size(), 0.0f);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& glyph = glyphs[i];
        auto coverageAt = [&](int x, int y) {
            return x < 0 || y < 0 || x >= glyph.b || y >= cellHeight
                       ? 0.0f
                       : glyph.coverage[static_cast<size_t>(y * glyph.b + x)];
        };
        for (int y = 0; y < cellHeight; ++y) {
            for (int x = 0; x < glyph.b; ++x) {
                const float ink = coverageAt(x, y);
                // The shadow is the glyph's own coverage moved down and right by the shadow
                // distance, at reduced strength.
                float back = request.shadow > 0 ? kShadowStrength * coverageAt(x - request.shadow, y - request.shadow) : 0.0f;
                for (int dy = -pad; dy <= pad; ++dy) {
                    for (int dx = -pad; dx <= pad; ++dx) {
                        // A disc with a soft rim: the ring is as smooth as the glyph's own edges.
                        const float reach =
                            std::clamp(pad + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.0f, 1.0f);
                        // The outline is the strongest neighbour coverage weighted by reach. With
                        // pad 1, a side neighbour counts 0.5 (1.5 − 1) and a diagonal about 0.09
                        // (1.5 − 1.41).
                        back = std::max(back, reach * coverageAt(x + dx, y + dy));
                    }
                }
                const size_t at = static_cast<size_t>(places[i].second + y) * static_cast<size_t>(imageWidth) +
                                  static_cast<size_t>(places[i].first + x);
                // The glyph is composited over the dark layers: alpha = ink + back·(1 − ink),
                // while white holds only the glyph's premultiplied white.
                alpha[at] = ink + back * (1 - ink);
                white[at] = ink;
            }
        }
    }

    devtools::PngImage image;
    image.width = imageWidth;
    image.height = imageHeight;
    image.colourType = devtools::PngImage::Rgba;
    image.samples.reserve(alpha.size() * 4);
    for (size_t i = 0; i < alpha.size(); ++i) {
        for (int channel = 0; channel < 3; ++channel) {
            // The premultiplied colour is white from the glyph plus the ink colour for the rest of
            // the coverage. Alpha 1 with white 0.5 gives 0.5·255 + 0.5·16 = 135.5 in red, rounded
            // to 136.
            const float premultiplied = white[i] * 255.0f + (alpha[i] - white[i]) * kInk[channel];
            // Fully transparent pixels get colour 0, so there is no division by zero.
            const float straight = alpha[i] > 0 ? premultiplied / alpha[i] : 0.0f;
            image.samples.push_back(static_cast<uint16_t>(std::lround(std::clamp(straight, 0.0f, 255.0f))));
        }
        image.samples.push_back(static_cast<uint16_t>(std::lround(alpha[i] * 255.0f)));
    }

    // topOverlap and bottomOverlap give how far the cell reaches past the text line: the outline
    // above, and the outline plus the shadow below.
    std::string xml = "<font face=\"" + std::string(face->family_name) + " " + face->style_name + " " +
                      std::to_string(request.pixelSize) + "\" image=\"" + imageName + "\" height=\"" +
                      std::to_string(cellHeight) + "\" spaceWidth=\"" + std::to_string(spaceWidth) + "\" gap=\"" +
                      std::to_string(kGap) + "\" leftOverlap=\"0\" rightOverlap=\"0\" topOverlap=\"" +
                      std::to_string(pad) + "\" bottomOverlap=\"" + std::to_string(pad + request.shadow) + "\">\n";
    for (const Glyph& glyph : glyphs) {
        xml += "  <glyph char=\"" + std::to_string(glyph.code) + "\" a=\"" + std::to_string(glyph.a) + "\" b=\"" +
               std::to_string(glyph.b) + "\" c=\"" + std::to_string(glyph.c) + "\"/>\n";
    }
    xml += "</font>\n";
    return FontFiles{xml, devtools::writePng(image)};
}

} // namespace assetgen
