// Headless rendering through the software draw context, and golden-picture comparison.
#include "tests/support/HeadlessRender.h"

#include "dxdriver/DXDrawContext.h"
#include "engine/Component.h"
#include "engine/InputStream.h"
#include "engine/Writer.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace testsupport {

namespace {

// The bytes of a file, read whole, as the stream the PNG decoder reads.
class BytesStream final : public engine::RandomAccessInputStream {
public:
    // Holds the whole file; m_pos stays within 0..size.
    explicit BytesStream(std::string bytes) : m_bytes(std::move(bytes)) {}

    // The count is clamped to what remains, so at the end it returns 0; with 10 bytes, position 8
    // and count 4 it copies 2 and moves to 10.
    int read(void* buffer, unsigned count) override {
        const size_t n = std::min<size_t>(count, m_bytes.size() - m_pos);
        std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return static_cast<int>(n);
    }
    void close() override {}
    // whence 0 counts from the start, 1 from the position, anything else from the end; a target
    // outside 0..size is refused and the position is kept, while exactly size is allowed.
    bool seek(int offset, int whence) override {
        const long long base = whence == 0 ? 0 : whence == 1 ? static_cast<long long>(m_pos) : m_bytes.size();
        const long long target = base + offset;
        if (target < 0 || target > static_cast<long long>(m_bytes.size())) {
            return false;
        }
        m_pos = static_cast<size_t>(target);
        return true;
    }
    int tell() override { return static_cast<int>(m_pos); }

private:
    std::string m_bytes;
    size_t m_pos = 0;
};

} // namespace

engine::Ref<dxdriver::EngineSurface> blankSurface(int width, int height, const engine::Color& background) {
    engine::Ref<dxdriver::EngineSurface> surface(new dxdriver::EngineSurface());
    surface->resize(width, height);
    surface->fill(background);
    return surface;
}

// Drawn only when, after masking out suppressedFlags, the subtree flags hold both kFlagVisible and
// kFlagHasOpacity and the root's own flags hold kFlagHasOpacity; suppressing kFlagVisible, for
// example, clears it from shown and nothing is drawn.
void renderTree(engine::Component* root, dxdriver::EngineSurface* target) {
    const uint32_t shown = ~root->suppressedFlags;
    const uint32_t needed = engine::kFlagVisible | engine::kFlagHasOpacity;
    if ((root->getSubtreeFlags() & shown & needed) != needed ||
        !(root->getOwnFlags() & shown & engine::kFlagHasOpacity)) {
        return;
    }
    // A fresh context per call; prepareDraw runs before draw on it, both inside one pushed state.
    const engine::Ref<dxdriver::DXDrawContext> context(new dxdriver::DXDrawContext(target));
    context->pushState();
    root->prepareDraw(context.get());
    root->draw(context.get());
    context->popState();
}

// Builds the filled surface with blankSurface and draws into it through the other overload.
engine::Ref<dxdriver::EngineSurface> renderTree(engine::Component* root, int width, int height,
                                                const engine::Color& background) {
    engine::Ref<dxdriver::EngineSurface> target = blankSurface(width, height, background);
    renderTree(root, target.get());
    return target;
}

// A surface with no width or height gives an empty vector without being locked; otherwise rows are
// copied one at a time through row(y), width words each, so a 3x2 surface yields 6 words.
std::vector<uint32_t> pixelsOf(dxdriver::EngineSurface& surface) {
    std::vector<uint32_t> pixels;
    if (surface.getWidth() < 1 || surface.getHeight() < 1) {
        return pixels;
    }
    const dxdriver::LockedArea area = *surface.lockAll();
    for (int y = 0; y < area.height; ++y) {
        pixels.insert(pixels.end(), area.row(y), area.row(y) + area.width);
    }
    surface.unlock();
    return pixels;
}

// Any exception from opening, encoding or closing the file turns into false.
bool savePng(dxdriver::EngineSurface& surface, const std::string& path) {
    try {
        const engine::Ref<engine::FileWriter> writer(new engine::FileWriter(path));
        surface.saveAsPng(writer.get());
        writer->close();
        return true;
    } catch (...) {
        return false;
    }
}

// The file is read whole into memory and decoded from a BytesStream; a missing file or a decoder
// exception gives null.
engine::Ref<dxdriver::EngineSurface> loadPng(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return nullptr;
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const engine::Ref<BytesStream> stream(new BytesStream(std::move(bytes)));
    engine::Ref<dxdriver::EngineSurface> picture(new dxdriver::EngineSurface());
    try {
        picture->loadPng(stream.get());
    } catch (...) {
        return nullptr;
    }
    return picture;
}

// Equal only when the golden loaded, both sizes match and every stored word matches.
GoldenResult compareWithGolden(dxdriver::EngineSurface& actual, const std::string& goldenPath,
                               const std::string& outFolder, const std::string& name) {
    GoldenResult result;
    const engine::Ref<dxdriver::EngineSurface> golden = loadPng(goldenPath);
    const std::vector<uint32_t> have = pixelsOf(actual);
    const std::vector<uint32_t> want = golden ? pixelsOf(*golden) : std::vector<uint32_t>();
    const bool sameSize =
        golden && golden->getWidth() == actual.getWidth() && golden->getHeight() == actual.getHeight();
    if (sameSize && have == want) {
        result.same = true;
        return result;
    }
    // With an empty outFolder the files go to name relative to the working directory.
    const std::string base = (outFolder.empty() ? std::string() : outFolder + "/") + name;
    savePng(actual, base + "_actual.png");
    // Stays the actual pixel count when the sizes differ or the golden is missing, and that is the
    // number the message reports.
    size_t differing = have.size();
    if (sameSize) {
        // The diff marks each differing pixel opaque red; every other pixel is the golden's colour
        // with each channel shifted right by 2 and masked so no bits cross channels, e.g.
        // 0xff808080 becomes 0xff202020.
        engine::Ref<dxdriver::EngineSurface> diff =
            blankSurface(actual.getWidth(), actual.getHeight(), engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
        const dxdriver::LockedArea area = *diff->lockAll();
        differing = 0;
        for (size_t i = 0; i < have.size(); ++i) {
            const bool differs = have[i] != want[i];
            differing += differs;
            area.bits[i] = differs ? 0xffff0000u : 0xff000000u | (want[i] >> 2 & 0x3f3f3fu);
        }
        diff->unlock();
        savePng(*diff, base + "_diff.png");
    }
    // Missing golden: "cannot read <path>; wrote <base>_actual.png"; size mismatch: "<count>
    // pixels differ from <path> (size differs); wrote …_actual.png"; same size: the differing
    // count and both files.
    result.message = (golden ? std::to_string(differing) + " pixels differ from " : "cannot read ") + goldenPath +
                     (sameSize || !golden ? "" : " (size differs)") + "; wrote " + base + "_actual.png" +
                     (sameSize ? " and " + base + "_diff.png" : "");
    return result;
}

} // namespace testsupport
