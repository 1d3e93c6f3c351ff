// engine::DrawContext: the state stack, clip bookkeeping and text layout shared by every
// implementation of the draw context.
#include "engine/DrawContext.h"

#include <cmath>
#include <cstdint>

namespace engine {

namespace {

float alignFactor(int align) {
    switch (align) {
    case kAlignCenter:
        return 0.5f;
    case kAlignFar:
        return 1.0f;
    default:
        return 0.0f;
    }
}

} // namespace

DrawContext::DrawContext() {
    // Containers push one state per nesting level; this covers deep trees without regrowth.
    m_states.reserve(16);
    m_states.emplace_back();
}

DrawContext::~DrawContext() = default;

Vector2<float> DrawContext::turned(float x, float y) const {
    if (!m_rotateFlag) {
        return {x, y};
    }
    const float r = getState().rotation;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {x * c - y * s, x * s + y * c};
}

void DrawContext::setTranslation(float x, float y) {
    getState().translation = turned(x, y);
}

void DrawContext::translateTurned(float x, float y) {
    getState().translation += turned(x, y);
}

void DrawContext::setMask(Surface* mask, const Vector2<float>& offset) {
    DrawState& state = getState();
    state.maskOffset = offset;
    state.mask = mask;
}

void DrawContext::addClipRect(int operation, const Rect<int>& rect) {
    m_clip.push(rect, operation);
    getState().clipCount = m_clip.getQueueLength();
}

void DrawContext::drawImages(const ImageDraw* draws, int count) {
    const DrawState& saved = getState();
    const Vector2<float> translation = saved.translation;
    const Vector2<float> scale = saved.scale;
    const float rotation = saved.rotation;
    const float opacity = saved.opacity;
    for (int i = 0; i < count; ++i) {
        const ImageDraw& draw = draws[i];
        // Found again each time: a draw may push states, which can move the stack.
        DrawState& current = getState();
        current.translation = draw.translation;
        current.scale = draw.scale;
        current.rotation = draw.rotation;
        current.opacity = draw.opacity;
        drawImage(draw.surface);
    }
    DrawState& current = getState();
    current.translation = translation;
    current.scale = scale;
    current.rotation = rotation;
    current.opacity = opacity;
}

void DrawContext::drawText(const char* text, float x, float y) {
    // Hold the font: a glyph draw may run code that changes the state's font.
    const Ref<Font> font = getState().font;
    if (!font || !text) {
        return;
    }
    const DrawState& state = getState();
    const Vector2<float> scale = state.scale;
    const int hAlign = state.getHAlign();
    const int vAlign = state.getVAlign();
    const float width = static_cast<float>(font->getTextWidth(text));

    float penX = x - alignFactor(hAlign) * width * scale.x;
    float penY = y - alignFactor(vAlign) * static_cast<float>(font->height) * scale.y;
    if (vAlign == kAlignNear) {
        penY -= static_cast<float>(font->topOverlap) * scale.y;
    } else if (vAlign == kAlignFar) {
        penY += static_cast<float>(font->topOverlap) * scale.y;
    }

    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned char code = static_cast<unsigned char>(*p);
        const Rect<int>& glyph = font->glyphRects[code];
        if (glyph.isEmpty()) {
            penX += scale.x * static_cast<float>(font->spaceWidth);
            continue;
        }
        // Metrics come from data: summed in 64 bits, so absurd values cannot overflow.
        const float gx = penX + scale.x * static_cast<float>(int64_t{font->a[code]} - font->leftOverlap);
        if (font->image) {
            drawImage(font->image.get(), &glyph, gx, penY);
        }
        penX = gx + scale.x * static_cast<float>(int64_t{font->b[code]} + font->c[code] - font->rightOverlap);
    }
}

void DrawContext::drawText(const char* text) {
    drawText(text, 0.0f, 0.0f);
}

void DrawContext::drawChar(char character) {
    const char text[2] = {character, '\0'};
    drawText(text);
}

} // namespace engine
