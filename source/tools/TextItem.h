// TextItem: the scene-graph component that shows text in a bitmap font: split into lines at "\n"
// sequences and, with a wrap width, at word boundaries; aligned around its position; optionally
// underlined, struck through and shadowed. Layouts, widgets, splats and HUD pieces all use it.
#pragma once

#include "engine/Component.h"
#include "engine/Vector2.h"

#include <string>
#include <vector>

class TextItem : public engine::Component {
public:
    // Bits of style.
    static constexpr int kUnderline = 0x01;
    static constexpr int kStrikethrough = 0x02;
    static constexpr int kShadow = 0x04;

    TextItem();
    ~TextItem() override;

    // Stores the text and, with a font, rebuilds the lines and the bounds. Without a font the lines wait
    // for one.
    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    const std::vector<std::string>& getLines() const { return m_lines; }
    // 0 left, 1 centre, 2 right of the position; 0 top, 1 middle, 2 bottom.
    void setXAlign(int alignment);
    void setYAlign(int alignment);
    int getXAlign() const { return m_xAlign; }
    int getYAlign() const { return m_yAlign; }
    // The engine's font of that name; a name it cannot load leaves the item without a font.
    void setFontName(const std::string& name);
    // Also rebuilds the lines for the new font.
    void setFont(engine::Font* font) override;
    // One line: the prefix, then the value with its thousands grouped.
    void setNumber(int value, const std::string& prefix = "");
    // One line: h:mm:ss, m:ss or s; m:ss also below a minute with forceMinutes.
    void setTime(int seconds, bool forceMinutes = false);
    // The height of one line: the font's height without its top and bottom overlaps.
    int getLineHeight() const;

    std::string getClassName() override { return "TextItem"; }
    // The shadow pass, then the text.
    void draw(engine::DrawContext* ctx) override;
    void updateBounds() override;
    // Every line against its own anchor, in the draw state's font, with underline and strike-through.
    virtual void drawLines(engine::DrawContext* ctx);

    // Set directly by the owner (the layout reader, or code that builds the item); a new wrap width
    // takes effect at the next setString.
    int style = 0;
    // Below 1: no wrapping.
    int wrapWidth = 0;
    float shadowOpacity = 0.5f;
    engine::Vector2<float> shadowOffset{2.0f, 2.0f};

private:
    void buildLines(const engine::Font& font);
    void buildWrappedLines(const engine::Font& font);

    std::string m_text;
    std::vector<std::string> m_lines;
    int m_xAlign = 0;
    int m_yAlign = 0;
};
