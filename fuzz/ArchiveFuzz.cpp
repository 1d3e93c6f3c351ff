// Fuzz target for SAF archives: opens the input as an archive and reads every entry it lists,
// with the digest check on, in chunks and with seeks chosen from the input's own bytes.
#include "engine/ArchiveInputStream.h"
#include "engine/ArchiveLoader.h"
#include "engine/ArchiveToc.h"
#include "engine/Ref.h"
#include "tests/support/TestEngine.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testsupport::TestEngine engine;
    engine.log.clear();
    engine.addFile("fuzz.saf", std::string(reinterpret_cast<const char*>(data), size));

    engine::Ref<engine::ArchiveLoader> loader(new engine::ArchiveLoader());
    if (!loader->open("fuzz.saf")) {
        return 0;
    }
    // The TOC's map order is not the input's; sorting keeps a run reproducible.
    std::vector<std::string> names;
    for (const auto& [name, entry] : loader->getToc()->getEntries()) {
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());

    std::array<char, 512> buffer;
    size_t pick = 0;
    const auto nextByte = [&] { return size == 0 ? 0u : static_cast<unsigned>(data[pick++ % size]); };
    for (const std::string& name : names) {
        engine::Ref<engine::ArchiveInputStream> stream(loader->openEntry(name, true));
        if (!stream) {
            continue;
        }
        // Mostly reads, now and then a seek, which ends the digest check.
        for (int step = 0; step < 64; ++step) {
            const unsigned choice = nextByte();
            if (choice < 16) {
                stream->seek(static_cast<int>(nextByte()) - 128, static_cast<int>(choice % 3));
            } else if (stream->read(buffer.data(), 1 + choice * 2) == 0) {
                break;
            }
            (void)stream->tell();
        }
        stream->close();
    }
    return 0;
}
