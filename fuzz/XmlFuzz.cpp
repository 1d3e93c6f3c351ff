// Fuzz target for the XML parser and the master document handler. The input is parsed through
// the buffered reader whole and in small pieces and through a plain character reader; the three
// must report the same events and the same error, or the target aborts. The input is then parsed
// as a file through a master handler, so includes of itself and of other files are exercised.
// Run the clang build with -dict=fuzz/xml.dict.
#include "engine/ErrorReport.h"
#include "engine/Exception.h"
#include "engine/MasterDocHandler.h"
#include "engine/ParseXmlFile.h"
#include "engine/Reader.h"
#include "engine/Ref.h"
#include "engine/XmlParser.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/RecordingDocHandler.h"
#include "tests/support/TestEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One character per virtual call, no buffer: the parser's path for readers other than
// engine::InputStreamReader.
class PlainReader final : public engine::Reader {
public:
    explicit PlainReader(const std::string& bytes) : m_bytes(bytes) {}
    void close() override {}
    int read(char* buffer, unsigned count) override {
        unsigned n = 0;
        for (; n < count && m_pos < m_bytes.size(); ++n) {
            buffer[n] = m_bytes[m_pos++];
        }
        return static_cast<int>(n);
    }
    int read() override { return m_pos < m_bytes.size() ? static_cast<unsigned char>(m_bytes[m_pos++]) : -1; }

private:
    const std::string& m_bytes;
    size_t m_pos = 0;
};

struct Outcome {
    std::vector<std::string> events;
    std::string error;
    bool operator==(const Outcome&) const = default;
};

Outcome parseWith(engine::Reader* reader) {
    const engine::Ref<engine::Reader> held(reader);
    testsupport::RecordingDocHandler handler;
    Outcome outcome;
    try {
        engine::parseXml(&handler, reader);
    } catch (const engine::Exception& e) {
        outcome.error = e.what();
    }
    outcome.events = handler.events;
    return outcome;
}

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_xml: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testsupport::TestEngine engine;
    engine.setLooseFiles(true);
    engine.log.clear();
    engine.boxes.clear();
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const unsigned piece = size ? 1u + data[0] % 7u : 1u;
    const Outcome whole = parseWith(new engine::InputStreamReader(new testsupport::MemoryStream(bytes)));
    const Outcome pieces = parseWith(new engine::InputStreamReader(new testsupport::MemoryStream(bytes, piece)));
    const Outcome plain = parseWith(new PlainReader(bytes));
    check(whole == pieces, "the buffered reader in pieces disagrees with the whole");
    check(whole == plain, "the plain character reader disagrees with the buffered one");
    check(engine::xmlParseDepth() == 0, "parse depth left raised");

    // As a file with includes: "fuzz.xml" is the input itself, "part.xml" a small included file.
    engine.addFile("fuzz.xml", bytes);
    engine.addFile("part.xml", "<xmlincluded><a x='1'/>text</xmlincluded>");
    std::vector<std::string> events;
    engine::Ref<engine::MasterDocHandler> master(new engine::MasterDocHandler());
    master->pushHandler("root", new testsupport::RecordingSubDocHandler("root", &events));
    try {
        engine::parseXmlFile("fuzz.xml", master.get());
    } catch (const engine::Exception&) {
        // Errors are expected; crashes, hangs and leaks are what the fuzzer looks for.
    }
    check(engine::xmlParseDepth() == 0, "parse depth left raised after a file parse");
    return 0;
}
