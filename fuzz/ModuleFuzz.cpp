// Fuzz target for tracker modules: the first byte picks the order playing starts at, the rest is the module,
// opened as the music player opens one and read in ring-sized chunks, looping and not, with a rewind between.
#include "simplesound/FileStreamSource.h"
#include "simplesound/SoundInputStreamAdapter.h"
#include "tests/support/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    simplesounddx::FileStreamSource stream(simplesound::StreamFormat::Module, data[0] % 8);
    auto* adapter = new simplesound::SoundInputStreamAdapter(new testsupport::MemoryStream(bytes, 777));
    adapter->addRef();
    const bool loaded = stream.load(adapter);
    adapter->release();
    if (loaded) {
        std::vector<uint8_t> out(8192);
        int position = 0;
        for (int chunk = 0; chunk < 6; ++chunk) {
            stream.read(static_cast<int>(out.size()), out.data(), chunk % 2 == 0, &position);
            if (chunk == 3) {
                stream.rewind();
            }
        }
    }
    return 0;
}
