// Theora frame files: the colour conversion and its chroma interpolation, frames picked from a
// file by the animations that use them, frame names after the file's folder, and damaged files
// refused with an error that names the file and the record.
#include "engine/AnimationData.h"
#include "engine/Exception.h"
#include "engine/TheoraFrameReader.h"
#include "tests/support/MemorySurface.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TheoraWriter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::Ref;
using engine::TheoraFrameReader;
using testsupport::TheoraRecord;

// Frames of 32 x 16 whose luma rises by 10 a frame.
std::vector<testsupport::YuvFrame> rampFrames(int count = 10) {
    // Frame i gets luma 40 + 10 * i, so the default ten frames run from 40 to 130 and each frame
    // can be told apart by its luma, while the chroma planes stay at 100 and 150.
    std::vector<testsupport::YuvFrame> frames;
    frames.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        frames.push_back(testsupport::flatFrame(32, 16, static_cast<uint8_t>(40 + 10 * i), 100, 150));
    }
    return frames;
}

// One input triple for convertYuvToRgb and the 24-bit RGB it must return, with no alpha byte.
struct ColourCase {
    int y;
    int u;
    int v;
    uint32_t rgb;
};

TEST(TheoraColourTest, VideoRangeConvertsToFullRangeAndClamps) {
    // The cases cover both ends of video range at neutral chroma (16 gives black, 235 gives
    // white), a saturated red, a mid grey, and the extreme inputs 0 and 255 on every plane, whose
    // channels must clamp to 0 or 255 rather than wrap.
    const ColourCase cases[] = {
        {16, 128, 128, 0x000000},  {235, 128, 128, 0xffffff}, {81, 90, 240, 0xff0000},
        {126, 128, 128, 0x808080}, {255, 255, 255, 0xff7dff}, {0, 0, 0, 0x008700},
    };
    for (const ColourCase& c : cases) {
        // Streaming the three inputs names the failing case, since the loop alone would not.
        EXPECT_EQ(engine::convertYuvToRgb(c.y, c.u, c.v), c.rgb) << c.y << " " << c.u << " " << c.v;
    }
}

TEST(TheoraColourTest, HalfSizeChromaIsInterpolatedInsideItsPlanes) {
    // Planes of exactly their size, so a read outside them is caught; luma stored bottom up.
    constexpr int w = 4;
    constexpr int h = 4;
    std::vector<uint8_t> luma(size_t{w} * h);
    for (int row = 0; row < h; ++row) {
        for (int x = 0; x < w; ++x) {
            // Picture row r is written to stored row h - 1 - r, so the pixel shown at (x, r) holds
            // 60 + 10 * r + x, and the pixel loop below can recompute the luma from its
            // coordinates.
            luma[static_cast<size_t>(h - 1 - row) * w + static_cast<size_t>(x)] =
                static_cast<uint8_t>(60 + 10 * row + x);
        }
    }
    const std::vector<uint8_t> u = {100, 200, 50, 250};
    const std::vector<uint8_t> v(4, 128);
    engine::YuvPicture picture;
    // The luma pointer starts at the last stored row and yStride is negative, so stepping down the
    // picture walks backwards through the buffer.
    picture.y = luma.data() + ptrdiff_t{h - 1} * w;
    picture.yStride = -w;
    picture.u = u.data();
    picture.v = v.data();
    // A 2 x 2 chroma plane for 4 x 4 luma is half size both ways; u holds 100 and 200 in its top
    // row and 50 and 250 in its bottom row, while v stays neutral.
    picture.chromaStride = 2;
    picture.chromaWidth = 2;
    picture.chromaHeight = 2;
    std::vector<uint32_t> out(size_t{w} * h);
    engine::convertPicture(picture, w, h, out.data(), w);

    // Steps of 64/256 a pixel: (1, 0) weighs the upper row 193 : 64; (3, 3) all four samples
    // 17 : 48 : 48 : 144, never reaching the last sample alone.
    struct Pixel {
        int x;
        int y;
        int u;
    };
    // Each expectation converts the pixel's own luma with the expected u, so only the chroma
    // interpolation is under test: 100 at (0, 0) is the top-left sample alone, 125 lies a quarter
    // of the way from 100 toward 200, and 194 stays below the 250 of the last sample.
    for (const Pixel& p : {Pixel{0, 0, 100}, Pixel{1, 0, 125}, Pixel{3, 3, 194}}) {
        const int lumaValue = 60 + 10 * p.y + p.x;
        // convertPicture's output carries an opaque alpha byte that convertYuvToRgb leaves out, so
        // the expected value ORs in 0xff000000.
        EXPECT_EQ(out[static_cast<size_t>(p.y * w + p.x)], 0xff000000u | engine::convertYuvToRgb(lumaValue, p.u, 128))
            << p.x << "," << p.y;
    }
}

