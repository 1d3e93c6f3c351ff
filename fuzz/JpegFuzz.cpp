// Fuzz target for JPEG files: the input is loaded by name as an image, through the engine's
// stream and the decoder's source manager.
#include "dxdriver/EngineSurface.h"
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "tests/support/TestEngine.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testsupport::TestEngine host;
    host.log.clear();
    host.addFile("fuzz.jpg", std::string(reinterpret_cast<const char*>(data), size));
    engine::Ref<dxdriver::EngineSurface> surface(new dxdriver::EngineSurface());
    try {
        surface->load("fuzz.jpg", true);
    } catch (const engine::Exception&) {
    }
    return 0;
}
