// Fuzz target for font files: the input is read as a font description over the shared font picture, every
// character is measured, and a text of every character is drawn headless with it. Reading errors are expected;
// a crash, a hang, a leak or a parse depth left raised is what the fuzzer looks for. Run the clang build with
// -dict=fuzz/xml.dict.
#include "engine/Font.h"
#include "engine/Ref.h"
#include "fuzz/ToolsFuzzEngine.h"
#include "tests/support/HeadlessRender.h"
#include "tools/TextItem.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr const char* kTarget = "fuzz_font";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    testsupport::PixelTestEngine& engine = fuzzsupport::toolsEngine(data, size);
    const engine::Ref<engine::Font> font(new engine::Font(&engine));
    // A broken description is logged, never thrown.
    const bool loaded = font->load("fuzz.xml");
    fuzzsupport::checkParseDepth(kTarget);
    if (!loaded) {
        return 0;
    }
    std::string every;
    for (int c = 1; c < 256; ++c) {
        font->hasGlyph(static_cast<unsigned char>(c));
        font->getCharWidth(static_cast<unsigned char>(c));
        every += static_cast<char>(c);
    }
    font->getTextWidth(every.c_str());
    const engine::Ref<TextItem> text(new TextItem());
    text->setFont(font.get());
    text->setString(every + "\nAB%%\n");
    testsupport::renderTree(text.get(), 96, 48, engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    return 0;
}
