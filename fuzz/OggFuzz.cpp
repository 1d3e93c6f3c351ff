// Fuzz target for Ogg Vorbis sounds: the input is decoded whole as a memory sound, then opened as a
// stream and read in ring-sized chunks, looping and not, with rewinds between.
#include "simplesound/FileStreamSource.h"
#include "simplesound/SoundInputStreamAdapter.h"
#include "simplesound/WaveBufferSource.h"
#include "tests/support/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Holds an adapter's count for one load, as the engine does.
template <typename Source>
bool load(Source& source, const std::string& bytes) {
    auto* adapter = new simplesound::SoundInputStreamAdapter(new testsupport::MemoryStream(bytes, 777));
    adapter->addRef();
    const bool loaded = source.load(adapter);
    adapter->release();
    return loaded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    simplesounddx::WaveBufferSource whole;
    if (load(whole, bytes)) {
        std::vector<uint8_t> out(4096);
        int position = whole.getByteLength() / 2;
        whole.read(static_cast<int>(out.size()), out.data(), true, &position);
        whole.read(static_cast<int>(out.size()), out.data(), false, &position);
    }
    simplesounddx::FileStreamSource stream;
    if (load(stream, bytes)) {
        std::vector<uint8_t> out(8192);
        int position = 0;
        for (int chunk = 0; chunk < 8; ++chunk) {
            stream.read(static_cast<int>(out.size()), out.data(), chunk % 2 == 0, &position);
            if (chunk == 4) {
                stream.rewind();
            }
        }
        (void)stream.getDuration();
    }
    return 0;
}
