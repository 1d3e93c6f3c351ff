// The edit box driven by synthetic key and character signals: the key table, the character filter,
// paste through the same filter and limit, the Control key learnt from the key signals, the caret.
#include "tools/EditBox.h"

#include "engine/Font.h"
#include "tests/tools/WidgetFixture.h"
#include "tools/TextItem.h"

#include <string>
#include <vector>

namespace toolstest {
namespace {

using engine::Ref;

class EditBoxTest : public WidgetFixture {
protected:
    // Every glyph is 4 wide, and only bytes 33 to 126 and 0xE9 get one, so the filter cases can
    // tell a high byte with a glyph from one without. The limit of 8 is what the full-box and
    // paste-truncation cases hit.
    EditBoxTest() {
        m_font->image = m_engine.createSurface(256, 256);
        m_font->height = 10;
        // Glyphs for the printable ASCII range and for 0xE9 only; 0xE8 has none.
        for (int c = 33; c < 127; ++c) {
            m_font->addGlyph(static_cast<unsigned char>(c), 0, 4, 0);
        }
        m_font->addGlyph(0xE9, 0, 4, 0);
        m_font->spaceWidth = 4;
        m_box->setMaxLength(8);
        m_box->setup(picture("bg.png", 60, 12, 0xff202020).get(), picture("caret.png", 1, 10, 0xffffffff).get(),
                     m_font.get());
        // The caret check in the change test measures from this x of 30.
        m_box->getTextItem()->setPosition(30.0f, 0.0f);
        place(m_box.get());
    }
    // The clipboard source is static on EditBox, so it is reset here; otherwise a later test would
    // still see this test's clipboard lambda.
    ~EditBoxTest() override { EditBox::setClipboardSource(nullptr); }

    // Sends one character signal per byte, with no key signals.
    void type(const std::string& text) {
        for (const char c : text) {
            typeChar(c);
        }
    }
    // The lambda keeps its own copy of the clipboard text. Key 86 pastes only while 0x11 is down
    // on the key signal, as the Control test shows, so the up event restores the state for later
    // steps.
    void paste(const std::string& clipboard) {
        EditBox::setClipboardSource([clipboard] { return clipboard; });
        m_engine.keyDownSignal.emit(0x11);
        key(86);
        m_engine.keyUpSignal.emit(0x11);
    }

