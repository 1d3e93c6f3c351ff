// EditBox: keys, characters, paste, the caret's place and its blink.
#include "tools/EditBox.h"

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/UpdateContext.h"
#include "plat/Desktop.h"
#include "tools/TextItem.h"

#include <algorithm>
#include <utility>

namespace {

// A function-local static, made on first use, so paste has a source before any test replaces it.
std::function<std::string()>& clipboardSource() {
    static std::function<std::string()> source = [] { return plat::clipboardText(); };
    return source;
}

} // namespace

void EditBox::setClipboardSource(std::function<std::string()> source) {
    // An empty function restores the platform clipboard, so paste always has a source to call.
    clipboardSource() = source ? std::move(source) : [] { return plat::clipboardText(); };
}

EditBox::EditBox() = default;

EditBox::~EditBox() {
    // The engine's key and character signals stop reaching this box once it is destroyed.
    disconnectKeys();
}

void EditBox::setup(engine::Surface* background, engine::Surface* caret, engine::Font* font) {
    {
        // The local reference ends with this block; from here the background is held only as a
        // child.
        const engine::Ref<engine::Image> image(new engine::Image(background));
        addChild(image.get());
    }
    m_textItem = new TextItem();
    m_textItem->setFont(font);
    m_textItem->setXAlign(1);
    addChild(m_textItem.get());
    m_caret = new engine::Image(caret);
    addChild(m_caret.get());
    m_font = font;
    // Runs last, after the caret exists, so switching input on can show it and start its blink
    // time.
    setInteractive(true);
}

void EditBox::connectKeys() {
    if (!engine::gEngine) {
        return;
    }
    disconnectKeys();
    engine::gEngine->keyDownSignal.connect(this, &EditBox::onKeyDown);
    engine::gEngine->keyRepeatSignal.connect(this, &EditBox::onKeyRepeat);
    engine::gEngine->charSignal.connect(this, &EditBox::onChar);
    m_control.connect();
}

void EditBox::disconnectKeys() {
    if (!engine::gEngine) {
        return;
    }
    engine::gEngine->keyDownSignal.disconnect(this);
    engine::gEngine->keyRepeatSignal.disconnect(this);
    engine::gEngine->charSignal.disconnect(this);
    m_control.disconnect();
}

void EditBox::setInteractive(bool on) {
    if (on) {
        if (m_caret) {
            // Clearing the suppressed visible bit shows the caret; setting it hides it. The
            // caret's own flags are not touched.
            m_caret->suppressedFlags &= ~engine::kFlagVisible;
            m_blinkTimeLeft = m_blinkPeriod;
        }
        connectKeys();
        setFlags(engine::kFlagNeedsUpdate);
        suppressedFlags &= ~engine::kFlagInteractive;
    } else {
        if (m_caret) {
            m_caret->suppressedFlags |= engine::kFlagVisible;
        }
        disconnectKeys();
        // Clearing the box's own update-needed bit stops the caret's blink while input is off.
        m_ownFlags &= ~engine::kFlagNeedsUpdate;
        refreshFlags(engine::kFlagNeedsUpdate);
        suppressedFlags |= engine::kFlagInteractive;
    }
    if (engine::Scene* scene = engine::Scene::getCurrentScene()) {
        scene->clearInputDescription();
    }
}

void EditBox::setBlinkPeriod(float seconds) {
    // A period of 0 or less turns blinking off; update then keeps the caret shown.
    m_blinkPeriod = seconds > 0.0f ? seconds : 0.0f;
    m_blinkTimeLeft = m_blinkPeriod;
}

void EditBox::setString(const std::string& value) {
    // Maximum 8 and "PlayerOne!" give "PlayerOn" with the cursor at 8; a maximum of 0 keeps
    // nothing.
    text = value.substr(0, static_cast<size_t>(m_maxLength));
    m_cursor = static_cast<int>(text.size());
    textChanged();
    updateCaret();
}

bool EditBox::accepts(unsigned char character) const {
    // Control bytes below 32 and the bytes 127 to 159 are refused; each byte is judged alone.
    const bool printable = (character >= 32 && character <= 126) || character >= 160;
    if (!printable || m_refused.find(static_cast<char>(character)) != std::string::npos) {
        return false;
    }
    return !m_font || m_font->hasGlyph(character);
}

void EditBox::showCaret() {
    if (m_caret) {
        m_caret->suppressedFlags &= ~engine::kFlagVisible;
    }
    m_blinkTimeLeft = m_blinkPeriod;
}

bool EditBox::isCaretShown() const {
    return m_caret && (m_caret->getSubtreeFlags() & ~m_caret->suppressedFlags & engine::kFlagVisible) != 0;
}

