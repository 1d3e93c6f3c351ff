// The widget gallery: every widget's looks drawn through the software renderer and compared exactly
// with a golden picture. The looks come from synthetic engine events routed by the scene (pointer
// moves, presses, releases, characters, frames), never from calling the widgets' state setters.
// Rows: an image button from one picture (up, over, pressed: the brightened fallbacks) and one with
// an over picture (over, pressed); a text button's three fonts and colours; the check box's four
// frames; combo buttons with and without images; the edit box with its caret, a list box with a
// hovered and a selected row, the table placeholder; the wave effect at phase 0 and 5.
#include "dxdriver/DXDrawContext.h"
#include "dxdriver/EngineSurface.h"
#include "engine/Font.h"
#include "engine/Image.h"
#include "engine/ListBox.h"
#include "engine/Table.h"
#include "engine/UpdateContext.h"
#include "engine/WaveFx.h"
#include "tests/support/FakeListModel.h"
#include "tests/support/HeadlessRender.h"
#include "tests/tools/PixelFont.h"
#include "tests/tools/WidgetFixture.h"
#include "tools/CheckBox.h"
#include "tools/ComboButton.h"
#include "tools/EditBox.h"
#include "tools/ImageButton.h"
#include "tools/TextButton.h"
#include "tools/TextItem.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace toolstest {
namespace {

using engine::Ref;

// What the gallery writes: capitals and digits of the shared alphabet, and the few lower-case letters
// and signs of its own, in the order the atlas has always held them.
std::vector<PixelGlyph> galleryGlyphs() {
    std::vector<PixelGlyph> glyphs = pixelGlyphs("ACEHLOPRSYD");
    const PixelGlyph own[] = {
        {'a', {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F}}, {'t', {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06}},
        {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}}, {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
        {',', {0x00, 0x00, 0x00, 0x00, 0x06, 0x02, 0x04}},
    };
    glyphs.insert(glyphs.end(), std::begin(own), std::end(own));
    for (const PixelGlyph& digit : pixelGlyphs("01")) {
        glyphs.push_back(digit);
    }
    return glyphs;
}

// A 20 x 20 picture: a solid square with a darker 4-pixel frame, so that shifts and brightening show.
Ref<dxdriver::EngineSurface> framedPicture(uint32_t fill, uint32_t border) {
    Ref<dxdriver::EngineSurface> picture = testsupport::solidPicture(20, 20, fill);
    const dxdriver::LockedArea area = *picture->lockAll();
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            if (x < 4 || y < 4 || x >= 16 || y >= 16) {
                area.row(y)[x] = border;
            }
        }
    }
    picture->unlock();
    return picture;
}

class WidgetGalleryTest : public WidgetFixture {
protected:
    WidgetGalleryTest() {
        m_frame = testsupport::blankSurface(300, 200, engine::Color(0.1f, 0.1f, 0.15f, 1.0f));
        m_font = pixelFont(m_engine, galleryGlyphs(), 32);
    }

    Ref<engine::Surface> image(const std::string& name, uint32_t fill, uint32_t border) {
        m_engine.addFile(name, "png");
        m_engine.addPixelImage(name, framedPicture(fill, border).get());
        return m_engine.getImage(name);
    }

    // Draws component as its container would, with its origin moved to (x, y) of the frame.
    void drawAt(engine::Component& component, float x, float y) {
        const Ref<dxdriver::DXDrawContext> ctx(new dxdriver::DXDrawContext(m_frame.get()));
        ctx->pushState();
        ctx->setTranslation(x - component.getPosition().x, y - component.getPosition().y);
        component.prepareDraw(ctx.get());
        component.draw(ctx.get());
        ctx->popState();
    }

    Ref<dxdriver::EngineSurface> m_frame;
    Ref<engine::Font> m_font;
};

