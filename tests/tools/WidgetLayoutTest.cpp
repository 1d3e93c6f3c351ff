// The widget elements of layout files: defaults, fallbacks between attributes, the conditions under
// which a widget is made, registration by name and action; key-action names and wave definitions.
#include "engine/ListBox.h"
#include "engine/Table.h"
#include "engine/WaveFx.h"
#include "tests/tools/WidgetFixture.h"
#include "tools/CheckBox.h"
#include "tools/ComboButton.h"
#include "tools/EditBox.h"
#include "tools/ImageButton.h"
#include "tools/TextButton.h"
#include "tools/TextItem.h"

#include <string>
#include <vector>

namespace toolstest {
namespace {

using engine::Ref;

// Adds to the widget fixture the pictures and fonts that layout attributes name, plus a collector
// for the layout's action signal.
class WidgetLayoutTest : public WidgetFixture {
protected:
    // Registers img/up.png and img/on.png as 20 x 20 pictures and caches fonts/a.xml and
    // fonts/b.xml with height 10. img/nothere.png is never registered, so a layout naming it takes
    // the missing-image path.
    WidgetLayoutTest() {
        addPicture("img/up.png", 20, 20, 0xff0000ff);
        addPicture("img/on.png", 20, 20, 0xff00ff00);
        for (const char* name : {"fonts/a.xml", "fonts/b.xml"}) {
            const Ref<engine::Font> font(new engine::Font(&m_engine));
            font->height = 10;
            m_engine.fontCache.insert(name, font.get());
        }
    }
    // Gives the cached font as a raw pointer, the form the widget getters return, so the two can
    // be compared with EXPECT_EQ.
    engine::Font* font(const char* name) { return m_engine.fontCache.find(name).get(); }

