// Fuzz target for PNG files: the input is loaded by name as an image of its own, then as both the
// colour image and the separate alpha image of another, so every decoding road runs; whatever
// loads is written out again as PNG.
#include "dxdriver/EngineSurface.h"
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "engine/Writer.h"
#include "tests/support/TestEngine.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class NullWriter : public engine::Object, public engine::Writer {
public:
    void close() override {}
    int write(const void*, unsigned count) override { return static_cast<int>(count); }
    void flush() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testsupport::TestEngine host;
    host.log.clear();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    host.addFile("fuzz.png", bytes);
    host.addFile("pair.png", bytes);
    host.addFile("_pair.png", bytes);
    for (const char* name : {"fuzz.png", "pair.png"}) {
        engine::Ref<dxdriver::EngineSurface> surface(new dxdriver::EngineSurface());
        try {
            surface->load(name, true);
            // Small pictures only: encoding a large one tells the fuzzer nothing new.
            if (surface->getWidth() > 0 && surface->getByteSize() <= (1 << 20)) {
                engine::Ref<NullWriter> out(new NullWriter());
                surface->saveAsPng(out.get());
            }
        } catch (const engine::Exception&) {
        }
    }
    return 0;
}