TEST(TheoraColourTest, FastConversionMatchesTheReferenceOnEveryPixel) {
    // Planes of exactly their size with random bytes: half, full, odd and wider chroma, widths
    // around the eight- and sixteen-pixel steps, rows stored either way up, and an output pitch
    // wider than the picture.
    struct Shape {
        int width;
        int height;
        int chromaWidth;
        int chromaHeight;
        bool bottomUp;
    };
    // The shapes include a one-pixel picture, odd sizes whose chroma does not halve evenly, chroma
    // as large as the luma, and chroma wider than the luma ({16, 2, 64, 1}).
    const Shape shapes[] = {
        {64, 32, 32, 16, false}, {61, 13, 31, 7, true},   {8, 8, 8, 8, false},   {7, 3, 4, 2, false},
        {1, 1, 1, 1, false},     {40, 9, 20, 9, true},    {33, 17, 5, 3, false}, {256, 4, 128, 2, false},
        {24, 5, 16, 3, true},    {200, 3, 100, 2, false}, {16, 2, 64, 1, false},
    };
    // A fixed-seed linear congruential generator gives every run the same bytes, so a failure can
    // be reproduced; each byte is taken from bits 16 to 23 of the state.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    for (const Shape& s : shapes) {
        std::vector<uint8_t> luma(static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
        std::vector<uint8_t> u(static_cast<size_t>(s.chromaWidth) * static_cast<size_t>(s.chromaHeight));
        std::vector<uint8_t> v(u.size());
        for (auto* plane : {&luma, &u, &v}) {
            for (uint8_t& b : *plane) {
                b = next();
            }
        }
        engine::YuvPicture picture;
        picture.y = s.bottomUp ? luma.data() + ptrdiff_t{s.height - 1} * s.width : luma.data();
        picture.yStride = s.bottomUp ? -s.width : s.width;
        picture.u = u.data();
        picture.v = v.data();
        picture.chromaStride = s.chromaWidth;
        picture.chromaWidth = s.chromaWidth;
        picture.chromaHeight = s.chromaHeight;
        // The pitch is three pixels wider than the picture and both buffers start filled with
        // 0x12345678, so the comparison also requires the padding to end up identical in both
        // outputs.
        const ptrdiff_t pitch = s.width + 3;
        std::vector<uint32_t> fast(static_cast<size_t>(pitch) * static_cast<size_t>(s.height), 0x12345678u);
        // The reference buffer copies the prefilled fast buffer before either conversion runs, so
        // both start from the same bytes.
        std::vector<uint32_t> reference(fast);
        engine::convertPicture(picture, s.width, s.height, fast.data(), pitch);
        engine::convertPictureReference(picture, s.width, s.height, reference.data(), pitch);
        EXPECT_EQ(fast, reference) << s.width << " x " << s.height << ", chroma " << s.chromaWidth << " x "
                                   << s.chromaHeight;
    }
}

class TheoraFileTest : public testing::Test {
protected:
    // Each test gets its own TestEngine, with loose files turned on before any file is added or
    // opened.
    TheoraFileTest() { engine.setLooseFiles(true); }

    // Opens name and reads every frame; the error text, or empty when the file reads to its end.
    std::string readError(const std::string& name) {
        TheoraFrameReader reader;
        try {
            // A file that cannot be opened is reported as "not found" without an exception, which
            // keeps it apart from damage found while reading.
            if (!reader.open(name)) {
                return "not found";
            }
            // Frames are drained until nextFrame returns nothing, so damage anywhere in the file
            // shows up as an exception.
            while (reader.nextFrame()) {
            }
        } catch (const engine::Exception& e) {
            // After a throw, the reader must already have dropped its stream.
            EXPECT_FALSE(reader.hasStream());
            return e.what();
        }
        return "";
    }

    testsupport::TestEngine engine;
};