    // Records each action string in firing order, so a test can check both which actions fired and
    // how many.
    struct Actions : sigslot::HasSlots {
        void onAction(const std::string& a) { fired.push_back(a); }
        std::vector<std::string> fired;
    };
};

// The button is declared as "Play" and found as "play". An image button with no action attribute
// fires "defaultAction", and a missing upImg under nofatalerror leaves no component.
TEST_F(WidgetLayoutTest, ImageButtonWithoutActionFiresDefaultActionAndNeedsItsUpImage) {
    const Ref<ScreenLayout> layout =
        loadBody(R"(<imageButton name="Play" upImg="img/up.png" x="10" y="10"/>)"
                 R"(<imageButton name="none" nofatalerror="true" upImg="img/nothere.png"/>)");
    auto* button = dynamic_cast<ImageButton*>(layout->getButton("play", true));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(layout->getComponent("none", true), nullptr);
    Actions actions;
    layout->actionSignal.connect(&actions, &Actions::onAction);
    place(layout.get());
    // (15, 15) lies inside the 20 x 20 picture placed at (10, 10), so the hover, press and release
    // all hit the button.
    moveTo(15, 15);
    press(15, 15);
    release(15, 15);
    EXPECT_EQ(actions.fired, std::vector<std::string>{"defaultAction"});
}

// Each case gives the expected font and colour green for the up, over and active states. Colour
// channels are 0 to 255, so 51 gives 0.2 and 102 gives 0.4.
TEST_F(WidgetLayoutTest, TextButtonFontsAndColoursFallBackStateByState) {
    struct Case {
        const char* attributes;
        const char* fonts[3];
        float greens[3];
        bool made;
    };
    // The cases show the fallback chain. Over falls back to up, and active falls back to over. For
    // example, overColor alone makes active 0.2 as well, and upColor alone makes over 0.4. With no
    // font attribute, no button is made.
    const Case cases[] = {
        {R"(font="fonts/a.xml")", {"fonts/a.xml", "fonts/a.xml", "fonts/a.xml"}, {1.0f, 1.0f, 1.0f}, true},
        {R"(font="fonts/a.xml" overFont="fonts/b.xml" overColor="0,51,0")",
         {"fonts/a.xml", "fonts/b.xml", "fonts/b.xml"},
         {1.0f, 0.2f, 0.2f},
         true},
        {R"(font="fonts/a.xml" activeFont="fonts/b.xml" upColor="0,102,0" activeColor="0,0,0")",
         {"fonts/a.xml", "fonts/a.xml", "fonts/b.xml"},
         {0.4f, 0.4f, 0.0f},
         true},
        {R"(overFont="fonts/b.xml")", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const Ref<ScreenLayout> layout =
            loadBody(std::string("<textButton name=\"t\" string=\"Go\" ") + c.attributes + "/>");
        auto* button = dynamic_cast<TextButton*>(layout->getButton("t", false));
        // A case that expects no button ends here, so c.fonts is never looked up for it.
        ASSERT_EQ(button != nullptr, c.made);
        if (!button) {
            continue;
        }
        EXPECT_EQ(button->getUpFont(), font(c.fonts[0]));
        EXPECT_EQ(button->getOverFont(), font(c.fonts[1]));
        EXPECT_EQ(button->getActiveFont(), font(c.fonts[2]));
        EXPECT_FLOAT_EQ(button->getUpColor().g, c.greens[0]);
        EXPECT_FLOAT_EQ(button->getOverColor().g, c.greens[1]);
        EXPECT_FLOAT_EQ(button->getActiveColor().g, c.greens[2]);
        EXPECT_EQ(button->getString(), "Go");
        // The text item draws with the up font whatever the other states use.
        EXPECT_EQ(button->getTextItem()->getFont(), font(c.fonts[0]));
    }
}

// A combo button with no name is found by a key built from its string. Its hitrect gives local
// bounds at the button's x and y: (10, 20) plus 100 x 40 gives (10, 20, 110, 60). A negative
// hitrect width leaves the bounds empty.
TEST_F(WidgetLayoutTest, ComboButtonNameHitRectangleAndLooks) {
    const Ref<ScreenLayout> layout =
        loadBody(R"(<comboButton string="Options" font="fonts/a.xml" x="10" y="20" hitrect="0,0,100,40"/>)"
                 R"(<comboButton name="pic" upImg="img/up.png" x="5" y="5" hitrect="0,0,-10,40"/>)");
    auto* text = dynamic_cast<ComboButton*>(layout->getButton("combobutton:options", true));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->hasFonts());
    EXPECT_FALSE(text->hasImages());
    EXPECT_EQ(text->getLocalBounds(), engine::Rect<float>(10.0f, 20.0f, 110.0f, 60.0f));
    auto* picture = dynamic_cast<ComboButton*>(layout->getButton("pic", false));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->hasImages());
    EXPECT_FALSE(picture->hasFonts());
    EXPECT_EQ(picture->getLocalBounds(), engine::Rect<float>());
}

// Only the exact value "true" starts the box checked, and "yes" does not. A check box without
// checkedImg under nofatalerror is not made.
TEST_F(WidgetLayoutTest, CheckBoxStartsCheckedOnlyForTrue) {
    struct Case {
        const char* startOn;
        bool checked;
    };
    for (const Case c : {Case{"true", true}, Case{"yes", false}, Case{"false", false}}) {
        SCOPED_TRACE(c.startOn);
        const Ref<ScreenLayout> layout = loadBody(std::string(R"(<checkBox name="sound" uncheckedImg="img/up.png" )") +
                                                  R"(checkedImg="img/on.png" startOn=")" + c.startOn + "\"/>");
        auto* box = dynamic_cast<CheckBox*>(layout->getButton("sound", false));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), c.checked);
    }
    const Ref<ScreenLayout> missing = loadBody(R"(<checkBox name="x" uncheckedImg="img/up.png" nofatalerror="true"/>)");
    EXPECT_EQ(missing->getComponent("x", false), nullptr);
}

// strLen 4 cuts the initial string to its first four characters and puts the cursor after them.
// The component is found by its lower-cased name, yet getName stays empty.
TEST_F(WidgetLayoutTest, EditBoxKeepsTheStartOfALongInitialString) {
    const Ref<ScreenLayout> layout =
        loadBody(R"(<editBox name="User" font="fonts/a.xml" strLen="4" initialString="abcdefgh" action="ok"/>)");
    auto* box = dynamic_cast<EditBox*>(layout->getComponent("user", true));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "abcd");
    EXPECT_EQ(box->getCursor(), 4);
    EXPECT_EQ(box->action, "ok");
    EXPECT_EQ(box->getName(), "");
}

