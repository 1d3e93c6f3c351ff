// Fuzz target for screen layouts: the input is read as a layout file with the shared base theme (or, when its
// first byte is odd, without one, so that its own "defaulttheme" is read), then updated and drawn headless, and
// read a second time into the same layout. Reading errors are expected; a crash, a hang, a leak or a parse depth
// left raised is what the fuzzer looks for. Run the clang build with -dict=fuzz/xml.dict.
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "engine/UpdateContext.h"
#include "fuzz/ToolsFuzzEngine.h"
#include "tests/support/HeadlessRender.h"
#include "tools/ScreenLayout.h"
#include "tools/Theme.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr const char* kTarget = "fuzz_layout";

void read(ScreenLayout& layout, Theme* theme) {
    try {
        layout.loadLayout("fuzz.xml", theme);
    } catch (const engine::Exception&) {
    }
    fuzzsupport::checkParseDepth(kTarget);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::toolsEngine(data, size);
    Theme* const theme = size > 0 && (data[0] & 1) != 0 ? nullptr : fuzzsupport::baseTheme();
    const engine::Ref<ScreenLayout> layout(new ScreenLayout());
    read(*layout, theme);
    engine::UpdateContext context;
    for (const float dt : {0.0f, 0.016f, 0.5f}) {
        context.dt = dt;
        layout->update(&context);
    }
    testsupport::renderTree(layout.get(), 64, 48, engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    read(*layout, theme);
    return 0;
}
