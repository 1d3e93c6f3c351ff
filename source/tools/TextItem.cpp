// TextItem: line building, bounds around the aligned position, and drawing with the shadow pass,
// underline and strike-through.
#include "tools/TextItem.h"

#include "engine/DrawContext.h"
#include "engine/Engine.h"
#include "engine/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Font metrics come from data: the difference is taken in 64 bits and kept within int.
int lineHeightOf(const engine::Font& font) {
    // Example: height 20, topOverlap 3 and bottomOverlap 2 give a line height of 15. The result is
    // held to half the int range on either side.
    const int64_t h = int64_t{font.height} - font.topOverlap - font.bottomOverlap;
    return static_cast<int>(std::clamp<int64_t>(h, INT32_MIN / 2, INT32_MAX / 2));
}

bool isLineBreak(const std::string& text, size_t at) {
    // Matches the two characters backslash and 'n', not a newline character. A backslash as the
    // last character is no break.
    return at + 1 < text.size() && text[at] == '\\' && text[at + 1] == 'n';
}

} // namespace

TextItem::TextItem() {
    // A new item is visible and its bounds wait for text.
    setFlags(engine::kFlagVisible);
    markBoundsDirty();
}

TextItem::~TextItem() = default;

void TextItem::setString(const std::string& text) {
    m_text = text;
    engine::Font* const font = getFont();
    if (!font) {
        // The message is printed only when there is a name or some text. Either way the text is
        // kept and the lines stay as they were.
        if ((!getName().empty() || !text.empty()) && engine::gEngine) {
            engine::gEngine->debugPrintf(
                "setting Item String on a Text Item with no font! (name:\"%s\" string:\"%s\")\n", getName().c_str(),
                text.c_str());
        }
        return;
    }
    buildLines(*font);
    updateBounds();
    markBoundsDirty();
}

void TextItem::buildLines(const engine::Font& font) {
    m_lines.clear();
    if (wrapWidth >= 1) {
        buildWrappedLines(font);
        return;
    }
    size_t start = 0;
    // Example: the text a\nb gives lines "a" and "b". A trailing \n gives a final empty line, and
    // empty text gives one empty line.
    for (size_t at = m_text.find("\\n"); at != std::string::npos; at = m_text.find("\\n", start)) {
        m_lines.push_back(m_text.substr(start, at - start));
        start = at + 2;
    }
    m_lines.push_back(m_text.substr(start));
}

// w is the width of the current line, s is where it starts, and b is the last space seen. Example:
// spaceWidth 4, every glyph 10, wrap 25, "ab cd": at 'c' w reaches 34, so "ab" is pushed, w
// becomes the width of "c" (10), and "cd" ends the text.
void TextItem::buildWrappedLines(const engine::Font& font) {
    const std::string& text = m_text;
    const size_t size = text.size();
    // Widths are summed in 64 bits: glyph metrics come from data.
    int64_t w = 0;
    size_t s = 0;
    size_t b = 0;
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == ' ') {
            w += font.spaceWidth;
            // The space at a break is dropped: the next line starts just after it.
            b = i;
        } else if (isLineBreak(text, i)) {
            m_lines.push_back(text.substr(s, i - s));
            s = i + 2;
            w = 0;
            // Skips the 'n'; continue also skips the width check for the break itself.
            ++i;
            continue;
        } else if (c == '\\' && i + 1 < size) {
            // An escaped character: only the character after the backslash is measured.
            ++i;
            w += font.getCharWidth(static_cast<unsigned char>(text[i]));
        } else {
            w += font.getCharWidth(static_cast<unsigned char>(c));
        }
        // A line breaks once its width reaches the wrap width, equal included.
        if (w < wrapWidth) {
            continue;
        }
        // A space at the very start of the line (b equal to s) is not a break point.
        if (b > s) {
            m_lines.push_back(text.substr(s, b - s));
            s = b + 1;
            b = s;
            // The part after the space, up to and including the current character, is measured
            // again as a whole.
            w = s <= i ? font.getTextWidth(text.substr(s, i + 1 - s).c_str()) : 0;
        } else if (i > s) {
            // No space to break at: the character that ran over begins the next line.
            m_lines.push_back(text.substr(s, i - s));
            // Example: wrap 25 and "abcd" at 10 each: at 'c' w is 30 with no space, so "ab" is
            // pushed and "cd" starts with w 10.
            s = i;
            b = s;
            w = font.getCharWidth(static_cast<unsigned char>(text[i]));
        }
        // A single character wider than the wrap width stays alone on its line rather than leaving an
        // empty line before it.
    }
    // There is always at least one line; a text ending in \n adds an empty last line.
    m_lines.push_back(s < size ? text.substr(s) : std::string());
}

void TextItem::setXAlign(int alignment) {
    if (m_xAlign != alignment) {
        m_xAlign = alignment;
        markBoundsDirty();
    }
}

void TextItem::setYAlign(int alignment) {
    if (m_yAlign != alignment) {
        m_yAlign = alignment;
        markBoundsDirty();
    }
}

void TextItem::setFontName(const std::string& name) {
    const engine::Ref<engine::Font> font = engine::gEngine ? engine::gEngine->getFont(name) : nullptr;
    setFont(font.get());
}

void TextItem::setFont(engine::Font* font) {
    Component::setFont(font);
    // A null font clears the component's font but leaves the old lines.
    if (font) {
        setString(m_text);
    }
}