void EditBox::onKeyDown(int code) {
    // Every box hears the same engine signals, so a box that is not visible in the scene ignores
    // keys.
    if (!isVisibleInScene()) {
        return;
    }
    const int length = static_cast<int>(text.size());
    switch (code) {
    case kKeyBackspace:
        deleteBackward();
        break;
    case kKeyEnd:
        m_cursor = length;
        updateCaret();
        break;
    case kKeyHome:
        m_cursor = 0;
        updateCaret();
        break;
    case kKeyLeft:
        // The cursor stays within 0 and the text length: in "abc", Right at 3 stays at 3.
        m_cursor = std::max(0, m_cursor - 1);
        updateCaret();
        break;
    case kKeyRight:
        m_cursor = std::min(length, m_cursor + 1);
        updateCaret();
        break;
    case kKeyDelete:
        deleteForward();
        break;
    // V pastes only while the Control key, tracked from the same engine signals, is held.
    case kKeyV:
        if (m_control.isDown()) {
            paste();
        }
        break;
    default:
        // Other keys return here, so they neither show the caret nor restart its blink.
        return;
    }
    // Any handled key shows the caret and restarts its blink time, so it stays visible while the
    // user edits.
    showCaret();
}

void EditBox::onKeyRepeat(int code, int count) {
    if (!isVisibleInScene()) {
        return;
    }
    // A repeat with count 3 acts as three key-downs; a count of 0 or less does nothing.
    for (int i = 0; i < count; ++i) {
        onKeyDown(code);
    }
}

void EditBox::onChar(char character) {
    // A full box drops each typed character before it is checked.
    if (!isVisibleInScene() || static_cast<int>(text.size()) >= m_maxLength) {
        return;
    }
    if (!accepts(static_cast<unsigned char>(character))) {
        return;
    }
    // The character goes in at the cursor and the cursor moves past it.
    text.insert(text.begin() + m_cursor, character);
    ++m_cursor;
    showCaret();
    textChanged();
}

void EditBox::deleteBackward() {
    if (m_cursor > 0) {
        // Removes the byte before the cursor; at 0 nothing changes and nothing is told.
        text.erase(static_cast<size_t>(m_cursor - 1), 1);
        --m_cursor;
        textChanged();
    }
}

void EditBox::deleteForward() {
    // Removes the byte at the cursor, which stays where it is; at the end of the text nothing is
    // told.
    if (m_cursor < static_cast<int>(text.size())) {
        text.erase(static_cast<size_t>(m_cursor), 1);
        textChanged();
    }
}

void EditBox::paste() {
    const std::string clipboard = clipboardSource()();
    if (clipboard.empty()) {
        return;
    }
    // Pasted bytes pass the same rule as typed ones, one at a time, up to the first zero byte and the room left.
    // Taken unchecked, a paste would be unsafe input: a path separator in a player's name reaches the name of the
    // player's folder, and a character the font lacks cannot be drawn.
    int room = m_maxLength - static_cast<int>(text.size());
    // With maximum 6, text "abcd" and clipboard "xyz", room is 2 and "xy" goes in at the cursor.
    std::string accepted;
    for (const char c : clipboard) {
        if (c == '\0' || room <= 0) {
            break;
        }
        if (accepts(static_cast<unsigned char>(c))) {
            accepted += c;
            --room;
        }
    }
    text.insert(static_cast<size_t>(m_cursor), accepted);
    // The cursor ends after the pasted bytes; onKeyDown shows the caret afterwards.
    m_cursor += static_cast<int>(accepted.size());
    // Every paste of a text is told, also one into a full box or of nothing the box takes.
    textChanged();
}

void EditBox::textChanged() {
    // Without a text item no signal is emitted, but the caret is still placed.
    if (m_textItem) {
        m_textItem->setString(text);
        const std::string copy = text;
        changedSignal.emit(copy);
    }
    updateCaret();
}

void EditBox::updateCaret() {
    if (!m_caret || !m_font) {
        return;
    }
    // The text is centred, so the caret sits at the prefix width minus half the whole width
    // (integer halved): whole 101 and prefix 30 give 30 - 50 = -20 from the text item's position,
    // plus the caret offset.
    const int prefix = m_font->getTextWidth(text.substr(0, static_cast<size_t>(m_cursor)).c_str());
    const int whole = m_font->getTextWidth(text.c_str());
    const engine::Vector2<float>& at = m_textItem ? m_textItem->getPosition() : engine::Vector2<float>(0.0f, 0.0f);
    m_caret->setPosition(at.x + m_caretOffset.x + static_cast<float>(prefix - whole / 2), at.y + m_caretOffset.y);
}

void EditBox::update(engine::UpdateContext* ctx) {
    engine::Component::update(ctx);
    if (!m_caret) {
        return;
    }
    // With blinking off the caret is shown on every update.
    if (m_blinkPeriod == 0.0f) {
        m_caret->suppressedFlags &= ~engine::kFlagVisible;
        return;
    }
    m_blinkTimeLeft -= ctx->dt;
    // Below zero the caret toggles and the full period starts again; the overshoot is dropped, so
    // a long frame gives a single toggle.
    if (m_blinkTimeLeft < 0.0f) {
        if (isCaretShown()) {
            m_caret->suppressedFlags |= engine::kFlagVisible;
        } else {
            m_caret->suppressedFlags &= ~engine::kFlagVisible;
        }
        m_blinkTimeLeft = m_blinkPeriod;
    }
}