// The theme defines "gold" so that selectionTextColor can name a theme colour.
TEST_F(WidgetLayoutTest, ListBoxAndTableColoursAndColumns) {
    const Ref<Theme> theme = themeOf(R"(<theme><color name="gold" value="255,204,0"/></theme>)");
    const Ref<ScreenLayout> layout =
        loadBody(R"(<listBox name="one" width="100" height="50" selectionColor="0,51,0"/>)"
                 R"(<listBox name="two" selectionColor="0,51,0" selectionBackgroundColor="0,102,0" xAlign="right"/>)"
                 R"(<table name="t" rows="4" textColor="0,51,0" selectionTextColor="gold">)"
                 R"(<column name="a" width="100"/><column name="b" width="50" xAlign="center"/>)"
                 R"(<column name="c" width="80" xAlign="right"/></table><column name="late" width="5"/>)",
                 theme.get());
    auto* one = dynamic_cast<engine::ListBox*>(layout->getComponent("one", false));
    auto* two = dynamic_cast<engine::ListBox*>(layout->getComponent("two", false));
    ASSERT_TRUE(one && two);
    EXPECT_FLOAT_EQ(one->selectionColor.g, 0.2f);
    // The second list box's selectionBackgroundColor (102, so 0.4) wins over its selectionColor
    // (51, so 0.2).
    EXPECT_FLOAT_EQ(two->selectionColor.g, 0.4f);
    EXPECT_EQ(two->alignment, 2);
    EXPECT_EQ(one->getBounds(), engine::Rect<float>(0.0f, 0.0f, 100.0f, 50.0f));
    auto* table = dynamic_cast<engine::Table*>(layout->getComponent("t", false));
    ASSERT_NE(table, nullptr);
    // The column after </table> lies outside the table, so only the three inner columns count.
    ASSERT_EQ(table->columns.size(), 3u);
    EXPECT_EQ(table->columns[1].title, "b");
    // The expected 230 equals the sum of the three column widths, 100 + 50 + 80. The same sum
    // gives the table's width, and its 4 rows give a height of 40.
    EXPECT_FLOAT_EQ(table->columns[2].x, 230.0f);
    // The expected green is textColor's 0.2, not a value taken from the theme's gold.
    EXPECT_FLOAT_EQ(table->selectionTextColor.g, 0.2f);
    EXPECT_EQ(table->getBounds(), engine::Rect<float>(0.0f, 0.0f, 230.0f, 40.0f));
}

// Without type="vk", the first character of the key name is used in upper case. So "q" and "Q"
// give 81, "F1" gives 'F', and "112" gives '1'. With type="vk" the number itself is used, and 0
// binds nothing. A non-ASCII byte binds nothing and logs "NAMES NO KEY", while an empty key binds
// nothing silently.
TEST_F(WidgetLayoutTest, KeyActionNamesGiveVirtualKeyCodes) {
    struct Case {
        const char* attributes;
        int code; // 0: nothing bound
        bool logged;
    };
    const Case cases[] = {
        {R"(key="q")", 81, false},          {R"(key="Q")", 81, false},
        {R"(key="F1")", 'F', false},        {R"(key="5")", 53, false},
        {R"(key="Escape")", 'E', false},    {R"(type="vk" key="112")", 112, false},
        {R"(type="vk" key="0")", 0, false}, {R"(key="112")", '1', false},
        {"key=\"\xe9\"", 0, true},          {R"(key="")", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // The log is cleared for each case, so a message from an earlier case cannot satisfy a
        // later one.
        m_engine.log.clear();
        const Ref<ScreenLayout> layout = loadBody(std::string("<keyAction action=\"go\" ") + c.attributes + "/>");
        const auto& bindings = layout->getKeyActions();
        if (c.code == 0) {
            EXPECT_TRUE(bindings.empty());
        } else {
            ASSERT_EQ(bindings.size(), 1u);
            EXPECT_EQ(bindings.begin()->first, c.code);
        }
        EXPECT_EQ(m_engine.log.find("NAMES NO KEY") != std::string::npos, c.logged) << m_engine.log;
    }
}

// An unnamed wave is registered as "BFX" with period 1, amplitude 5 and a table of 10 entries.
// Out-of-range values cap the table at kMaxTableSize and give amplitude 0. A height of 0, or a
// type other than wave, registers nothing.
TEST_F(WidgetLayoutTest, WaveDefinitionsReplaceTheEffectsDefaultsWithinBounds) {
    const Ref<ScreenLayout> layout =
        loadBody(R"(<bltFx type="wave"/><bltFx name="big" type="wave" period="0" height="5000" width="-3"/>)"
                 R"(<bltFx name="flat" type="wave" height="0"/><bltFx name="other" type="ripple"/>)");
    auto* plain = dynamic_cast<engine::WaveFx*>(layout->findBltFx("BFX"));
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->getPeriod(), 1.0f);
    EXPECT_FLOAT_EQ(plain->getAmplitude(), 5.0f);
    EXPECT_EQ(plain->getTableLength(), 10);
    auto* big = dynamic_cast<engine::WaveFx*>(layout->findBltFx("big"));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->getTableLength(), engine::WaveFx::kMaxTableSize);
    EXPECT_FLOAT_EQ(big->getAmplitude(), 0.0f);
    // A full second of update still leaves this wave's phase index at 0.
    big->update(1.0f);
    EXPECT_EQ(big->getPhaseIndex(), 0);
    EXPECT_EQ(layout->findBltFx("flat"), nullptr);
    EXPECT_EQ(layout->findBltFx("other"), nullptr);
}

} // namespace
} // namespace toolstest
