// Fuzz target for Theora frame files: the input is opened as a frame file and read to its end,
// frames alternately made into surfaces and decoded only, and read again by index. Damaged files
// must end in an engine::Exception, never a crash, a hang or a leak.
#include "engine/Exception.h"
#include "engine/TheoraFrameReader.h"
#include "tests/support/TestEngine.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Long files tell the fuzzer nothing new after a while.
constexpr int kMaxFrames = 64;

void readAll(const std::string& name) {
    engine::TheoraFrameReader reader;
    try {
        if (!reader.open(name)) {
            return;
        }
        for (int i = 0; i < kMaxFrames && !reader.isEndOfStream(); ++i) {
            if (i % 2 == 0) {
                reader.nextFrame();
            } else {
                reader.skipFrame();
            }
        }
        reader.open(name);
        reader.getFrame(3);
    } catch (const engine::Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testsupport::TestEngine engine;
    engine.setLooseFiles(true);
    engine.log.clear();
    engine.boxes.clear();
    engine.addFile("anim/fuzz.tfr", std::string(reinterpret_cast<const char*>(data), size));
    // An alpha image beside frame 0 that is not a picture: the test engine's surfaces ignore it,
    // but the reader's look-up runs.
    engine.addFile("anim/_alpha.0.png", "not a picture");
    readAll("anim/fuzz.tfr");
    return 0;
}