TEST_F(TheoraFileTest, AnimationsKeepOnlyTheFramesTheyUse) {
    // The file holds ten frames, and the animation asks only for frames 2 to 4.
    engine.addFile("anim/hero/frames.tfr", testsupport::writeTheoraFile(rampFrames()));
    engine.addFile("anim/hero/hero.xml", "<animations fileName='anim/hero/frames.tfr'>"
                                         "<animation name='wave' startFrame='2' endFrame='4' frameRate='15'/>"
                                         "</animations>");
    Ref<engine::AnimationData> data(new engine::AnimationData());
    ASSERT_TRUE(data->load("anim/hero/hero.xml"));
    // Only the three frames in use are kept, and the animation's start and end are expected to be
    // renumbered to 0 and 3.
    ASSERT_EQ(data->getFrameCount(), 3);
    EXPECT_EQ(data->getAnimation(0)->startFrame, 0);
    EXPECT_EQ(data->getAnimation(0)->endFrame, 3);
    for (int i = 0; i < 3; ++i) {
        // Frame names keep their original index in the file (2, 3, 4), prefixed with the folder of
        // the .tfr file.
        EXPECT_EQ(data->getFrame(i)->getName(), "anim/hero/" + std::to_string(i + 2) + ".png");
        EXPECT_EQ(data->getFrame(i)->getWidth(), 32);
        EXPECT_EQ(data->getFrame(i)->getHeight(), 16);
    }

    // The file named in fileName does not exist, so load must throw; ADD_FAILURE catches a load
    // that returns instead.
    engine.addFile("anim/hero/two.xml", "<animations fileName='anim/hero/nowhere.tfr'/>");
    Ref<engine::AnimationData> missing(new engine::AnimationData());
    try {
        missing->load("anim/hero/two.xml");
        ADD_FAILURE();
    } catch (const engine::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("COULD NOT OPEN THEORA FILE \"anim/hero/nowhere.tfr\""), std::string::npos)
            << e.what();
    }
}

TEST_F(TheoraFileTest, FramesByIndexAreNamedAfterTheFolderUntilTheStreamEnds) {
    engine.addFile("fx/burst.tfr", testsupport::writeTheoraFile(rampFrames()));
    TheoraFrameReader reader;
    // A failed open leaves no stream, and nextFrame on it returns nothing rather than throwing.
    EXPECT_FALSE(reader.open("fx/none.tfr"));
    EXPECT_FALSE(reader.nextFrame());
    // A backslash path is accepted, and the base name keeps the separator as it was given.
    ASSERT_TRUE(reader.open("fx\\burst.tfr"));
    EXPECT_EQ(reader.getBaseName(), "fx\\");
    EXPECT_EQ(reader.getWidth(), 32);
    // getFrame(7) skips ahead to frame 7, after which the index points at frame 8; the two
    // nextFrame calls read frames 8 and 9 and reach the end, so frame 12 cannot be had.
    const Ref<engine::Surface> seventh = reader.getFrame(7);
    ASSERT_TRUE(seventh);
    EXPECT_EQ(seventh->getName(), "fx\\7.png");
    EXPECT_EQ(reader.getFrameIndex(), 8);
    EXPECT_TRUE(reader.nextFrame());
    EXPECT_TRUE(reader.nextFrame());
    EXPECT_TRUE(reader.isEndOfStream());
    EXPECT_FALSE(reader.nextFrame());
    EXPECT_FALSE(reader.getFrame(12));
    reader.close();
    // close drops the stream, just as a refused file does in readError.
    EXPECT_FALSE(reader.hasStream());
}

// Surfaces that note the name they carry whenever pixels are written into them.
class FillWatchSurface : public testsupport::MemorySurface {
public:
    FillWatchSurface(int width, int height, std::vector<std::string>& names)
        : MemorySurface(width, height), m_names(names) {}
    // Both overrides only record the surface's name at the moment a fill is applied; they do not
    // pass the fill on, so nothing but the names matters here.
    void applyFx(engine::PixelFx*, const engine::Rect<int>&) override { m_names.push_back(getName()); }
    void applyFx(engine::PixelFx*) override { m_names.push_back(getName()); }

private:
    std::vector<std::string>& m_names;
};

class FillWatchEngine : public testsupport::TestEngine {
public:
    // Every surface the engine creates is a watch surface that writes into this engine's shared
    // name list.
    engine::Surface* createSurface(int width, int height) override {
        return new FillWatchSurface(width, height, namesWhileFilled);
    }
    std::vector<std::string> namesWhileFilled;
};

