// TextButton: a button drawn as a text item in a font and a colour per state (up, over, pressed).
#pragma once

#include "engine/Color.h"
#include "engine/Font.h"
#include "engine/Ref.h"
#include "tools/ButtonBase.h"

#include <string>

class TextItem;

class TextButton : public ButtonBase {
public:
    TextButton();
    ~TextButton() override;

    std::string getClassName() override { return "TextButton"; }
    void updateLook() override;

    // These need the text item: setFonts, setFontNames or createTextItem makes it.
    virtual void setString(const std::string& text);
    virtual void setXAlign(int alignment);
    virtual void setYAlign(int alignment);
    virtual void addStyle(int flags);
    virtual std::string getString();
    // The text item gets a font only with the next look update (setColors, a state change).
    virtual bool setFonts(engine::Font* up, engine::Font* over, engine::Font* active);
    // An empty up name is refused. Empty over and active names fall back to the previous state's font.
    virtual bool setFontNames(const std::string& up, const std::string& over, const std::string& active);
    virtual void setColors(const engine::Color& up, const engine::Color& over, const engine::Color& active);
    virtual void createTextItem();
    // Red, green and blue of the three colours become 1/255 (1 on the layout's 0 to 255 scale).
    virtual void setDefaultColors();

    TextItem* getTextItem() const { return m_textItem; }
    engine::Font* getUpFont() const { return m_upFont.get(); }
    engine::Font* getOverFont() const { return m_overFont.get(); }
    engine::Font* getActiveFont() const { return m_activeFont.get(); }
    const engine::Color& getUpColor() const { return m_upColor; }
    const engine::Color& getOverColor() const { return m_overColor; }
    const engine::Color& getActiveColor() const { return m_activeColor; }

private:
    engine::Ref<engine::Font> m_upFont;
    engine::Ref<engine::Font> m_overFont;
    engine::Ref<engine::Font> m_activeFont;
    TextItem* m_textItem = nullptr;
    engine::Color m_upColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color m_overColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color m_activeColor{1.0f, 1.0f, 1.0f, 1.0f};
};

// Sets red, green and blue of colour to 1/255, keeping its alpha.
void setLayoutUnitColor(engine::Color& color);
