// EditBox: the one-line text entry of the screens: a background image, a centred text item and a
// blinking caret, fed directly by the engine's key and character signals. It has no focus: every
// edit box whose input is on and which is visible in the scene takes every key.
#pragma once

#include "engine/Container.h"
#include "engine/Font.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"
#include "tools/ControlKey.h"

#include <functional>
#include <string>

class TextItem;

class EditBox : public engine::Container, public sigslot::HasSlots {
public:
    // Virtual keys the box acts on.
    static constexpr int kKeyBackspace = 8;
    static constexpr int kKeyEnd = 35;
    static constexpr int kKeyHome = 36;
    static constexpr int kKeyLeft = 37;
    static constexpr int kKeyRight = 39;
    static constexpr int kKeyDelete = 46;
    static constexpr int kKeyV = 86;

    EditBox();
    ~EditBox() override;

    std::string getClassName() override { return "EditBox"; }
    // On: shows the caret and connects the key handlers (never twice); off: hides it and disconnects.
    void setInteractive(bool on) override;
    // Blinks the caret; the children are not updated.
    void update(engine::UpdateContext* ctx) override;

    // Builds the children (background, text, caret, in drawing order) and switches input on. Any
    // surface may be null.
    void setup(engine::Surface* background, engine::Surface* caret, engine::Font* font);
    // Keeps the first maximum-length characters as given; the cursor goes to the end.
    void setString(const std::string& text);
    void onKeyDown(int code);
    void onKeyRepeat(int code, int count);
    void onChar(char character);

    // Whether typing or pasting may insert this byte: 32 to 126, or 160 to 255, each only where the
    // font (when there is one) has the glyph, and never a byte the owner refused.
    bool accepts(unsigned char character) const;
    // Bytes that are never inserted (the user-name entry refuses "\").
    void setRefusedCharacters(const std::string& refused) { m_refused = refused; }

    void setMaxLength(int length) { m_maxLength = length < 0 ? 0 : length; }
    int getMaxLength() const { return m_maxLength; }
    int getCursor() const { return m_cursor; }
    void setCaretOffset(const engine::Vector2<float>& offset) { m_caretOffset = offset; }
    void setBlinkPeriod(float seconds);
    TextItem* getTextItem() const { return m_textItem.get(); }
    engine::Image* getCaret() const { return m_caret.get(); }
    bool isCaretShown() const;
    void updateCaret();

    // Where paste takes its text; the platform clipboard unless a test gives another source.
    static void setClipboardSource(std::function<std::string()> source);

    sigslot::signal1<std::string> changedSignal;
    // The edited text; callers read it directly.
    std::string text;
    // The layout's "action" attribute; nothing in the box reads it.
    std::string action;

private:
    void textChanged();
    void deleteBackward();
    void deleteForward();
    void paste();
    void showCaret();
    void connectKeys();
    void disconnectKeys();

    int m_maxLength = 0;
    engine::Ref<engine::Image> m_caret;
    engine::Ref<TextItem> m_textItem;
    engine::Ref<engine::Font> m_font;
    int m_cursor = 0;
    engine::Vector2<float> m_caretOffset{0.0f, 0.0f};
    float m_blinkPeriod = 0.0f;
    float m_blinkTimeLeft = 0.0f;
    std::string m_refused;
    ControlKey m_control;
};
