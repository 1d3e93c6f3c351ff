// Text layout and drawing: a wrapped text item of 300 glyphs set and drawn into a real surface through
// the software draw context, beside a plain loop that measures, breaks at spaces and blits the same
// glyphs through the same context.
#include "dxdriver/DXDrawContext.h"
#include "dxdriver/EngineSurface.h"
#include "engine/DrawContext.h"
#include "engine/Font.h"
#include "engine/Ref.h"
#include "tools/TextItem.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// A line breaks once its width reaches 300 pixels.
constexpr int kWrapWidth = 300;

// Printable glyphs 5 pixels wide in cells of 6, 10 high, half their pixels opaque white.
engine::Ref<engine::Font> benchFont() {
    engine::Ref<engine::Font> font(new engine::Font(nullptr));
    engine::Ref<dxdriver::EngineSurface> image(new dxdriver::EngineSurface());
    image->resize(256, 128);
    {
        // The area is copied out of lockAll and used only before unlock.
        const dxdriver::LockedArea area = *image->lockAll();
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
                // (x + y) % 2 makes a checkerboard, so exactly half the pixels are opaque white
                // and the rest fully transparent.
                area.row(y)[x] = (x + y) % 2 ? 0xffffffffu : 0;
            }
        }
        image->unlock();
    }
    image->setPixelKind(engine::kPixelAlphaBlend, 0);
    font->image = image;
    font->height = 10;
    font->topOverlap = 1;
    font->bottomOverlap = 1;
    font->spaceWidth = 4;
    font->gap = 1;
    // Codes 33 to 126 are the printable characters other than space, which gets no glyph; the
    // plain layout measures it with spaceWidth.
    for (int c = 33; c < 127; ++c) {
        font->addGlyph(static_cast<unsigned char>(c), 0, 5, 1);
    }
    return font;
}

// 300 glyphs in words of 3 to 9 letters.
std::string benchText() {
    std::string text;
    int glyphs = 0;
    for (int word = 0; glyphs < 300; ++word) {
        // The min trims the last word so the total lands on exactly 300 glyphs; the single spaces
        // between words are not counted.
        const int length = std::min(3 + (word * 7) % 7, 300 - glyphs);
        if (!text.empty()) {
            text += ' ';
        }
        for (int i = 0; i < length; ++i) {
            // Letters cycle through a to z by (word × 5 + i × 3) mod 26.
            text += static_cast<char>('a' + (word * 5 + i * 3) % 26);
        }
        glyphs += length;
    }
    return text;
}

struct Stage {
    // Members initialize in declaration order, so the font and text exist before the constructor
    // body builds the target and context.
    engine::Ref<engine::Font> font = benchFont();
    std::string text = benchText();
    engine::Ref<dxdriver::EngineSurface> target;
    engine::Ref<dxdriver::DXDrawContext> context;

    Stage() {
        target = new dxdriver::EngineSurface();
        target->resize(400, 300);
        // Every draw goes into this 400 × 300 surface, with the bench font as the context's
        // current font.
        context = new dxdriver::DXDrawContext(target.get());
        context->getState().font = font;
    }
};

void TextLayout_Ours(benchmark::State& state) {
    Stage stage;
    engine::Ref<TextItem> item(new TextItem());
    item->setFont(stage.font.get());
    item->wrapWidth = kWrapWidth;
    item->setPosition(20.0f, 20.0f);
    for (auto _ : state) {
        // Setting the string every iteration makes the item lay out its lines again, so layout and
        // drawing are both timed.
        item->setString(stage.text);
        // pushState and popState bracket the draw so that state it changes does not carry into the
        // next iteration.
        stage.context->pushState();
        item->prepareDraw(stage.context.get());
        item->draw(stage.context.get());
        stage.context->popState();
    }
    benchmark::DoNotOptimize(item->getLines().size());
}
BENCHMARK(TextLayout_Ours);

// Greedy breaking at the last space before the line runs over, then one blit per glyph.
void TextLayout_PlainLoop(benchmark::State& state) {
    Stage stage;
    const engine::Font& font = *stage.font;
    const std::string& text = stage.text;
    std::vector<std::pair<size_t, size_t>> lines;
    for (auto _ : state) {
        lines.clear();
        size_t start = 0;
        size_t lastSpace = std::string::npos;
        int width = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const auto code = static_cast<unsigned char>(text[i]);
            if (code == ' ') {
                lastSpace = i;
                width += font.spaceWidth;
            } else {
                width += font.getCharWidth(code);
            }
            // A break needs a space after the line's start; with none, the line keeps growing past
            // the width.
            if (width >= kWrapWidth && lastSpace != std::string::npos && lastSpace > start) {
                lines.emplace_back(start, lastSpace);
                // The space ends the old line and is dropped; the new line's width is then
                // measured again from start through i.
                start = lastSpace + 1;
                width = font.getTextWidth(text.substr(start, i + 1 - start).c_str());
            }
        }
        lines.emplace_back(start, text.size());
        // Rows advance by the height less both overlaps: 10 - 1 - 1 = 8 pixels.
        const int lineHeight = font.height - font.topOverlap - font.bottomOverlap;
        // Starting one pixel up lets the top overlap sit above the item's position of 20, 20.
        float y = 20.0f - static_cast<float>(font.topOverlap);
        for (const auto& [from, to] : lines) {
            float x = 20.0f;
            for (size_t i = from; i < to; ++i) {
                const auto code = static_cast<unsigned char>(text[i]);
                const engine::Rect<int>& glyph = font.glyphRects[code];
                // Characters with an empty rectangle only advance the pen.
                if (!glyph.isEmpty()) {
                    stage.context->drawImage(font.image.get(), &glyph, x + static_cast<float>(font.a[code]), y);
                }
                x += static_cast<float>(font.getCharWidth(code));
            }
            y += static_cast<float>(lineHeight);
        }
    }
    benchmark::DoNotOptimize(lines.size());
}
BENCHMARK(TextLayout_PlainLoop);

} // namespace
