// The text gallery: the nine alignments with their anchors marked, a wrapped paragraph, the shadow,
// underline and strike-through, a grouped number and two times, drawn in a small pixel font through the
// software draw context and compared exactly with a committed golden picture.
#include "dxdriver/EngineSurface.h"
#include "engine/Container.h"
#include "engine/DrawContext.h"
#include "engine/Font.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "tests/support/HeadlessRender.h"
#include "tests/support/PixelTestEngine.h"
#include "tools/TextItem.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

// A 5 x 7 font: each glyph is seven rows, bit 4 the leftmost pixel. Lower case uses the capitals.
struct Glyph {
    char character;
    std::array<uint8_t, 7> rows;
};
constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}}, {'\\', {0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00}},
};

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr uint32_t kWhite = 0xffffffffu;

// Glyphs 5 pixels wide in cells of 6, 10 rows high with one row of overlap above and below: lines of 8.
engine::Ref<engine::Font> pixelFont(testsupport::PixelTestEngine& engine) {
    engine::Ref<engine::Font> font(new engine::Font(&engine));
    // Cleared first: new surfaces start with whatever the memory held.
    engine::Ref<dxdriver::EngineSurface> image = testsupport::solidPicture(128, 128, 0);
    image->setPixelKind(engine::kPixelAlphaBlend, 0);
    font->image = image;
    font->height = 10;
    font->topOverlap = 1;
    font->bottomOverlap = 1;
    font->spaceWidth = 4;
    font->gap = 1;
    const auto add = [&](char character, const Glyph& glyph) {
        const auto code = static_cast<unsigned char>(character);
        font->addGlyph(code, 0, 5, 1);
        const engine::Rect<int>& cell = font->glyphRects[code];
        const dxdriver::LockedArea area = *image->lockAll();
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 5; ++x) {
                if (glyph.rows[static_cast<size_t>(y)] & (0x10 >> x)) {
                    area.row(cell.top + 2 + y)[cell.left + x] = kWhite;
                }
            }
        }
        image->unlock();
    };
    for (const Glyph& glyph : kGlyphs) {
        add(glyph.character, glyph);
        if (glyph.character >= 'A' && glyph.character <= 'Z') {
            add(static_cast<char>(glyph.character - 'A' + 'a'), glyph);
        }
    }
    return font;
}

class TextGalleryTest : public testing::Test {
protected:
    engine::Ref<TextItem> add(const std::string& text, float x, float y, int xAlign = 0, int yAlign = 0,
                              const engine::Color& colour = {1.0f, 1.0f, 1.0f, 1.0f}) {
        engine::Ref<TextItem> item(new TextItem());
        item->setPosition(x, y);
        item->setXAlign(xAlign);
        item->setYAlign(yAlign);
        // Multiplying tints the white glyphs; the rules are drawn in the same colour.
        item->setColor(colour);
        item->setColorMode(engine::kColorModeMultiply);
        item->setFont(m_font.get());
        item->setString(text);
        m_root->addChild(item.get());
        return item;
    }

    // A red 3 x 3 mark centred on an anchor.
    void mark(float x, float y) {
        engine::Ref<engine::Image> dot(new engine::Image(m_dot.get()));
        dot->setPosition(x - 1.0f, y - 1.0f);
        m_root->addChild(dot.get());
    }

    void build() {
        const char* const names[3][3] = {{"TOP LEFT", "TOP CENTRE", "TOP RIGHT"},
                                         {"MIDDLE LEFT", "MIDDLE", "MIDDLE RIGHT"},
                                         {"BOTTOM LEFT", "BOTTOM", "BOTTOM RIGHT"}};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                const float x = 55.0f + 105.0f * static_cast<float>(col);
                const float y = 24.0f + 40.0f * static_cast<float>(row);
                add(std::string(names[row][col]) + "\\nline 2", x, y, col, row);
                mark(x, y);
            }
        }
        engine::Ref<TextItem> wrapped(new TextItem());
        wrapped->wrapWidth = 140;
        wrapped->setFont(m_font.get());
        m_root->addChild(wrapped.get());
        wrapped->setPosition(8.0f, 136.0f);
        wrapped->setString(
            "The quick brown fox jumps over the lazy dog, then a word too long: ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        add("Shadow", 168.0f, 136.0f, 0, 0, {1.0f, 0.9f, 0.2f, 1.0f})->style = TextItem::kShadow;
        add("Underlined", 168.0f, 152.0f, 0, 0, {0.5f, 1.0f, 0.6f, 1.0f})->style = TextItem::kUnderline;
        add("Struck out", 168.0f, 168.0f, 0, 0, {1.0f, 0.6f, 0.6f, 1.0f})->style = TextItem::kStrikethrough;
        add("", 168.0f, 184.0f)->setNumber(1234567, "Score ");
        add("", 168.0f, 200.0f)->setTime(75);
        add("", 240.0f, 200.0f)->setTime(5, true);
        engine::Ref<TextItem> all = add("All three", 312.0f, 232.0f, 2, 2, {0.6f, 0.8f, 1.0f, 1.0f});
        all->style = TextItem::kUnderline | TextItem::kStrikethrough | TextItem::kShadow;
    }

    testsupport::PixelTestEngine m_engine;
    engine::Ref<engine::Font> m_font = pixelFont(m_engine);
    engine::Ref<dxdriver::EngineSurface> m_dot = testsupport::solidPicture(3, 3, 0xffff0000u);
    engine::Ref<engine::Container> m_root{new engine::Container()};
};

TEST_F(TextGalleryTest, MatchesTheGoldenPicture) {
    build();
    const engine::Ref<dxdriver::EngineSurface> frame =
        testsupport::renderTree(m_root.get(), kWidth, kHeight, engine::Color{0.12f, 0.16f, 0.3f, 1.0f});
    const testsupport::GoldenResult result =
        testsupport::compareWithGolden(*frame, QUILLAMOOR_FIXTURES "/text_gallery.png", ".", "text_gallery");
    EXPECT_TRUE(result.same) << result.message;
}

} // namespace
