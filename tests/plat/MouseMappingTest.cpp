// Tests of the letterbox and of pointer positions between the window and the logical picture.
#include "plat/MouseMapping.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

using plat::MouseMapping;
using plat::MousePoint;

// The 800x600 picture is scaled by the smaller of the two window ratios and centred. In 1920x1080
// the scale is 1080 / 600 = 1.8, giving 1440 wide at x = (1920 - 1440) / 2 = 240. In 1000x1000 the
// scale is 1.25, giving 750 high at y = 125. A 0x0 window falls back to the picture's own size at
// the origin.
TEST(MouseMappingTest, ThePictureKeepsItsShapeAndIsCentred) {
    struct Case {
        int windowWidth, windowHeight;
        int x, y, width, height;
    };
    const Case cases[] = {
        {800, 600, 0, 0, 800, 600},       {1600, 1200, 0, 0, 1600, 1200},
        {1920, 1080, 240, 0, 1440, 1080}, {1000, 1000, 0, 125, 1000, 750},
        {640, 480, 0, 0, 640, 480},       {0, 0, 0, 0, 800, 600}, // a minimised window reports no size
    };
    for (const Case& c : cases) {
        const MouseMapping box = MouseMapping::letterboxed(800, 600, c.windowWidth, c.windowHeight);
        EXPECT_EQ(box.viewX(), c.x) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(box.viewY(), c.y) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(box.viewWidth(), c.width) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(box.viewHeight(), c.height) << c.windowWidth << "x" << c.windowHeight;
    }
}

// Window positions are moved into the view, divided by the scale and clamped to 0..799 and 0..599.
// In the wide view, (1679 - 240) / 1.8 = 799.4 gives 799, and x = 239 on the bar clamps to 0.
// INT_MIN and INT_MAX must clamp without overflowing. The 0x0 box maps one to one, and the logical
// mapping only clamps.
TEST(MouseMappingTest, PositionsAreScaledIntoThePictureAndClampedToIt) {
    struct Case {
        MouseMapping mapping;
        int x, y;
        MousePoint logical;
    };
    const MouseMapping wide = MouseMapping::letterboxed(800, 600, 1920, 1080);
    const Case cases[] = {
        {MouseMapping::letterboxed(800, 600, 800, 600), -5, 900, {0, 599}},
        {MouseMapping::letterboxed(800, 600, 1600, 1200), 800, 600, {400, 300}},
        {MouseMapping::letterboxed(800, 600, 1600, 1200), 1, 1, {0, 0}},
        {wide, 240, 0, {0, 0}},
        {wide, 239, 540, {0, 300}}, // on the bar left of the picture
        {wide, 1679, 1079, {799, 599}},
        {wide, 1680, 0, {799, 0}},
        {wide, INT_MIN, INT_MAX, {0, 599}},
        {MouseMapping::letterboxed(800, 600, 0, 0), 10, 20, {10, 20}},
        {MouseMapping::logical(800, 600), 850, -1, {799, 0}},
        {MouseMapping::logical(800, 600), INT_MAX, INT_MIN, {799, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.mapping.toLogical(c.x, c.y), c.logical)
            << c.x << "," << c.y << " in a view at " << c.mapping.viewX() << "," << c.mapping.viewY();
    }
}

// Every logical pixel, on every seventh row, sent to the window and read back must land on itself.
// This includes sizes such as 1366x768 and 801x601, whose scales are not whole numbers.
TEST(MouseMappingTest, AWarpToALogicalPixelIsReadBackAsThatPixel) {
    const int sizes[][2] = {{800, 600}, {1600, 1200}, {1920, 1080}, {1366, 768}, {801, 601}, {2560, 1440}};
    for (const auto& size : sizes) {
        const MouseMapping mapping = MouseMapping::letterboxed(800, 600, size[0], size[1]);
        int wrong = 0;
        for (int y = 0; y < 600; y += 7) {
            for (int x = 0; x < 800; ++x) {
                const MousePoint window = mapping.toWindow(x, y);
                wrong += mapping.toLogical(window.x, window.y) == MousePoint{x, y} ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0) << size[0] << "x" << size[1];
    }
}

} // namespace
