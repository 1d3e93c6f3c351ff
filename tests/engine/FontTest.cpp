// Bitmap fonts: glyph packing and text measuring.
#include "engine/Font.h"

#include "engine/AbstractDocHandler.h"
#include "engine/Params.h"
#include "engine/ParseXmlFile.h"
#include "engine/Surface.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class FontTest : public testing::Test {
protected:
    FontTest() {
        engine.setLooseFiles(true);
        engine.addImage("fonts/f.png", 100, 100);
    }

    // Each call writes the description under the same name with height 10, gap 1 and spaceWidth 4,
    // splices fontAttributes into the font tag, and expects the load to succeed.
    engine::Ref<engine::Font> load(const std::string& glyphs, const std::string& fontAttributes = "") {
        engine.addFile("fonts/f.xml", "<font image=\"fonts/f.png\" height=\"10\" gap=\"1\" spaceWidth=\"4\" " +
                                          fontAttributes + ">" + glyphs + "</font>");
        engine::Ref<engine::Font> font(new engine::Font(&engine));
        EXPECT_TRUE(font->load("fonts/f.xml"));
        return font;
    }

    testsupport::TestEngine engine;
};

TEST_F(FontTest, GlyphsArePackedRowByRowWithTheirMargin) {
    engine::Ref<engine::Font> font =
        load(R"(<glyph char="65" b="30"/><glyph char="66" b="30"/><glyph char="67" b="40"/>)");
    EXPECT_EQ(font->glyphRects['A'], engine::Rect<int>(1, 1, 31, 11));
    EXPECT_EQ(font->glyphRects['B'], engine::Rect<int>(33, 1, 63, 11));
    EXPECT_EQ(font->glyphRects['C'], engine::Rect<int>(1, 13, 41, 23)); // 64 + 40 + 2 > 100
}

// The character width is a + b + c less both overlaps, 1 + 8 + 1 - 1 - 1 = 8. 'z' and 'B' have no
// glyph, so each counts as the spaceWidth 4.
TEST_F(FontTest, WidthsFollowTheMetrics) {
    engine::Ref<engine::Font> font =
        load(R"(<glyph char="321" a="1" b="8" c="1"/><glyph char="66" b="0"/>)", R"(leftOverlap="1" rightOverlap="1")");
    EXPECT_TRUE(font->hasGlyph('A')); // 321 names character 65
    EXPECT_EQ(font->getCharWidth('A'), 8);
    EXPECT_EQ(font->getTextWidth("AA"), 16);
    EXPECT_FALSE(font->hasGlyph('B')); // no width, no glyph
    EXPECT_EQ(font->getTextWidth("AzB"), 8 + 4 + 4);
    EXPECT_EQ(font->getTextWidth(""), 0);
}

// The replaced glyph still uses its packed place: the first took columns 1..11, so the second
// lands at 13 and is 20 wide, and its a of 2 replaces the old metric.
TEST_F(FontTest, ASecondGlyphForACharacterReplacesIt) {
    engine::Ref<engine::Font> font = load(R"(<glyph char="65" b="10"/><glyph char="65" a="2" b="20"/>)");
    EXPECT_EQ(font->glyphRects['A'], engine::Rect<int>(13, 1, 33, 11));
    EXPECT_EQ(font->a['A'], 2);
}

// The summed metrics far exceed the int range; the expected widths stop at the largest int, both
// for one glyph and for three in a row.
TEST_F(FontTest, AbsurdMetricsDoNotOverflow) {
    engine::Ref<engine::Font> font =
        load(R"(<glyph char="65" a="2147483647" b="2147483647" c="2147483647"/><glyph char="66" b="5"/>)",
             R"(leftOverlap="-2147483648")");
    EXPECT_EQ(font->getCharWidth('A'), 2147483647);
    EXPECT_EQ(font->getTextWidth("AAA"), 2147483647);
}

TEST_F(FontTest, BrokenDescriptionsFailWithoutThrowing) {
    engine.addFile("fonts/broken.xml", "<font><glyph</font>");
    engine::Ref<engine::Font> font(new engine::Font(&engine));
    EXPECT_FALSE(font->load("fonts/broken.xml"));
    // A failed parse writes the file name to the engine log; a missing file makes load fail the
    // same way.
    EXPECT_NE(engine.log.find("XML File: fonts/broken.xml\n"), std::string::npos) << engine.log;
    EXPECT_FALSE(font->load("fonts/absent.xml"));
}

// A font the engine cannot give is a data warning, once per name, that says why and names the file that asked
// for it when one was being read.
TEST_F(FontTest, AFontThatCannotBeLoadedIsOneWarningNamingIt) {
    engine.addFile("fonts/broken.xml", "<font><glyph</font>");
    struct Case {
        const char* name;
        const char* warning;
    };
    const Case cases[] = {
        {"fonts/absent.xml", "WARNING: FONT \"fonts/absent.xml\" NOT LOADED: NO SUCH FILE\n"},
        {"../fonts/f.xml",
         "WARNING: FONT \"../fonts/f.xml\" NOT LOADED: NOT A RELATIVE PATH INSIDE THE CONTENT FOLDER\n"},
        {"/etc/f.xml", "WARNING: FONT \"/etc/f.xml\" NOT LOADED: NOT A RELATIVE PATH INSIDE THE CONTENT FOLDER\n"},
        {"fonts/broken.xml", "WARNING: FONT \"fonts/broken.xml\" NOT LOADED: THE FILE CANNOT BE READ AS A FONT\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.log.clear();
        EXPECT_FALSE(engine.getFont(c.name));
        // Asking again for the same name must not warn again, which the search past the first
        // warning checks.
        EXPECT_FALSE(engine.getFont(c.name));
        const size_t at = engine.log.find(c.warning);
        EXPECT_NE(at, std::string::npos) << engine.log;
        EXPECT_EQ(engine.log.find("WARNING: FONT", at + 1), std::string::npos) << "once: " << engine.log;
    }
    // No name, no font and nothing to say.
    engine.log.clear();
    EXPECT_FALSE(engine.getFont(""));
    EXPECT_EQ(engine.log.find("WARNING"), std::string::npos) << engine.log;

    // Asked for while a file is read, the warning names that file and the place.
    engine.addFile("layout.xml", "<screen>\n<text font=\"fonts/gone.xml\"/></screen>");
    struct FontAsker : engine::AbstractDocHandler {
        void startElement(const std::string& name, const engine::Params& attributes) override {
            if (name == "text") {
                engine::gEngine->getFont(attributes.getString("font", ""));
            }
        }
    };
    const engine::Ref<FontAsker> asker(new FontAsker());
    EXPECT_TRUE(engine::parseXmlFile("layout.xml", asker.get()));
    EXPECT_NE(engine.log.find("WARNING: FONT \"fonts/gone.xml\" NOT LOADED: NO SUCH FILE (XML File: layout.xml, "
                              "XML Location: near line 2"),
              std::string::npos)
        << engine.log;
}

} // namespace
