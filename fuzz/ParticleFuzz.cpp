// Fuzz target for particle-system files: the input is read as a particle system, which then plays through a
// few updates of different lengths and is drawn headless. Reading errors are expected; a crash, a hang, a leak,
// a pool beyond its limit or a parse depth left raised is what the fuzzer looks for. Run the clang build with
// -dict=fuzz/xml.dict.
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "engine/UpdateContext.h"
#include "fuzz/ToolsFuzzEngine.h"
#include "tests/support/HeadlessRender.h"
#include "tools/ParticleSystem.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr const char* kTarget = "fuzz_particles";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::toolsEngine(data, size);
    const engine::Ref<ParticleSystem> system(new ParticleSystem());
    bool loaded = false;
    try {
        loaded = system->load("fuzz.xml");
    } catch (const engine::Exception&) {
    }
    fuzzsupport::checkParseDepth(kTarget);
    if (!loaded) {
        return 0;
    }
    for (int i = 0; i < system->getChildCount(); ++i) {
        fuzzsupport::check(system->getStream(i)->getPoolSize() <= kParticlePoolLimit, kTarget,
                           "a pool beyond its limit");
    }
    system->setPosition(32.0f, 24.0f);
    system->play();
    engine::UpdateContext context;
    for (const float dt : {0.016f, 0.016f, 0.25f, 3.0f, 0.0f}) {
        context.dt = dt;
        system->update(&context);
    }
    testsupport::renderTree(system.get(), 64, 48, engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    system->stop();
    return 0;
}