void TextItem::setNumber(int value, const std::string& prefix) {
    m_lines.clear();
    std::string grouped;
    engine::formatNumber(grouped, std::to_string(value));
    m_text = prefix + grouped;
    m_lines.push_back(m_text);
    // setNumber and setTime build their one line without needing a font, and never wrap.
    updateBounds();
    markBoundsDirty();
}

void TextItem::setTime(int seconds, bool forceMinutes) {
    m_lines.clear();
    engine::formatTime(seconds, m_text, forceMinutes);
    m_lines.push_back(m_text);
    updateBounds();
    markBoundsDirty();
}

int TextItem::getLineHeight() const {
    // getFont is not const, hence the cast.
    const engine::Font* const font = const_cast<TextItem*>(this)->getFont();
    return font ? lineHeightOf(*font) : 0;
}

void TextItem::updateBounds() {
    engine::Font* const font = getFont();
    if (!font) {
        m_bounds = engine::Rect<float>();
    } else {
        int widest = 0;
        for (const std::string& line : m_lines) {
            widest = std::max(widest, font->getTextWidth(line.c_str()));
        }
        const float w = static_cast<float>(widest);
        const float h = static_cast<float>(m_lines.size()) * static_cast<float>(getLineHeight());
        // Example: widest 100 gives left -50 for alignment 1 and -100 for 2. Any other value
        // counts as 0.
        const float left = m_xAlign == 1 ? -w / 2.0f : m_xAlign == 2 ? -w : 0.0f;
        const float top = m_yAlign == 1 ? -h / 2.0f : m_yAlign == 2 ? -h : 0.0f;
        // The scale stretches the text about its position, as drawing does.
        const engine::Vector2<float>& p = getPosition();
        const float sx = std::fabs(getScale().x);
        const float sy = std::fabs(getScale().y);
        // Example: position (10,20), scale (-2,1), w 100, centred: x runs from -90 to 110, since
        // the absolute scale keeps left below right.
        m_bounds = engine::Rect<float>(p.x + sx * left, p.y + sy * top, p.x + sx * (left + w), p.y + sy * (top + h));
    }
    refreshFlags(engine::kFlagBoundsDirty);
}

void TextItem::draw(engine::DrawContext* ctx) {
    // Nothing is drawn for empty text, a visible bit masked off by suppressedFlags, or zero
    // opacity.
    if (m_text.empty() || (m_ownFlags & ~suppressedFlags & engine::kFlagVisible) == 0 || getOpacity() <= 0.0f) {
        return;
    }
    if (style & kShadow) {
        // The pushed state keeps the shadow's offset, colour, mode and opacity out of the main
        // pass, which is drawn after so the text lies over its shadow.
        ctx->pushState();
        ctx->translate(shadowOffset.x, shadowOffset.y);
        engine::DrawState& state = ctx->getState();
        // Adding -1 to every channel draws the glyphs black.
        state.color = engine::Color{-1.0f, -1.0f, -1.0f, 1.0f};
        state.setColorModeBits(engine::kColorModeAdd);
        // Example: opacity 0.8 with shadowOpacity 0.5 draws the shadow at 0.4.
        state.opacity *= shadowOpacity;
        drawLines(ctx);
        ctx->popState();
    }
    drawLines(ctx);
}

void TextItem::drawLines(engine::DrawContext* ctx) {
    engine::DrawState& state = ctx->getState();
    // The font comes from the draw state, while the lines were built with the component's font.
    const engine::Ref<engine::Font> font = state.font;
    if (!font) {
        return;
    }
    state.setHAlign(m_xAlign);
    state.setVAlign(m_yAlign);
    const int h = lineHeightOf(*font);
    // At least 1, so n - 1 cannot wrap around for an empty line list.
    const size_t n = std::max<size_t>(m_lines.size(), 1);
    // Lines step by the scaled line height, as the glyphs within them are scaled.
    const float step = static_cast<float>(h) * state.scale.y;
    const float below = static_cast<float>(n - 1) * static_cast<float>(h); // from the first line's anchor to the last's
    const float firstLine = m_yAlign == 1 ? -below / 2.0f : m_yAlign == 2 ? -below : 0.0f;
    // Example: h 15, three lines, middle alignment, scale 2: below is 30, the first line moves up
    // 30, and each step is 30, so the lines sit at -30, 0 and 30.
    ctx->translate(0.0f, firstLine * state.scale.y);
    for (const std::string& line : m_lines) {
        ctx->drawText(line.c_str());
        if (style & (kStrikethrough | kUnderline)) {
            const int w = font->getTextWidth(line.c_str());
            // The same horizontal alignment as drawText, in whole units.
            const int x0 = m_xAlign == 1 ? -w / 2 : m_xAlign == 2 ? -w : 0;
            if (style & kStrikethrough) {
                // Half a line below the top anchor, on the middle anchor, or half a line above the
                // bottom anchor; the rule is 1 unit tall.
                const int y0 = m_yAlign == 1 ? 0 : m_yAlign == 2 ? -(h / 2) : h / 2;
                const engine::Rect<int> rule(x0, y0, x0 + w, y0 + 1);
                ctx->drawRect(&rule);
            }
            if (style & kUnderline) {
                const int y0 = m_yAlign == 1 ? h / 2 : m_yAlign == 2 ? 0 : h;
                const engine::Rect<int> rule(x0, y0, x0 + w, y0 + 1);
                ctx->drawRect(&rule);
            }
        }
        // These translations add up over the lines in the context's current state.
        ctx->translate(0.0f, step);
    }
}
