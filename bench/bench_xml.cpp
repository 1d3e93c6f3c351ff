// XML parsing: the engine's parser through its character reader into a counting handler, beside
// expat over the same bytes. The input is a generated data file of about 1, 5 or 20 MB.
#include "bench/MemoryInput.h"
#include "engine/AbstractDocHandler.h"
#include "engine/InputStream.h"
#include "engine/Params.h"
#include "engine/Reader.h"
#include "engine/Ref.h"
#include "engine/XmlParser.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <expat.h>
#include <map>
#include <string>

namespace {

// What both parsers are asked to count, so that the two runs can be checked to agree.
struct Counts {
    int64_t elements = 0;
    int64_t attributes = 0;
    int64_t textBytes = 0;
    int64_t checksum = 0; // sum of the tag names' first bytes and the attribute values' lengths

    bool operator==(const Counts&) const = default;
};

// A data-set file much like the game's: items with attributes, child elements, text with
// entities, comments and a CDATA section now and then. Deterministic, ASCII only.
std::string makeDocument(size_t targetBytes) {
    // No text between a top-level comment and the root: the engine reports it as character data
    // and expat does not.
    std::string doc = "<?xml version=\"1.0\"?>\n<velmarisdata namespace=\"bench\">\n"
                      "  <!-- generated for the XML benchmark -->\n";
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    static const char* const kWords[] = {"amber", "basalt", "cinder", "dune", "ember", "fjord", "grove", "heath"};
    for (int item = 0; doc.size() < targetBytes; ++item) {
        const std::string id = std::to_string(item);
        if (item % 50 == 0) {
            doc += "  <!-- section " + id + ": cells and their layers -->\n";
        }
        doc += "  <cellclass name=\"cell" + id + "\" baseclass=\"" + kWords[next() % 8] + "cell\" weight=\"" +
               std::to_string(next() % 100) + "\" bounds=\"" + std::to_string(next() % 64) + ", " +
               std::to_string(next() % 64) + ", 64, 64\" color=\"255, " + std::to_string(next() % 256) +
               ", 0, 128\">\n";
        const unsigned layers = 1 + next() % 4;
        for (unsigned l = 0; l < layers; ++l) {
            doc += "    <imagelayer image=\"res/cells/" + std::string(kWords[next() % 8]) + "_" + std::to_string(l) +
                   ".png\" offset=\"" + std::to_string(next() % 9) + ", " + std::to_string(next() % 9) +
                   "\" blend=\"add\"/>\n";
        }
        doc += "    <soundevent event=\"energize\" sound=\"" + std::string(kWords[next() % 8]) + "\" volume=\"0." +
               std::to_string(next() % 10) + "\"></soundevent>\n";
        doc += "    <tooltip>The " + std::string(kWords[next() % 8]) + " cell &amp; its " +
               std::string(kWords[next() % 8]) + " &lt;" + id + "&gt; pays &#51;&#48; coins.</tooltip>\n";
        if (item % 97 == 0) {
            doc += "    <script><![CDATA[if (a < b && c > d) { pop(); }]]></script>\n";
        }
        doc += "  </cellclass>\n";
    }
    doc += "</velmarisdata>\n";
    return doc;
}

// The document of about megabytes MB, made once per size.
const std::string& document(int64_t megabytes) {
    static std::map<int64_t, std::string> made;
    std::string& doc = made[megabytes];
    if (doc.empty()) {
        doc = makeDocument(static_cast<size_t>(megabytes) * 1024 * 1024);
    }
    return doc;
}

class CountingHandler final : public engine::AbstractDocHandler {
public:
    void startElement(const std::string& name, const engine::Params& attributes) override {
        ++counts.elements;
        counts.checksum += static_cast<unsigned char>(name[0]);
        for (const auto& [key, value] : attributes) {
            ++counts.attributes;
            counts.checksum += static_cast<int64_t>(value.size());
        }
    }
    void characters(const std::string& text) override { counts.textBytes += static_cast<int64_t>(text.size()); }

    Counts counts;
};

Counts parseOurs(const std::string& bytes) {
    CountingHandler handler;
    engine::Ref<engine::Reader> reader(new engine::InputStreamReader(new bench::MemoryInput(bytes)));
    engine::parseXml(&handler, reader.get());
    return handler.counts;
}

void XMLCALL expatStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    Counts& counts = *static_cast<Counts*>(data);
    ++counts.elements;
    counts.checksum += static_cast<unsigned char>(name[0]);
    for (const XML_Char** a = attributes; *a; a += 2) {
        ++counts.attributes;
        counts.checksum += static_cast<int64_t>(std::strlen(a[1]));
    }
}

void XMLCALL expatEnd(void*, const XML_Char*) {}

void XMLCALL expatText(void* data, const XML_Char*, int length) {
    static_cast<Counts*>(data)->textBytes += length;
}

Counts parseExpat(const std::string& bytes) {
    Counts counts;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &counts);
    XML_SetElementHandler(parser, expatStart, expatEnd);
    XML_SetCharacterDataHandler(parser, expatText);
    // Fed in pieces, as a stream is read: given the whole document at once, expat first copies it
    // into a buffer of its own, which at 20 MB costs more than the parse.
    constexpr size_t kPiece = 64 * 1024;
    XML_Status status = XML_STATUS_OK;
    for (size_t at = 0; status == XML_STATUS_OK && at < bytes.size(); at += kPiece) {
        const size_t n = std::min(kPiece, bytes.size() - at);
        status = XML_Parse(parser, bytes.data() + at, static_cast<int>(n), at + n == bytes.size() ? 1 : 0);
    }
    XML_ParserFree(parser);
    if (status != XML_STATUS_OK) {
        counts = Counts{};
    }
    return counts;
}

void XmlParse_Ours(benchmark::State& state) {
    const std::string& bytes = document(state.range(0));
    if (!(parseOurs(bytes) == parseExpat(bytes))) {
        state.SkipWithError("the two parsers disagree on the document");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseOurs(bytes));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void XmlParse_Expat(benchmark::State& state) {
    const std::string& bytes = document(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseExpat(bytes));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

BENCHMARK(XmlParse_Ours)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(XmlParse_Expat)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace
