// The character's quotes and their bubble: the widths of composed bubbles, a quote shown with its sound and hidden
// again, quotes held back while they are not allowed, the fatal report of a quote that cannot be shown or of a
// missing layout, the data error of a filler without width, and composed bubbles drawn and compared with their
// golden picture.
#include "dxdriver/EngineSurface.h"
#include "engine/Container.h"
#include "engine/Image.h"
#include "engine/Surface.h"
#include "game/hud/MidasDude.h"
#include "tests/game/hud/MidasDudeFixture.h"
#include "tests/support/HeadlessRender.h"
#include "tools/GenericScreen.h"
#include "tools/TextItem.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace hudtest {
namespace {

// The fixture's parts: a left cap 6 wide, a right cap 8 wide, fillers 10 (or 11, 12) wide, all at most 14 high.
constexpr int kLeft = 6;
constexpr int kRight = 8;
constexpr int kPartHeight = 14;

class MidasDudeQuoteTest : public MidasDudeFixture {
protected:
    // A quote of the game string id, spoken in the default text item.
    static engine::Ref<MidasDudeQuote> quoteOf(const std::string& id) {
        engine::Ref<MidasDudeQuote> quote(new MidasDudeQuote());
        quote->text = id;
        quote->volumeRange = engine::RandomRange(1.0f, 1.0f);
        quote->pitchRange = engine::RandomRange(1.0f, 1.0f);
        return quote;
    }
};

TEST_F(MidasDudeQuoteTest, TheBubbleTakesWholeFillerPiecesAroundTheText) {
    const engine::Ref<MidasDude> dude = make("std");
    ASSERT_TRUE(dude);
    TextItem* const text = dude->getScreen()->getTextItem("quotetext", true);
    ASSERT_NE(text, nullptr);
    // Glyphs take 6 pixels, a space 4, a line 8; n = ceil(text width / filler width).
    const struct {
        const char* filler;
        int fillerWidth;
        const char* text;
        int textWidth;
        int pieces;
        int height;
    } cases[] = {
        {"bubble_filler", 10, "I", 6, 1, kPartHeight},
        {"bubble_filler", 10, "I ", 10, 1, kPartHeight},   // exactly one filler wide
        {"bubble_filler11", 11, "II", 12, 2, kPartHeight}, // one pixel wider
        {"bubble_filler12", 12, "II", 12, 1, kPartHeight},
        {"bubble_filler", 10, "I  I", 20, 2, kPartHeight},
        {"bubble_filler", 10, "ID\\nID", 12, 2, 16}, // two lines, taller than the parts: stretched
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filler) + " " + c.text);
        dude->getDataClass()->bubbleFillerImage = c.filler;
        dude->setupQuoteBubble();
        text->setString(c.text);
        const MidasDude::QuoteBubble bubble = dude->composeQuoteBubble(text);
        ASSERT_TRUE(bubble.surface);
        EXPECT_EQ(bubble.surface->getWidth(), kLeft + c.pieces * c.fillerWidth + kRight);
        EXPECT_EQ(bubble.surface->getHeight(), c.height);
        // The text sits centred over the fillers, at half the bubble's height.
        const float fill = static_cast<float>(c.pieces * c.fillerWidth);
        EXPECT_FLOAT_EQ(bubble.textOffset.x, -(kRight + (fill - static_cast<float>(c.textWidth)) * 0.5f));
        EXPECT_FLOAT_EQ(bubble.textOffset.y, static_cast<float>(c.height) * 0.5f);
    }
    text->setString("");
    EXPECT_FALSE(dude->composeQuoteBubble(text).surface);
}

