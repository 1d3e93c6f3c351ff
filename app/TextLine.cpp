// The text line's drawing.
#include "app/TextLine.h"

#include "engine/DrawContext.h"

#include <utility>

namespace app {

TextLine::TextLine(engine::Font* font, std::string text) : m_text(std::move(text)) {
    setFont(font);
    setFlags(engine::kFlagVisible);
}

// Centres the text on both axes before drawing, so that the component's position marks the middle
// of the line rather than its top-left corner.
void TextLine::draw(engine::DrawContext* ctx) {
    ctx->getState().setHAlign(engine::kAlignCenter);
    ctx->getState().setVAlign(engine::kAlignCenter);
    ctx->drawText(m_text.c_str());
}

} // namespace app
