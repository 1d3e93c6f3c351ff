// Theora frames into the engine's memory surfaces: decoded colours match the encoded ones through
// the video-range conversion, top rows stay on top, and a frame's alpha image gives it alpha.
#include "dxdriver/EngineSurface.h"
#include "engine/AnimationData.h"
#include "engine/TheoraFrameReader.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TheoraWriter.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::Ref;

// The in-memory test engine with the engine's real surfaces.
class PixelEngine : public testsupport::TestEngine {
public:
    engine::Surface* createSurface(int width, int height) override {
        auto* surface = new dxdriver::EngineSurface();
        surface->resize(width, height);
        return surface;
    }
};

struct Yuv {
    uint8_t y;
    uint8_t u;
    uint8_t v;
};

// Top half one colour, bottom half another.
testsupport::YuvFrame twoColourFrame(const Yuv& top, const Yuv& bottom) {
    testsupport::YuvFrame frame = testsupport::flatFrame(32, 32, top.y, top.u, top.v);
    for (size_t i = frame.y.size() / 2; i < frame.y.size(); ++i) {
        frame.y[i] = bottom.y;
    }
    for (size_t i = frame.u.size() / 2; i < frame.u.size(); ++i) {
        frame.u[i] = bottom.u;
        frame.v[i] = bottom.v;
    }
    return frame;
}

std::string hexOf(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
    return text;
}

// Whether pixel (x, y) lies within tolerance of the colour the encoded values convert to: the
// codec itself may move a flat colour by a step or so.
testing::AssertionResult near(engine::Surface* surface, int x, int y, const Yuv& encoded, uint8_t alpha) {
    auto* pixels = dynamic_cast<dxdriver::EngineSurface*>(surface);
    const uint32_t got = pixels->lockAll()->row(y)[x];
    pixels->unlock();
    const uint32_t want = engine::convertYuvToRgb(encoded.y, encoded.u, encoded.v);
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((got >> shift) & 0xff) - static_cast<int>((want >> shift) & 0xff)) > 4) {
            return testing::AssertionFailure() << "pixel " << hexOf(got) << " for " << hexOf(want);
        }
    }
    if ((got >> 24) != alpha) {
        return testing::AssertionFailure() << "alpha " << (got >> 24);
    }
    return testing::AssertionSuccess();
}

TEST(TheoraSurfaceTest, FramesHoldTheEncodedColoursWithTheirAlphaImages) {
    PixelEngine engine;
    engine.setLooseFiles(true);
    const Yuv red{81, 90, 240};
    const Yuv green{145, 54, 34};
    const Yuv blue{41, 240, 110};
    const Yuv grey{126, 128, 128};
    engine.addFile("anim/glow/frames.tfr",
                   testsupport::writeTheoraFile({twoColourFrame(red, blue),
                                                 testsupport::flatFrame(32, 32, green.y, green.u, green.v),
                                                 twoColourFrame(grey, red)}));
    engine.addFile("anim/glow/_alpha.1.png", testsupport::writeAlphaPng(32, 32, 128));
    engine.addFile("anim/glow/glow.xml", "<animations fileName='anim/glow/frames.tfr'>"
                                         "<animation name='pulse' startFrame='0' endFrame='2' frameRate='10'/>"
                                         "</animations>");
    Ref<engine::AnimationData> data(new engine::AnimationData());
    ASSERT_TRUE(data->load("anim/glow/glow.xml"));
    ASSERT_EQ(data->getFrameCount(), 3);

    engine::Surface* first = data->getFrame(0);
    EXPECT_EQ(first->getPixelKind(), engine::kPixelOpaque);
    EXPECT_EQ(first->getOrigin()[0], 16.0f);
    for (int x : {0, 13, 31}) {
        EXPECT_TRUE(near(first, x, 0, red, 255)) << x;
        EXPECT_TRUE(near(first, x, 12, red, 255)) << x;
        EXPECT_TRUE(near(first, x, 20, blue, 255)) << x;
        EXPECT_TRUE(near(first, x, 31, blue, 255)) << x;
    }

    // The alpha image replaces the alpha bytes and leaves the colour as decoded.
    engine::Surface* second = data->getFrame(1);
    EXPECT_EQ(second->getPixelKind(), engine::kPixelAlphaBlend);
    for (int y : {0, 17, 31}) {
        EXPECT_TRUE(near(second, 31 - y, y, green, 128)) << y;
    }

    engine::Surface* third = data->getFrame(2);
    EXPECT_TRUE(near(third, 5, 3, grey, 255));
    EXPECT_TRUE(near(third, 26, 28, red, 255));
}

} // namespace