TEST_F(MidasDudeQuoteTest, AQuoteShowsInItsBubbleWithItsSoundUntilItsTimeIsUp) {
    const engine::Ref<MidasDude> dude = make("std");
    GenericScreen& screen = *dude->getScreen();
    engine::Component* const group = screen.getComponent("quotegroup", true);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->suppressedFlags & engine::kFlagVisible);

    // The state's quote takes its volume and pitch from the class's default ranges.
    MidasDudeQuote* const quote = dude->getDataClass()->states.at("normalidle")->quotes.entries.at(0).item.get();
    dude->showQuote(quote, 1.0f);
    ASSERT_TRUE(dude->isQuoteShowing());
    EXPECT_FALSE(group->suppressedFlags & engine::kFlagVisible);
    TextItem* const text = dude->getQuoteTextItem();
    ASSERT_EQ(text, screen.getTextItem("quotetext", true));
    EXPECT_EQ(text->getString(), "SO QUIET");
    EXPECT_EQ(text->getXAlign(), 2);
    // "SO QUIET" is 46 pixels: five fillers, the bubble hanging left of its attach from its upper right corner.
    engine::Surface* const bubble = dude->getBubbleImage()->getSurface();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getWidth(), 6 + 5 * 10 + 8);
    EXPECT_EQ(bubble->getOrigin()[0], 64.0f);
    EXPECT_EQ(text->getPosition(), engine::Vector2<float>(-(8.0f + (50.0f - 46.0f) * 0.5f), 7.0f));
    ASSERT_EQ(m_app.sounds.size(), 1u);
    EXPECT_EQ(m_app.sounds[0].name, "hum");
    EXPECT_EQ(m_app.sounds[0].volume, 0.5f);
    EXPECT_EQ(m_app.sounds[0].pitch, 2.0f);

    run(*dude, 1.0f);
    EXPECT_FALSE(dude->isQuoteShowing());
    EXPECT_TRUE(group->suppressedFlags & engine::kFlagVisible);
    EXPECT_EQ(text->getString(), "");

    // While a tooltip shows, the game manager holds quotes back.
    dude->setQuotesAllowed(false);
    dude->showQuote(quote, 1.0f);
    EXPECT_FALSE(dude->isQuoteShowing());
    EXPECT_EQ(m_app.sounds.size(), 1u);
}

TEST_F(MidasDudeQuoteTest, AQuoteWithoutTextOrTextItemOrLayoutIsFatalAndAFillerWithoutWidthADataError) {
    const engine::Ref<MidasDude> dude = make("std");
    EXPECT_EQ(errorOf([&] { dude->showQuote(quoteOf("midas.empty").get(), 1.0f); }).rfind("COULD NOT SHOW QUOTE!", 0),
              0u);
    // "plain" names no default text item.
    const engine::Ref<MidasDude> plain = make("plain");
    const std::string noItem = errorOf([&] { plain->showQuote(quoteOf("midas.hi").get(), 1.0f); });
    EXPECT_EQ(noItem.rfind("COULD NOT SHOW QUOTE! Surface:", 0), 0u) << noItem;
    EXPECT_FALSE(plain->isQuoteShowing());

    const std::string broken = errorOf([&] { make("broken"); });
    EXPECT_NE(broken.find("\"bubble_zero\""), std::string::npos) << broken;

    // Without its layout the character has no bubble to speak in: it stops the game as it is attached, naming the file.
    m_engine.removeFile("layouts/midas.xml");
    const std::string noLayout = errorOf([&] { make("std"); });
    EXPECT_NE(noLayout.find(R"(MIDAS DUDE "std", KEY "quotelayout": COULD NOT LOAD THE LAYOUT "layouts/midas.xml")"),
              std::string::npos)
        << noLayout;
}

TEST_F(MidasDudeQuoteTest, ComposedBubblesMatchTheGoldenPicture) {
    // Short, long and two-line texts (the last stretching the parts), and a long one shaded by the effect image.
    const struct {
        const char* dudeClass;
        const char* text;
    } rows[] = {{"std", "midas.hi"}, {"std", "midas.long"}, {"std", "midas.tall"}, {"shaded", "midas.long"}};
    const engine::Ref<engine::Container> root(new engine::Container("bubbles"));
    std::vector<engine::Ref<MidasDude>> dudes;
    float y = 0.0f;
    for (const auto& row : rows) {
        dudes.push_back(make(row.dudeClass));
        dudes.back()->showQuote(quoteOf(row.text).get(), 1.0f);
        root->addChild(dudes.back()->getComponent());
        dudes.back()->getComponent()->setPosition(0.0f, y);
        y += 80.0f;
    }
    const auto picture = testsupport::renderTree(root.get(), 200, 320, engine::Color(0.2f, 0.3f, 0.35f, 1.0f));
    const testsupport::GoldenResult result =
        testsupport::compareWithGolden(*picture, QUILLAMOOR_FIXTURES "/game/quote_bubbles.png", ".", "quote_bubbles");
    EXPECT_TRUE(result.same) << result.message;
}

} // namespace
} // namespace hudtest