TEST(TheoraFillTest, AFrameIsNamedAsOneInTheMakingWhileItIsFilled) {
    FillWatchEngine engine;
    engine.setLooseFiles(true);
    engine.addFile("fx/spark.tfr", testsupport::writeTheoraFile(rampFrames(2)));
    TheoraFrameReader reader;
    ASSERT_TRUE(reader.open("fx/spark.tfr"));
    const Ref<engine::Surface> first = reader.nextFrame();
    const Ref<engine::Surface> second = reader.nextFrame();
    ASSERT_TRUE(first && second);
    // Both frames carried the name "[TheoraFrame]" while being filled, and they receive their
    // folder-based names only afterwards.
    EXPECT_EQ(engine.namesWhileFilled, (std::vector<std::string>{"[TheoraFrame]", "[TheoraFrame]"}));
    EXPECT_EQ(first->getName(), "fx/0.png");
    EXPECT_EQ(second->getName(), "fx/1.png");
}

TEST_F(TheoraFileTest, DamagedFilesAreRefusedNamingTheFileAndTheRecord) {
    // Three frames encode as six records, three headers followed by three frames, and headers
    // holds the first three records for splicing damage after them.
    const std::vector<TheoraRecord> good = testsupport::encodeTheora(rampFrames(3));
    ASSERT_EQ(good.size(), 6u);
    const std::string headers = testsupport::writeTheoraRecords({good[0], good[1], good[2]});

    std::vector<TheoraRecord> noEnd = good;
    // Clearing the flag on the last record leaves the file without an end-of-stream record.
    noEnd.back().endOfStream = 0;
    std::vector<TheoraRecord> earlyEnd = good;
    // Setting the flag on the first header ends the stream before the other two headers.
    earlyEnd[0].endOfStream = 1;
    std::vector<TheoraRecord> badSetup = good;
    badSetup[1].data = "\x81garbage that is no comment header";
    std::vector<TheoraRecord> headerAsFrame = good;
    // Record 3, the first frame record, is given the first header's bytes, which the decoder must
    // refuse as a frame.
    headerAsFrame[3].data = good[0].data;
    std::vector<TheoraRecord> huge = good;
    // The identification header's frame size in macroblocks and picture size in pixels: 32000 wide.
    huge[0].data[10] = '\x07';
    huge[0].data[11] = '\xd0';
    huge[0].data[14] = '\x00';
    huge[0].data[15] = '\x7d';
    huge[0].data[16] = '\x00';

    struct Damage {
        std::string bytes;
        std::string error;
    };
    // Each damaged file is paired with a fragment its error must contain; records and bytes are
    // counted from 0, so the record after the three headers is record 3 and starts at byte
    // headers.size().
    const Damage damages[] = {
        {headers + testsupport::writeRawRecord(1000000000, 0, 1, 0, 3, "0123456789"),
         "RECORD 3 AT BYTE " + std::to_string(headers.size()) + " CLAIMS 1000000000 DATA BYTES, BUT ONLY 10 REMAIN"},
        {testsupport::writeTheoraRecords(noEnd), "WITHOUT AN END-OF-STREAM RECORD"},
        {headers + std::string(12, '\0'), "RECORD 3 AT BYTE " + std::to_string(headers.size()) + " IS CUT SHORT"},
        {testsupport::writeTheoraRecords(earlyEnd), "THE STREAM ENDS AFTER 1 OF ITS 3 HEADER RECORDS"},
        {testsupport::writeTheoraRecords(badSetup), "HEADER RECORD 1 IS REFUSED BY THE THEORA DECODER"},
        {testsupport::writeTheoraRecords(headerAsFrame), "FRAME 0 (RECORD 3) IS REFUSED BY THE THEORA DECODER"},
        {testsupport::writeTheoraRecords(huge), "THE FRAME SIZE 32000 x 16 (CODED 32000 x 16) IS BEYOND THE SURFACE"},
        {"", "THE FILE ENDS AT BYTE 0 WITHOUT AN END-OF-STREAM RECORD"},
    };
    engine.addFile("anim/ok.tfr", testsupport::writeTheoraRecords(good));
    // The undamaged stream reads to its end without error, which shows that each failure below
    // comes from its damage alone.
    EXPECT_EQ(readError("anim/ok.tfr"), "");
    for (const Damage& d : damages) {
        // Each pass writes its damaged bytes under the same name before reading them.
        engine.addFile("anim/bad.tfr", d.bytes);
        const std::string error = readError("anim/bad.tfr");
        // Every error must name the file in the common prefix as well as contain its own fragment.
        EXPECT_NE(error.find("THEORA FILE \"anim/bad.tfr\": "), std::string::npos) << error;
        EXPECT_NE(error.find(d.error), std::string::npos) << error;
    }
}

} // namespace
