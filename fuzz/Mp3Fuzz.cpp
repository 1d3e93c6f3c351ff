// Fuzz target for MP3 music files (MPEG audio through libmpg123): the first byte picks the start position (in steps of
// 1000 bytes of decoded sound), the rest is the file, opened as the music player opens one and read in ring-sized
// chunks, looping and not, with a rewind between.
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
    simplesounddx::FileStreamSource stream(simplesound::StreamFormat::Mp3, data[0] * 1000);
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
        (void)stream.getDamage();
    }
    return 0;
}
