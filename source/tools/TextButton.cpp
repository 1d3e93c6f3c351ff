// TextButton: the text item, its fonts and colours per state.
#include "tools/TextButton.h"

#include "engine/DrawContext.h"
#include "engine/Engine.h"
#include "tools/TextItem.h"

void setLayoutUnitColor(engine::Color& color) {
    color.r = color.g = color.b = 1.0f / 255.0f;
}

TextButton::TextButton() = default;

// Only the three font references are dropped here. m_textItem is a plain pointer to the child
// added by createTextItem or setFontNames, and it is left as it is.
TextButton::~TextButton() {
    m_upFont = nullptr;
    m_overFont = nullptr;
    m_activeFont = nullptr;
}

void TextButton::createTextItem() {
    // Each call makes and adds a further item, and m_textItem then points at the newest one. The
    // local reference ends with this function, so how long the item lives depends on what addChild
    // keeps.
    const engine::Ref<TextItem> item(new TextItem());
    m_textItem = item.get();
    addChild(m_textItem);
    m_textItem->setColorMode(engine::kColorModeMultiply);
}

void TextButton::setDefaultColors() {
    setLayoutUnitColor(m_upColor);
    setLayoutUnitColor(m_overColor);
    setLayoutUnitColor(m_activeColor);
    setFlags(engine::kFlagVisible | engine::kFlagInteractive | engine::kFlagNeedsUpdate);
    updateBounds();
    // setDefaultColors is public and virtual, so it can run before any text item exists.
    if (m_textItem) {
        m_textItem->setColor(m_upColor);
    }
}

// Always answers true, null fonts included.
bool TextButton::setFonts(engine::Font* up, engine::Font* over, engine::Font* active) {
    createTextItem();
    m_upFont = up;
    m_overFont = over;
    m_activeFont = active;
    setDefaultColors();
    return true;
}

bool TextButton::setFontNames(const std::string& up, const std::string& over, const std::string& active) {
    if (up.empty()) {
        return false;
    }
    const auto fontOf = [](const std::string& name) {
        // With no engine the font is a null reference.
        return engine::gEngine ? engine::gEngine->getFont(name) : engine::Ref<engine::Font>();
    };
    m_upFont = fontOf(up);
    // Example: up "a", over "", active "" gives all three states font "a". With over "b" and
    // active "", the pressed state uses "b".
    m_overFont = over.empty() ? m_upFont : fontOf(over);
    m_activeFont = active.empty() ? m_overFont : fontOf(active);
    const engine::Ref<TextItem> item(new TextItem());
    m_textItem = item.get();
    addChild(m_textItem);
    // Unlike setFonts, the up font reaches the item at once, so text set afterwards is laid out
    // straight away.
    m_textItem->setFont(m_upFont.get());
    m_textItem->setColorMode(engine::kColorModeMultiply);
    setFlags(engine::kFlagInteractive | engine::kFlagNeedsUpdate);
    updateBounds();
    setLayoutUnitColor(m_upColor);
    setLayoutUnitColor(m_overColor);
    setLayoutUnitColor(m_activeColor);
    // The item starts in the up colour whatever the button's state is; updateLook switches it
    // later.
    m_textItem->setColor(m_upColor);
    return true;
}

void TextButton::setColors(const engine::Color& up, const engine::Color& over, const engine::Color& active) {
    m_upColor = up;
    m_overColor = over;
    m_activeColor = active;
    updateLook();
}

void TextButton::setString(const std::string& text) {
    if (m_textItem) {
        m_textItem->setString(text);
    }
}

std::string TextButton::getString() {
    return m_textItem ? m_textItem->getString() : std::string();
}

void TextButton::setXAlign(int alignment) {
    if (m_textItem && m_textItem->getXAlign() != alignment) {
        m_textItem->setXAlign(alignment);
    }
}

void TextButton::setYAlign(int alignment) {
    if (m_textItem && m_textItem->getYAlign() != alignment) {
        m_textItem->setYAlign(alignment);
    }
}

// Bits are only ever added here; none are cleared.
void TextButton::addStyle(int flags) {
    if (m_textItem) {
        m_textItem->style |= flags;
    }
}

void TextButton::updateLook() {
    if (!m_textItem) {
        return;
    }
    // Every state other than over and pressed shows the up font and colour.
    switch (getState()) {
    case kStateOver:
        m_textItem->setFont(m_overFont.get());
        m_textItem->setColor(m_overColor);
        break;
    case kStatePressed:
        m_textItem->setFont(m_activeFont.get());
        m_textItem->setColor(m_activeColor);
        break;
    default:
        m_textItem->setFont(m_upFont.get());
        m_textItem->setColor(m_upColor);
        break;
    }
}
