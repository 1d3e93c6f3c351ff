// Fuzz target for splat files: the input is read as a splat file, a splat of every name it defines (found
// through the look-up, by the names its text holds) is made, and the factory plays them through a few updates
// and is drawn headless. Reading errors are expected; a crash, a hang, a leak or a parse depth left raised is
// what the fuzzer looks for. Run the clang build with -dict=fuzz/xml.dict.
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "engine/UpdateContext.h"
#include "fuzz/ToolsFuzzEngine.h"
#include "tests/support/HeadlessRender.h"
#include "tools/SplatFactory.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace {

constexpr const char* kTarget = "fuzz_splat";

// The values of every name="..." in the text: the names a splat file may define.
std::set<std::string> namesIn(const std::string& text) {
    std::set<std::string> names;
    for (size_t at = text.find("name=\""); at != std::string::npos; at = text.find("name=\"", at + 1)) {
        const size_t start = at + 6;
        const size_t end = text.find('"', start);
        if (end == std::string::npos) {
            break;
        }
        names.insert(text.substr(start, end - start));
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::toolsEngine(data, size);
    const engine::Ref<SplatFactory> factory(new SplatFactory());
    bool loaded = false;
    try {
        loaded = factory->load("fuzz.xml");
    } catch (const engine::Exception&) {
    }
    fuzzsupport::checkParseDepth(kTarget);
    if (!loaded) {
        return 0;
    }
    factory->quietMissing = true;
    int value = 7;
    for (const std::string& name : namesIn(std::string(reinterpret_cast<const char*>(data), size))) {
        try {
            factory->createSplat(name, 32.0f, 24.0f, nullptr, value);
        } catch (const engine::Exception&) {
        }
        value = (value * 31 + 5) % 100003;
    }
    engine::UpdateContext context;
    for (const float dt : {0.016f, 0.25f, 2.0f, 10.0f}) {
        context.dt = dt;
        factory->update(&context);
    }
    testsupport::renderTree(factory.get(), 64, 48, engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    return 0;
}
