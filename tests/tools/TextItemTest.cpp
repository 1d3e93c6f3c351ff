// Tests of the text item: line building with and without wrapping, bounds for every alignment, numbers
// and times, the missing font, and the draw calls of the shadow, underline and strike-through.
#include "tools/TextItem.h"

#include "engine/DrawContext.h"
#include "engine/Ref.h"
#include "engine/Surface.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class TextItemTest : public testing::Test {
protected:
    // Every printable character is 6 pixels wide (a 1, b 4, c 1), "i" 2 and a space 3; lines are 8
    // pixels high (height 10 less one pixel of overlap above and below).
    TextItemTest() {
        m_font->image = m_engine.createSurface(256, 256);
        m_font->height = 10;
        m_font->topOverlap = 1;
        m_font->bottomOverlap = 1;
        m_font->spaceWidth = 3;
        for (int c = 33; c < 127; ++c) {
            m_font->addGlyph(static_cast<unsigned char>(c), 1, c == 'i' ? 0 : 4, 1);
        }
        m_item->setFont(m_font.get());
    }

    Lines linesOf(const std::string& text, int wrapWidth = 0) {
        m_item->wrapWidth = wrapWidth;
        m_item->setString(text);
        return m_item->getLines();
    }

    testsupport::TestEngine m_engine;
    engine::Ref<engine::Font> m_font{new engine::Font(&m_engine)};
    engine::Ref<TextItem> m_item{new TextItem()};
};

TEST_F(TextItemTest, LinesBreakOnlyAtBackslashNWithoutAWrapWidth) {
    const std::pair<std::string, Lines> cases[] = {
        {"A\\nB", {"A", "B"}},
        {"A\nB", {"A\nB"}}, // a real newline is an ordinary character
        {"", {""}},
        {"A\\n", {"A", ""}},
        {"\\n\\n", {"", "", ""}},
        {"end\\", {"end\\"}}, // a trailing backslash is an ordinary character
        {"a\\tb \\\\n", {"a\\tb \\", ""}},
        {"a very long line that no wrap width cuts", {"a very long line that no wrap width cuts"}},
    };
    for (const auto& [text, lines] : cases) {
        EXPECT_EQ(linesOf(text), lines) << text;
    }
}