    Ref<engine::Font> m_font{new engine::Font(&m_engine)};
    Ref<EditBox> m_box{new EditBox()};
};

TEST_F(EditBoxTest, KeysAndCharactersEditAtTheCursor) {
    struct Case {
        const char* name;
        const char* start;
        // Steps: a character, or '#' followed by a key: H Home, E End, L Left, R Right, D Delete,
        // B Backspace, 3 Left repeated three times.
        const char* steps;
        const char* text;
        int cursor;
    };
    // For "full box refuses": "abcdefgh" is already 8 long, so x is dropped, Backspace removes h
    // and y fills the freed place, giving "abcdefgy" with the cursor at 8. For the three Lefts,
    // the cursor clamps at 0 from 2, so x lands in front.
    const Case cases[] = {
        {"home then type", "", "abc#Hx", "xabc", 1},
        {"end after home", "abc", "#H#Ez", "abcz", 4},
        {"left three times with repeat, stops at 0", "ab", "#3x", "xab", 1},
        {"delete at the cursor", "abc", "#H#D", "bc", 0},
        {"delete at the end does nothing", "abc", "#D", "abc", 3},
        {"backspace", "abc", "#L#B", "ac", 1},
        {"backspace at 0 does nothing", "abc", "#H#B", "abc", 0},
        {"full box refuses, backspace still works", "abcdefgh", "x#By", "abcdefgy", 8},
        {"right stops at the end", "ab", "#H#R#R#Rc", "abc", 3},
        {"tab, 0x7f, signed high bytes without glyph refused", "",
         "\t\x7f\xe8"
         "a",
         "a", 1},
        {"a high byte with a glyph is typed", "", "\xe9", "\xe9", 1},
        {"V without Control types v only", "", "v#V", "v", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_box->setString(c.start);
        // After '#' the next character picks the key; any letter not listed, '3' included, falls
        // to the default branch.
        for (const char* s = c.steps; *s; ++s) {
            if (*s != '#') {
                typeChar(*s);
                continue;
            }
            switch (*++s) {
            case 'H':
                key(EditBox::kKeyHome);
                break;
            case 'E':
                key(EditBox::kKeyEnd);
                break;
            case 'L':
                key(EditBox::kKeyLeft);
                break;
            case 'R':
                key(EditBox::kKeyRight);
                break;
            case 'D':
                key(EditBox::kKeyDelete);
                break;
            case 'B':
                key(EditBox::kKeyBackspace);
                break;
            case 'V':
                key(EditBox::kKeyV);
                break;
            default:
                keyRepeat(EditBox::kKeyLeft, 3);
                break;
            }
        }
        // The stored text, the cursor and the string shown by the text item must all agree after
        // each case.
        EXPECT_EQ(m_box->text, c.text);
        EXPECT_EQ(m_box->getCursor(), c.cursor);
        EXPECT_EQ(m_box->getTextItem()->getString(), c.text);
    }
}

TEST_F(EditBoxTest, PasteGoesThroughTheSameFilterAndLimitAndIsToldWheneverTheClipboardHadText) {
    struct Case {
        const char* name;
        const char* start;
        std::string clipboard;
        const char* text;
        int cursor;
        size_t told;
    };
    // Each case expects one change signal whenever the clipboard was not empty, even when the box
    // took nothing, and none for an empty clipboard. Only 0xE9 among the high bytes has a glyph,
    // so 0x80, 0x9F and 0xA0 are dropped.
    const Case cases[] = {
        {"20 characters into room for 5", "abc", "ABCDEFGHIJKLMNOPQRST", "abcABCDE", 8, 1},
        {"tab and line breaks dropped", "", "a\tb\r\nc", "abc", 3, 1},
        {"a refused backslash", "", "a\\b", "ab", 2, 1},
        {"a character without a glyph", "",
         "a\xe8"
         "b",
         "ab", 2, 1},
        {"bytes from 0x80", "", "\x80\x9f\xa0\xe9z", "\xe9z", 2, 1},
        {"a zero byte ends the text", "", std::string("ab\0cd", 5), "ab", 2, 1},
        {"a full box takes nothing", "abcdefgh", "xy", "abcdefgh", 8, 1},
        {"nothing the box takes", "ab", "\\\t\xe8", "ab", 2, 1},
        {"an empty clipboard", "ab", "", "ab", 2, 0},
    };
    std::vector<std::string> told;
    // The listener derives from sigslot::HasSlots so it can be connected. It writes into the
    // vector through a pointer because the local struct cannot capture.
    struct Listener : sigslot::HasSlots {
        void onChanged(std::string t) { told->push_back(t); }
        std::vector<std::string>* told;
    } listener;
    listener.told = &told;
    m_box->changedSignal.connect(&listener, &Listener::onChanged);
    // Set once, so the backslash is refused in every case below and in the typing check at the
    // end.
    m_box->setRefusedCharacters("\\");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_box->setString(c.start);
        // setString emits its own change signal, as the next test shows, so the record is cleared
        // after it and only the paste is counted.
        told.clear();
        paste(c.clipboard);
        EXPECT_EQ(m_box->text, c.text);
        EXPECT_EQ(m_box->getCursor(), c.cursor);
        // The expected record is c.told copies of the final text; the signal carries the whole
        // text, not the pasted part.
        EXPECT_EQ(told, std::vector<std::string>(c.told, c.text));
    }
    // Typing refuses the backslash as well.
    m_box->setString("");
    typeChar('\\');
    EXPECT_EQ(m_box->text, "");
}

// Each check expects "pq". A second paste would have given "pqpq", which still fits in 8, so an
// unchanged text shows that no paste happened.
TEST_F(EditBoxTest, ControlFollowsTheKeySignalsAndActivation) {
    EditBox::setClipboardSource([] { return std::string("pq"); });
    m_box->setString("");
    m_engine.keyDownSignal.emit(0x11);
    key(86);
    EXPECT_EQ(m_box->text, "pq");
    m_engine.keyUpSignal.emit(0x11);
    key(86);
    EXPECT_EQ(m_box->text, "pq");
    m_engine.keyDownSignal.emit(0x11);
    // A deactivation while 0x11 is held clears the learnt state, so the following 86 does not
    // paste.
    m_engine.activateSignal.emit(false);
    key(86);
    EXPECT_EQ(m_box->text, "pq");
}

TEST_F(EditBoxTest, SignalsChangesPlacesTheCaretAndStopsWhenHiddenOrOff) {
    std::vector<std::string> seen;
    struct Listener : sigslot::HasSlots {
        void onChanged(std::string t) { seen->push_back(t); }
        std::vector<std::string>* seen;
    } listener;
    listener.seen = &seen;
    m_box->changedSignal.connect(&listener, &Listener::onChanged);
    // Eleven characters are cut to 8, and that text is signalled. The refused x below signals
    // nothing.
    m_box->setString("abcdefghijk");
    EXPECT_EQ(m_box->text, "abcdefgh");
    type("x");
    key(EditBox::kKeyHome);
    key(EditBox::kKeyDelete);
    EXPECT_EQ(seen, (std::vector<std::string>{"abcdefgh", "bcdefgh"}));
    // Eight glyphs of 4 pixels centred on 30: the caret after the third sits at 30 + 12 - 14.
    key(EditBox::kKeyEnd);
    // After Home and Delete the text is 7 long, so End puts the cursor at 7 and four Lefts bring
    // it to 3, behind "bcd".
    keyRepeat(EditBox::kKeyLeft, 4);
    EXPECT_FLOAT_EQ(m_box->getCaret()->getPosition().x, 30.0f + 12.0f - 14.0f);
    // While the visible flag is suppressed, typing has no effect.
    m_box->suppressedFlags |= engine::kFlagVisible;
    type("z");
    EXPECT_EQ(m_box->text, "bcdefgh");
    m_box->suppressedFlags &= ~engine::kFlagVisible;
    // Switching interaction off both stops typing and hides the caret.
    m_box->setInteractive(false);
    type("z");
    EXPECT_EQ(m_box->text, "bcdefgh");
    EXPECT_FALSE(m_box->isCaretShown());
    m_box->setInteractive(true);
    m_box->setInteractive(true); // never connected twice
    // The z goes in at cursor 3, which was kept through the hidden and switched-off steps, making
    // the text 8 long.
    type("z");
    EXPECT_EQ(m_box->text, "bcdzefgh");
}

// With a period of 0.5, the caret is still shown after 0.3 s but hidden after 0.6 s. A key press
// shows it again and restarts the count. A period of 0 stops blinking, so the caret is still shown
// after 5 s.
TEST_F(EditBoxTest, CaretBlinksWithItsPeriodAndShowsSteadilyWhileKeysArePressed) {
    m_box->setBlinkPeriod(0.5f);
    EXPECT_TRUE(m_box->isCaretShown());
    frame(0.3f);
    EXPECT_TRUE(m_box->isCaretShown());
    frame(0.3f);
    EXPECT_FALSE(m_box->isCaretShown());
    key(EditBox::kKeyHome);
    EXPECT_TRUE(m_box->isCaretShown());
    frame(0.3f);
    EXPECT_TRUE(m_box->isCaretShown());
    m_box->setBlinkPeriod(0.0f);
    frame(5.0f);
    EXPECT_TRUE(m_box->isCaretShown());
}

} // namespace
} // namespace toolstest
