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
#include "tests/tools/PixelFont.h"
#include "tools/TextItem.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

// The frame that renderTree draws, in pixels. The grid anchors and the lower-right anchor at (312,
// 232) used by build all lie inside it.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

class TextGalleryTest : public testing::Test {
protected:
    // Builds one text item at (x, y), adds it under m_root and returns the reference, so a caller
    // can set a style on the result. Per axis, alignment 0 is left or top, 1 is centre and 2 is
    // right or bottom.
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
        // Each mark is its own Image over the one shared red surface. Shifting by one pixel each
        // way puts the anchor on the centre pixel of the 3 x 3 dot.
        engine::Ref<engine::Image> dot(new engine::Image(m_dot.get()));
        dot->setPosition(x - 1.0f, y - 1.0f);
        m_root->addChild(dot.get());
    }

    void build() {
        const char* const names[3][3] = {{"TOP LEFT", "TOP CENTRE", "TOP RIGHT"},
                                         {"MIDDLE LEFT", "MIDDLE", "MIDDLE RIGHT"},
                                         {"BOTTOM LEFT", "BOTTOM", "BOTTOM RIGHT"}};
        // The column picks the horizontal alignment and the row picks the vertical one. Anchors
        // run at x 55, 160, 265 and y 24, 64, 104, so each label sits where its alignment puts it
        // relative to its red mark.
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                const float x = 55.0f + 105.0f * static_cast<float>(col);
                const float y = 24.0f + 40.0f * static_cast<float>(row);
                // The two characters backslash and n break the line, while a real newline would
                // not, so every label has two lines.
                add(std::string(names[row][col]) + "\\nline 2", x, y, col, row);
                mark(x, y);
            }
        }
        // This item is built by hand and keeps the default colour and colour mode, unlike the
        // items made by add.
        engine::Ref<TextItem> wrapped(new TextItem());
        // The wrap width is set before setString, which builds the lines. The alphabet has no
        // space, so it is cut where a letter runs past 140 pixels.
        wrapped->wrapWidth = 140;
        wrapped->setFont(m_font.get());
        m_root->addChild(wrapped.get());
        wrapped->setPosition(8.0f, 136.0f);
        wrapped->setString(
            "The quick brown fox jumps over the lazy dog, then a word too long: ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        add("Shadow", 168.0f, 136.0f, 0, 0, {1.0f, 0.9f, 0.2f, 1.0f})->style = TextItem::kShadow;
        add("Underlined", 168.0f, 152.0f, 0, 0, {0.5f, 1.0f, 0.6f, 1.0f})->style = TextItem::kUnderline;
        add("Struck out", 168.0f, 168.0f, 0, 0, {1.0f, 0.6f, 0.6f, 1.0f})->style = TextItem::kStrikethrough;
        // setNumber groups the digits in threes behind the prefix, giving "Score 1,234,567".
        add("", 168.0f, 184.0f)->setNumber(1234567, "Score ");
        // 75 seconds is written "1:15". On the next line, 5 seconds with minutes forced is written
        // "0:05".
        add("", 168.0f, 200.0f)->setTime(75);
        add("", 240.0f, 200.0f)->setTime(5, true);
        // Right and bottom alignment at (312, 232) puts the combined styles 8 pixels in from the
        // frame's lower-right corner.
        engine::Ref<TextItem> all = add("All three", 312.0f, 232.0f, 2, 2, {0.6f, 0.8f, 1.0f, 1.0f});
        all->style = TextItem::kUnderline | TextItem::kStrikethrough | TextItem::kShadow;
    }

    // Declared before m_font and m_dot, so the engine is constructed before their initialisers use
    // it.
    testsupport::PixelTestEngine m_engine;
    // The whole alphabet; lower case uses the capitals.
    engine::Ref<engine::Font> m_font = toolstest::pixelFont(
        m_engine, toolstest::pixelGlyphs("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:,.-!\\"), 128, true);
    engine::Ref<dxdriver::EngineSurface> m_dot = testsupport::solidPicture(3, 3, 0xffff0000u);
    engine::Ref<engine::Container> m_root{new engine::Container()};
};

TEST_F(TextGalleryTest, MatchesTheGoldenPicture) {
    build();
    const engine::Ref<dxdriver::EngineSurface> frame =
        testsupport::renderTree(m_root.get(), kWidth, kHeight, engine::Color{0.12f, 0.16f, 0.3f, 1.0f});
    const testsupport::GoldenResult result =
        testsupport::compareWithGolden(*frame, QUILLAMOOR_FIXTURES "/text_gallery.png", ".", "text_gallery");
    // The message from the comparison is printed when the pictures differ.
    EXPECT_TRUE(result.same) << result.message;
}

} // namespace