TEST_F(TextItemTest, WrappingBreaksAtTheLastSpaceOrWhereAWordRunsOver) {
    struct Case {
        std::string text;
        int wrap;
        Lines lines;
    };
    const Case cases[] = {
        {"ab cd", 40, {"ab cd"}},                    // 27 pixels fit
        {"hello world", 40, {"hello", "world"}},     // the space at the break belongs to no line
        {"one two three", 40, {"one two", "three"}}, // the space that ran over is the break
        {"ABCDEFGHJK", 40, {"ABCDEF", "GHJK"}},      // no space: G ran over and begins the next line
        {"ABCDEFGHJKLMNOPQRS", 40, {"ABCDEF", "GHJKLM", "NOPQRS"}},
        {"ab\\ncd ef", 40, {"ab", "cd ef"}},        // an explicit break resets the width
        {"ABCDEF\\nGH", 37, {"ABCDEF", "GH"}},      // ... without testing the width at the break
        {"ABC DEF GHJ", 30, {"ABC", "DEF", "GHJ"}}, // the running width restarts after a break
        {"ABCDEF\\", 40, {"ABCDEF", "\\"}},         // a trailing backslash is measured as itself
        {"AB\\tC", 24, {"AB\\t", "C"}},             // an escaped character is measured without its backslash
        {"", 40, {""}},
        {"ab\\n", 40, {"ab", ""}},
        {"W", 1, {"W"}}, // one character wider than the line stays alone, without an empty line before it
        {"iiiiiiiiii", 40, {"iiiiiiiiii"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(linesOf(c.text, c.wrap), c.lines) << c.text << " at " << c.wrap;
    }
}

TEST_F(TextItemTest, EveryCharacterButTheSpacesAtBreaksEndsUpInExactlyOneLine) {
    const std::string text = "The quick brown fox jumps over the lazy dog, twice: Pack my box with five dozen jugs";
    for (int wrap = 1; wrap <= 200; wrap += 7) {
        const Lines lines = linesOf(text, wrap);
        std::string joined;
        for (const std::string& line : lines) {
            joined += line;
        }
        std::string withoutSpaces;
        for (const char c : text) {
            withoutSpaces += c == ' ' ? "" : std::string(1, c);
        }
        std::string joinedWithoutSpaces;
        for (const char c : joined) {
            joinedWithoutSpaces += c == ' ' ? "" : std::string(1, c);
        }
        EXPECT_EQ(joinedWithoutSpaces, withoutSpaces) << wrap;
        // At most one space goes per break.
        EXPECT_LE(text.size() - joined.size(), lines.size() - 1) << wrap;
    }
}

TEST_F(TextItemTest, BoundsSurroundThePositionForEachOfTheNineAlignments) {
    m_item->setPosition(100.0f, 50.0f);
    m_item->setString("AB\\nABCD\\nA"); // widest 24, three lines of 8
    struct Case {
        int x;
        int y;
        engine::Rect<float> bounds;
    };
    const Case cases[] = {
        {0, 0, {100, 50, 124, 74}}, {1, 0, {88, 50, 112, 74}}, {2, 0, {76, 50, 100, 74}},
        {0, 1, {100, 38, 124, 62}}, {1, 1, {88, 38, 112, 62}}, {2, 1, {76, 38, 100, 62}},
        {0, 2, {100, 26, 124, 50}}, {1, 2, {88, 26, 112, 50}}, {2, 2, {76, 26, 100, 50}},
    };
    for (const Case& c : cases) {
        m_item->setXAlign(c.x);
        m_item->setYAlign(c.y);
        m_item->updateBounds();
        EXPECT_EQ(m_item->getBounds(), c.bounds) << c.x << ", " << c.y;
    }
    // The scale stretches the text about its position.
    m_item->setScale(2.0f, 0.5f);
    m_item->updateBounds();
    EXPECT_EQ(m_item->getBounds(), engine::Rect<float>(52, 38, 100, 50));
}

TEST_F(TextItemTest, AnEmptyTextIsOneEmptyLineOfZeroWidth) {
    m_item->setPosition(10.0f, 20.0f);
    m_item->setString("");
    EXPECT_EQ(m_item->getLines(), Lines{""});
    EXPECT_EQ(m_item->getBounds(), engine::Rect<float>(10, 20, 10, 28));
}

TEST_F(TextItemTest, NumbersAndTimesAreOneLineOfFormattedText) {
    m_item->setNumber(1234567, "Score\\n");
    EXPECT_EQ(m_item->getString(), "Score\\n1,234,567");
    EXPECT_EQ(m_item->getLines(), Lines{"Score\\n1,234,567"});
    m_item->setNumber(-42);
    EXPECT_EQ(m_item->getLines(), Lines{"-42"});

    const std::tuple<int, bool, const char*> times[] = {
        {75, false, "1:15"}, {5, false, "5"}, {5, true, "0:05"}, {3725, false, "1:02:05"}, {0, true, "0:00"}};
    for (const auto& [seconds, forceMinutes, text] : times) {
        m_item->setTime(seconds, forceMinutes);
        EXPECT_EQ(m_item->getLines(), Lines{text}) << seconds << " " << forceMinutes;
    }
    m_item->setTime(75);
    EXPECT_EQ(m_item->getBounds().right - m_item->getBounds().left, 24.0f);
}

TEST_F(TextItemTest, WithoutAFontTheTextWaitsAndADebugLineSaysSo) {
    engine::Ref<TextItem> item(new TextItem());
    item->setString("");
    EXPECT_EQ(m_engine.log, ""); // neither a name nor a text: nothing to say
    item->setName("title");
    item->setString("Hi\\nthere");
    EXPECT_EQ(m_engine.log,
              "setting Item String on a Text Item with no font! (name:\"title\" string:\"Hi\\nthere\")\n");
    EXPECT_TRUE(item->getLines().empty());
    item->updateBounds();
    EXPECT_EQ(item->getBounds(), engine::Rect<float>());
    item->setFont(m_font.get());
    EXPECT_EQ(item->getLines(), (Lines{"Hi", "there"}));

    // A font the engine cannot load leaves the item without one, its lines kept.
    item->setFontName("fonts/missing.xml");
    EXPECT_EQ(item->getFont(), nullptr);
    EXPECT_EQ(item->getLines(), (Lines{"Hi", "there"}));
}

TEST_F(TextItemTest, OnlyAChangedAlignmentMarksTheBoundsDirty) {
    m_item->setString("x");
    m_item->updateBounds();
    ASSERT_EQ(m_item->getSubtreeFlags() & engine::kFlagBoundsDirty, 0u);
    m_item->setXAlign(0);
    m_item->setYAlign(0);
    EXPECT_EQ(m_item->getSubtreeFlags() & engine::kFlagBoundsDirty, 0u);
    m_item->setYAlign(2);
    EXPECT_NE(m_item->getSubtreeFlags() & engine::kFlagBoundsDirty, 0u);
}

class TextItemDrawTest : public TextItemTest {
protected:
    // Draws the item as a container would: one pushed state, prepared by the item.
    void draw() {
        m_ctx->pushState();
        m_item->prepareDraw(m_ctx.get());
        m_item->draw(m_ctx.get());
        m_ctx->popState();
    }

    engine::Ref<testsupport::RecordingDrawContext> m_ctx{new testsupport::RecordingDrawContext()};
};

TEST_F(TextItemDrawTest, TheShadowIsDrawnFirstOffsetBlackAndAtHalfOpacity) {
    m_item->setPosition(10.0f, 20.0f);
    m_item->setOpacity(0.8f);
    m_item->style = TextItem::kShadow;
    m_item->setString("AB");
    draw();
    const auto images = m_ctx->images();
    ASSERT_EQ(images.size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        const engine::DrawState& shadow = images[i]->state;
        EXPECT_EQ(shadow.translation, (engine::Vector2<float>{12.0f, 22.0f}));
        EXPECT_FLOAT_EQ(shadow.opacity, 0.4f);
        EXPECT_EQ(images[i]->colorMode, engine::kColorModeAdd);
        EXPECT_EQ(shadow.color.r, -1.0f);
        EXPECT_EQ(shadow.color.a, 1.0f);
        const engine::DrawState& text = images[i + 2]->state;
        EXPECT_EQ(text.translation, (engine::Vector2<float>{10.0f, 20.0f}));
        EXPECT_FLOAT_EQ(text.opacity, 0.8f);
        EXPECT_EQ(images[i + 2]->colorMode, engine::kColorModeNone);
        EXPECT_EQ(images[i]->x, images[i + 2]->x);
    }
}

TEST_F(TextItemDrawTest, NothingIsDrawnForAnEmptyTextAHiddenItemOrNoOpacity) {
    m_item->setString("");
    draw();
    m_item->setString("A");
    m_item->suppressedFlags = engine::kFlagVisible;
    draw();
    m_item->suppressedFlags = 0;
    m_item->setOpacity(0.0f);
    draw();
    EXPECT_TRUE(m_ctx->calls.empty());
}

TEST_F(TextItemDrawTest, LinesStepDownFromAnAnchorPlacedByTheVerticalAlignment) {
    m_item->setString("AB\\nABCD\\nA");
    m_item->style = TextItem::kUnderline | TextItem::kStrikethrough;
    struct Case {
        int x;
        int y;
        float firstY;  // the first line's anchor
        int strikeTop; // strike-through and underline of the first line, relative to its anchor
        int underTop;
        int ruleLeft; // of the first line, 12 pixels wide
    };
    const Case cases[] = {{0, 0, 0.0f, 4, 8, 0}, {1, 1, -8.0f, 0, 4, -6}, {2, 2, -16.0f, -4, 0, -12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        m_ctx->calls.clear();
        m_item->setXAlign(c.x);
        m_item->setYAlign(c.y);
        draw();
        std::vector<const testsupport::RecordingDrawContext::Call*> rects;
        std::vector<float> lineY;
        for (const auto& call : m_ctx->calls) {
            if (call.op == "drawRect") {
                rects.push_back(&call);
                lineY.push_back(call.state.translation.y);
            }
            EXPECT_EQ(call.state.getHAlign(), c.x);
            EXPECT_EQ(call.state.getVAlign(), c.y);
        }
        ASSERT_EQ(rects.size(), 6u); // strike-through then underline, per line
        EXPECT_EQ(lineY,
                  (std::vector<float>{c.firstY, c.firstY, c.firstY + 8, c.firstY + 8, c.firstY + 16, c.firstY + 16}));
        EXPECT_EQ(rects[0]->rect, engine::Rect<int>(c.ruleLeft, c.strikeTop, c.ruleLeft + 12, c.strikeTop + 1));
        EXPECT_EQ(rects[1]->rect, engine::Rect<int>(c.ruleLeft, c.underTop, c.ruleLeft + 12, c.underTop + 1));
    }
}

TEST_F(TextItemDrawTest, AScaledItemStepsItsLinesByTheScaledLineHeight) {
    m_item->setString("A\\nB\\nC");
    m_item->setYAlign(1);
    m_item->setScale(2.0f);
    draw();
    const auto images = m_ctx->images();
    ASSERT_EQ(images.size(), 3u);
    // Lines of 8 at scale 2: anchors 16 apart, the middle line on the position.
    EXPECT_EQ(images[0]->state.translation.y, -16.0f);
    EXPECT_EQ(images[1]->state.translation.y, 0.0f);
    EXPECT_EQ(images[2]->state.translation.y, 16.0f);
}

} // namespace