TEST_F(WidgetGalleryTest, GalleryMatchesTheGoldenPicture) {
    const Ref<engine::Surface> up = image("img/up.png", 0xff3060c0u, 0xff183060u);
    const Ref<engine::Surface> over = image("img/over.png", 0xff40c060u, 0xff206030u);
    const Ref<engine::Surface> on = image("img/on.png", 0xffe0a020u, 0xff705010u);
    const Ref<engine::Surface> onOver = image("img/onover.png", 0xfff0d060u, 0xff786830u);

    // Row 1: an image button from one picture, then one with an over picture.
    const Ref<ImageButton> single(new ImageButton());
    single->setImages(up.get(), nullptr, nullptr);
    single->setPosition(10.0f, 10.0f);
    const Ref<ImageButton> pair(new ImageButton());
    pair->setImages(up.get(), over.get(), nullptr);
    pair->setPosition(40.0f, 10.0f);
    place(single.get());
    place(pair.get());
    drawAt(*single, 5.0f, 5.0f);
    moveTo(15, 15);
    drawAt(*single, 35.0f, 5.0f);
    press(15, 15);
    drawAt(*single, 65.0f, 5.0f);
    release(15, 15);
    moveTo(45, 15);
    drawAt(*pair, 95.0f, 5.0f);
    press(45, 15);
    drawAt(*pair, 125.0f, 5.0f);
    release(45, 15);
    moveTo(290, 190);

    // Row 2: a text button in three fonts (the over font spaced wider) and three colours.
    const Ref<engine::Font> wide = pixelFont(m_engine, galleryGlyphs(), 32);
    for (const PixelGlyph& glyph : galleryGlyphs()) {
        wide->c[static_cast<unsigned char>(glyph.character)] = 3;
    }
    const Ref<TextButton> text(new TextButton());
    text->setFonts(m_font.get(), wide.get(), m_font.get());
    text->setString("PLAY");
    text->setPosition(10.0f, 40.0f);
    text->setColors(engine::Color(1, 1, 1, 1), engine::Color(1, 1, 0, 1), engine::Color(1, 0.25f, 0.25f, 1));
    place(text.get());
    m_scene->updateBounds();
    drawAt(*text, 5.0f, 35.0f);
    moveTo(15, 44);
    drawAt(*text, 55.0f, 35.0f);
    press(15, 44);
    drawAt(*text, 105.0f, 35.0f);
    release(15, 44);
    moveTo(290, 190);

    // Row 3: the check box's four frames, reached by hovering and clicking.
    const Ref<CheckBox> box(new CheckBox());
    box->setImages(up.get(), over.get(), on.get(), onOver.get());
    box->setPosition(10.0f, 70.0f);
    place(box.get());
    drawAt(*box, 5.0f, 60.0f);
    moveTo(15, 75);
    drawAt(*box, 35.0f, 60.0f);
    press(15, 75);
    release(15, 75);
    drawAt(*box, 95.0f, 60.0f);
    moveTo(290, 190);
    drawAt(*box, 65.0f, 60.0f);

    // Row 3, right: combo buttons with an image and text, and with text only; up and over.
    const Ref<ComboButton> combo(new ComboButton());
    combo->clearContents();
    combo->setFonts(m_font.get(), m_font.get(), m_font.get());
    combo->setString("YES");
    combo->setColors(engine::Color(1, 1, 1, 1), engine::Color(0, 0, 0, 1), engine::Color(1, 0, 0, 1));
    combo->setImages(up.get(), nullptr, nullptr);
    combo->setTextOffset(engine::Vector2<float>(1.0f, 6.0f));
    combo->setPosition(130.0f, 70.0f);
    const Ref<ComboButton> plain(new ComboButton());
    plain->clearContents();
    plain->setFonts(m_font.get(), m_font.get(), m_font.get());
    plain->setString("CLOSE");
    plain->setColors(engine::Color(1, 1, 1, 1), engine::Color(0.25f, 1, 1, 1), engine::Color(1, 0, 0, 1));
    plain->setPosition(170.0f, 70.0f);
    place(combo.get());
    place(plain.get());
    m_scene->updateBounds();
    drawAt(*combo, 130.0f, 60.0f);
    moveTo(135, 75);
    drawAt(*combo, 160.0f, 60.0f);
    drawAt(*plain, 190.0f, 60.0f);
    moveTo(175, 74);
    drawAt(*plain, 240.0f, 60.0f);
    moveTo(290, 190);

    // Row 4: the edit box with its caret after typing, a list box with a hovered and a selected row,
    // and the table placeholder.
    const Ref<EditBox> edit(new EditBox());
    edit->setMaxLength(8);
    Ref<dxdriver::EngineSurface> field = testsupport::solidPicture(60, 12, 0xff404040u);
    Ref<dxdriver::EngineSurface> caret = testsupport::solidPicture(1, 9, 0xffffffffu);
    edit->setup(field.get(), caret.get(), m_font.get());
    edit->getTextItem()->setPosition(30.0f, 1.0f);
    edit->setPosition(10.0f, 100.0f);
    place(edit.get());
    for (const char c : std::string("PEARL")) {
        typeChar(c);
    }
    m_engine.keyDownSignal.emit(37);
    drawAt(*edit, 5.0f, 95.0f);

    const Ref<testsupport::FakeListModel> model(new testsupport::FakeListModel(4));
    const Ref<engine::ListBox> list(new engine::ListBox());
    list->setFont(m_font.get());
    list->setModel(model.get());
    list->width = 60.0f;
    list->height = 40.0f;
    list->backgroundColor = engine::Color(0.2f, 0.2f, 0.3f, 1.0f);
    list->selectionColor = engine::Color(0.6f, 0.3f, 0.1f, 1.0f);
    list->setPosition(80.0f, 100.0f);
    place(list.get());
    press(90, 125);
    release(90, 125);
    moveTo(90, 112);
    EXPECT_EQ(list->selectedRow, 2);
    EXPECT_EQ(list->hoverRow, 1);
    drawAt(*list, 80.0f, 95.0f);
    moveTo(290, 190);

    const Ref<engine::Table> table(new engine::Table());
    table->setFont(m_font.get());
    table->backgroundColor = engine::Color(0.3f, 0.5f, 0.3f, 1.0f);
    for (const auto& [width, alignment] : {std::pair{60, 0}, std::pair{60, 2}}) {
        const int index = table->addColumn();
        table->columns[static_cast<size_t>(index)].alignment = alignment;
        table->setColumnWidth(index, width);
    }
    table->setRows(2);
    table->setPosition(150.0f, 100.0f);
    place(table.get());
    drawAt(*table, 150.0f, 95.0f);

    // Row 5: the wave effect at phase 0 and at phase 5, advanced by frames.
    for (int i = 0; i < 2; ++i) {
        const Ref<engine::WaveFx> wave(new engine::WaveFx());
        const Ref<engine::Image> waved(new engine::Image(up.get()));
        waved->setBltFx(wave.get());
        waved->setPosition(10.0f + 40.0f * static_cast<float>(i), 150.0f);
        place(waved.get());
        if (i == 1) {
            frame(0.25f);
            frame(0.25f);
        }
        drawAt(*waved, 10.0f + 40.0f * static_cast<float>(i), 150.0f);
    }
    EXPECT_EQ(edit->text, "PEARL");

    const testsupport::GoldenResult result =
        testsupport::compareWithGolden(*m_frame, QUILLAMOOR_FIXTURES "/widget_gallery.png", ".", "widget_gallery");
    EXPECT_TRUE(result.same) << result.message;
}

} // namespace
} // namespace toolstest
