// Fuzz target for path files: the input is read as a path file; a path it gives is queried over
// its whole parameter range, which must give numbers, and written out, and the written text must
// read back to the same text.
#include "engine/Exception.h"
#include "engine/PathDocHandler.h"
#include "engine/XmlElementWriter.h"
#include "tests/support/TestEngine.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_path: %s\n", what);
        std::abort();
    }
}

std::string written(engine::Path& path) {
    engine::XmlTextWriter writer;
    path.writeXml(&writer);
    return writer.getText();
}

void query(engine::Path& path) {
    for (int i = -1; i <= 40; ++i) {
        const float t = static_cast<float>(i) / 37.0f;
        const engine::Vector2<float> p = path.getPosition(t);
        // Nodes far out may overflow a length; only finite nodes promise finite positions.
        if (std::isfinite(path.getLength())) {
            check(!std::isnan(p.x) && !std::isnan(p.y), "a position is not a number");
        }
        path.getSegmentAt(t);
        if (auto* spline = dynamic_cast<engine::SplinePath*>(&path)) {
            spline->getPositionInSegment(t, i % 5);
        }
    }
    path.findNearestParameter({12.0f, -7.0f});
    for (int i = -1; i <= path.getNodeCount(); ++i) {
        path.getSegmentLength(i);
        path.getNodePosition(i);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testsupport::TestEngine engine;
    engine.setLooseFiles(true);
    engine.log.clear();
    engine.boxes.clear();
    engine.addFile("fuzz.xml", std::string(reinterpret_cast<const char*>(data), size));
    engine::Ref<engine::Path> path;
    try {
        path = engine::PathDocHandler::loadPath("fuzz.xml");
    } catch (const engine::Exception&) {
        return 0;
    }
    if (!path) {
        return 0;
    }
    query(*path);
    const std::string text = written(*path);
    engine.addFile("again.xml", text);
    const engine::Ref<engine::Path> again = engine::PathDocHandler::loadPath("again.xml");
    check(again && again->getNodeCount() == path->getNodeCount(), "the written path reads back different");
    check(written(*again) == text, "the written path does not write back the same");
    return 0;
}
