// Image files: PNG and JPEG loading by name with separate alpha images, PNG output, and damaged
// files, which must fail with an exception naming the file and leave nothing half-read behind.
#include "dxdriver/EngineSurface.h"
#include "dxdriver/JpegDecoder.h"
#include "dxdriver/PixelOps.h"
#include "dxdriver/PngEncoder.h"
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "engine/Writer.h"
#include "tests/support/ImageWriters.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/TestEngine.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using dxdriver::EngineSurface;
using testsupport::JpegImage;
using testsupport::PngImage;

// Locks the whole surface and copies the first width pixels of each row, top to bottom, into one
// flat vector, so comparisons see only the image area whatever a row holds past its width; the
// surface is unlocked once the copy is made.
std::vector<uint32_t> pixelsOf(EngineSurface& surface) {
    const dxdriver::LockedArea area = *surface.lockAll();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < area.height; ++y) {
        pixels.insert(pixels.end(), area.row(y), area.row(y) + area.width);
    }
    surface.unlock();
    return pixels;
}

// Puts alpha in the top byte and blue in the bottom one, so argb(128, 100, 50, 25) is 0x80643219;
// each argument is expected to fit in 8 bits, or it spills into its neighbour's byte.
uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// Samples run pixel by pixel in row order, one value per channel. Fields this does not set, such
// as bitDepth, palette, transparency and interlaced, keep the type's defaults, which callers
// change afterwards.
PngImage pngOf(int width, int height, PngImage::ColourType type, std::vector<uint16_t> samples) {
    PngImage image;
    image.width = width;
    image.height = height;
    image.colourType = type;
    image.samples = std::move(samples);
    return image;
}

// 5 x 7 RGBA whose alpha takes 0, 255 and values between: odd sizes leave the interlace passes
// partly empty.
PngImage patternRgba() {
    // Four samples per pixel for 35 pixels gives 140 values. Red, green and blue are different
    // mixes of x and y, so no two channels match. The middle columns' alpha is, for example, 61 at
    // x = 1, y = 0, and (183 + 78) & 0xff = 5 at x = 3, y = 6.
    std::vector<uint16_t> samples;
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 5; ++x) {
            samples.insert(samples.end(),
                           {static_cast<uint16_t>((x * 53 + y * 11) & 0xff),
                            static_cast<uint16_t>((x * 7 + y * 71) & 0xff), static_cast<uint16_t>((x * 131 + y) & 0xff),
                            static_cast<uint16_t>(x == 0   ? 0
                                                  : x == 4 ? 255
                                                           : (x * 61 + y * 13) & 0xff)});
        }
    }
    return pngOf(5, 7, PngImage::Rgba, samples);
}

// 16 x 8: two flat 8 x 8 blocks, which baseline JPEG keeps within a step or two of their colour.
JpegImage twoBlocks(int components = 3) {
    JpegImage image;
    image.width = 16;
    image.height = 8;
    image.components = components;
    // A components value other than 1 still pushes three samples per pixel; the CMYK case below
    // resizes the samples itself.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (components == 1) {
                image.samples.push_back(x < 8 ? 90 : 200);
            } else if (x < 8) {
                image.samples.insert(image.samples.end(), {200, 100, 50});
            } else {
                image.samples.insert(image.samples.end(), {20, 180, 240});
            }
        }
    }
    return image;
}

// Compares the four bytes separately, so a tolerance of 3 accepts 0xffc86433 against 0xffc86432
// but rejects a difference of 4 in any one channel, alpha included; a failure prints both words in
// hex.
void expectNear(uint32_t actual, uint32_t expected, int tolerance, const std::string& where) {
    for (int shift = 0; shift < 32; shift += 8) {
        EXPECT_LE(std::abs(static_cast<int>(actual >> shift & 0xff) - static_cast<int>(expected >> shift & 0xff)),
                  tolerance)
            << where << std::hex << ": " << actual << " vs " << expected;
    }
}

// Collects every byte written in memory. A capacity caps the total: once bytes reaches it, write
// accepts only what fits and returns that shorter count, down to 0. With throws set, every write
// throws instead of storing anything.
class MemoryWriter : public engine::Object, public engine::Writer {
public:
    explicit MemoryWriter(size_t capacity = std::string::npos, bool throws = false)
        : m_capacity(capacity), m_throws(throws) {}
    void close() override {}
    int write(const void* data, unsigned count) override {
        if (m_throws) {
            throw engine::Exception("disk gone");
        }
        // The default capacity of npos leaves room for any write, so the count is never cut short.
        const size_t n = std::min<size_t>(count, m_capacity - bytes.size());
        bytes.append(static_cast<const char*>(data), n);
        return static_cast<int>(n);
    }
    void flush() override {}

    std::string bytes;

private:
    size_t m_capacity;
    bool m_throws;
};

// Gives its bytes, then fails as an archive entry with a bad digest does.
class FailingStream : public engine::InputStream {
public:
    explicit FailingStream(std::string bytes) : m_bytes(std::move(bytes)) {}
    int read(void* buffer, unsigned count) override {
        // Reached only after earlier reads have used up every byte, or at once when the string is
        // empty.
        if (m_pos == m_bytes.size()) {
            throw engine::Exception("archive entry damaged");
        }
        const size_t n = std::min<size_t>(count, m_bytes.size() - m_pos);
        std::copy_n(m_bytes.data() + m_pos, n, static_cast<char*>(buffer));
        m_pos += n;
        return static_cast<int>(n);
    }
    void close() override {}

private:
    std::string m_bytes;
    size_t m_pos = 0;
};

class ImageFileTest : public testing::Test {
protected:
    // Each call makes a fresh surface, so one test can load the same name again and compare the
    // results.
    engine::Ref<EngineSurface> load(const std::string& name, bool fromFile = true) {
        engine::Ref<EngineSurface> surface(new EngineSurface());
        surface->load(name, fromFile);
        return surface;
    }

    // The tests register files with this engine and search its log.
    testsupport::TestEngine host;
};

// Colour is multiplied by alpha: 200 × 128 / 255 ≈ 100.4 gives 100, then 50 and 25. Zero alpha
// clears the colour too, so 9, 9, 9 becomes 0.
TEST_F(ImageFileTest, RgbaPngIsAlphaBlendedWithPremultipliedColour) {
    host.addFile("img/a.png", writePng(pngOf(3, 1, PngImage::Rgba, {200, 100, 50, 128, 10, 20, 30, 255, 9, 9, 9, 0})));
    engine::Ref<EngineSurface> surface = load("img/a.png");
    EXPECT_EQ(surface->getName(), "img/a.png");
    EXPECT_EQ(surface->getPixelKind(), engine::kPixelAlphaBlend);
    EXPECT_EQ(pixelsOf(*surface), (std::vector<uint32_t>{argb(128, 100, 50, 25), argb(255, 10, 20, 30), 0u}));
}

TEST_F(ImageFileTest, OpaqueAndTransparencyChunkPngsKeepTheirColour) {
    host.addFile("rgb.png", writePng(pngOf(2, 1, PngImage::Rgb, {200, 100, 50, 1, 2, 3})));
    engine::Ref<EngineSurface> rgb = load("rgb.png");
    EXPECT_EQ(rgb->getPixelKind(), engine::kPixelOpaque);
    EXPECT_EQ(pixelsOf(*rgb), (std::vector<uint32_t>{argb(255, 200, 100, 50), argb(255, 1, 2, 3)}));

    // A tRNS chunk gives the alpha bytes, but the image stays opaque in kind and unpremultiplied.
    PngImage palette = pngOf(3, 1, PngImage::Palette, {0, 1, 2});
    palette.bitDepth = 4;
    palette.palette = {{200, 100, 50}, {1, 2, 3}, {9, 9, 9}};
    // The tRNS list is shorter than the palette, so entry 2 has no alpha byte and reads as 255.
    // Entries 0 and 1 keep 200, 100, 50 and 1, 2, 3 under alpha 128 and 0.
    palette.transparency = {128, 0};
    host.addFile("palette.png", writePng(palette));
    engine::Ref<EngineSurface> indexed = load("palette.png");
    EXPECT_EQ(indexed->getPixelKind(), engine::kPixelOpaque);
    EXPECT_EQ(pixelsOf(*indexed),
              (std::vector<uint32_t>{argb(128, 200, 100, 50), argb(0, 1, 2, 3), argb(255, 9, 9, 9)}));

    // Grey with alpha is an alpha image like RGBA.
    host.addFile("ga.png", writePng(pngOf(2, 1, PngImage::GreyAlpha, {200, 128, 7, 255})));
    engine::Ref<EngineSurface> grey = load("ga.png");
    EXPECT_EQ(grey->getPixelKind(), engine::kPixelAlphaBlend);
    // 200 under alpha 128 becomes 100 in every colour channel, as with RGBA.
    EXPECT_EQ(pixelsOf(*grey), (std::vector<uint32_t>{argb(128, 100, 100, 100), argb(255, 7, 7, 7)}));
}

TEST_F(ImageFileTest, FileFormsDecodeLikeTheirPlainForm) {
    const PngImage plain = patternRgba();
    PngImage deep = plain;
    deep.bitDepth = 16;
    for (uint16_t& s : deep.samples) {
        // Multiplying by 257 maps 0..255 onto 0..65535 exactly (255 × 257 = 65535), so the 16-bit
        // image holds the same values and must decode to the same 8-bit pixels.
        s = static_cast<uint16_t>(s * 257);
    }
    PngImage interlaced = plain;
    interlaced.interlaced = true;
    PngImage deepInterlaced = deep;
    deepInterlaced.interlaced = true;

    // Two colours in a 2-bit palette, and black and white in 1-bit grey, beside their 8-bit RGB.
    PngImage twoColours = pngOf(5, 2, PngImage::Rgb, {});
    PngImage indexed = pngOf(5, 2, PngImage::Palette, {});
    indexed.bitDepth = 2;
    indexed.palette = {{10, 20, 30}, {250, 0, 125}};
    PngImage bilevel = pngOf(5, 2, PngImage::Grey, {});
    bilevel.bitDepth = 1;
    // The copy is taken while twoColours still has no samples, so the loop below fills both in
    // step.
    PngImage blackAndWhite = twoColours;
    // Since 7 ≡ 1 (mod 3), the test i * 7 % 3 == 0 is the same as i % 3 == 0. Pixels 0, 3, 6 and 9
    // take index 1 (250, 0, 125, or white), the other six take index 0, and the 10 values fill the
    // 5 × 2 image.
    for (int i = 0; i < 10; ++i) {
        const uint16_t index = i * 7 % 3 == 0 ? 1 : 0;
        indexed.samples.push_back(index);
        bilevel.samples.push_back(index);
        for (int c = 0; c < 3; ++c) {
            twoColours.samples.push_back(indexed.palette[index][static_cast<size_t>(c)]);
            blackAndWhite.samples.push_back(index ? 255 : 0);
        }
    }
    PngImage indexedInterlaced = indexed;
    indexedInterlaced.interlaced = true;

    struct Case {
        const char* what;
        PngImage plain;
        PngImage variant;
    };
    const Case cases[] = {
        {"16-bit", plain, deep},
        {"interlaced", plain, interlaced},
        {"16-bit interlaced", plain, deepInterlaced},
        {"2-bit palette", twoColours, indexed},
        {"interlaced palette", twoColours, indexedInterlaced},
        {"1-bit grey", blackAndWhite, bilevel},
    };
    // The same two names are registered again for each case before loading, so each pair is
    // compared on its own files.
    for (const Case& c : cases) {
        host.addFile("plain.png", writePng(c.plain));
        host.addFile("variant.png", writePng(c.variant));
        engine::Ref<EngineSurface> expected = load("plain.png");
        engine::Ref<EngineSurface> actual = load("variant.png");
        EXPECT_EQ(actual->getWidth(), expected->getWidth()) << c.what;
        EXPECT_EQ(pixelsOf(*actual), pixelsOf(*expected)) << c.what;
        // The kind must match too, so a 16-bit or interlaced RGBA must still be an alpha-blended
        // image.
        EXPECT_EQ(actual->getPixelKind(), expected->getPixelKind()) << c.what;
    }
}

TEST_F(ImageFileTest, JpegIsOpaqueRgb) {
    JpegImage progressive = twoBlocks();
    progressive.progressive = true;
    struct Case {
        const char* what;
        JpegImage image;
        uint32_t left;
        uint32_t right;
    };
    const Case cases[] = {
        {"baseline", twoBlocks(), argb(255, 200, 100, 50), argb(255, 20, 180, 240)},
        {"progressive", progressive, argb(255, 200, 100, 50), argb(255, 20, 180, 240)},
        {"greyscale", twoBlocks(1), argb(255, 90, 90, 90), argb(255, 200, 200, 200)},
    };
    // Rows are 16 wide, so i % 16 < 8 picks the left block. Each channel may differ by 3 from the
    // source colour, because JPEG is lossy; greyscale must come back with equal red, green and
    // blue.
    for (const Case& c : cases) {
        host.addFile("photo.jpg", writeJpeg(c.image));
        engine::Ref<EngineSurface> surface = load("photo.jpg");
        ASSERT_EQ(surface->getWidth(), 16) << c.what;
        ASSERT_EQ(surface->getHeight(), 8) << c.what;
        EXPECT_EQ(surface->getPixelKind(), engine::kPixelOpaque) << c.what;
        const std::vector<uint32_t> pixels = pixelsOf(*surface);
        for (size_t i = 0; i < pixels.size(); ++i) {
            expectNear(pixels[i], i % 16 < 8 ? c.left : c.right, 3,
                       std::string(c.what) + " pixel " + std::to_string(i));
        }
    }
}

TEST_F(ImageFileTest, AlphaImageBesideAJpegGivesItsLastChannelAsAlpha) {
    const std::string jpeg = writeJpeg(twoBlocks());
    host.addFile("img/plain.jpg", jpeg);
    // The expected colour is taken from this decode without an alpha image, so the exact checks
    // below need not allow for JPEG loss.
    const std::vector<uint32_t> colour = pixelsOf(*load("img/plain.jpg"));

    // Every form of alpha image, each giving alpha 16 * x in column x (RGB: green's grey weight).
    std::vector<uint16_t> ramp, greyAlpha, deepRamp, green, indices;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            ramp.push_back(static_cast<uint16_t>(16 * x));
            // The grey sample is 0 and only the alpha channel ramps, so the result shows that the
            // last channel is used, not the grey.
            greyAlpha.insert(greyAlpha.end(), {0, static_cast<uint16_t>(16 * x)});
            deepRamp.push_back(static_cast<uint16_t>(16 * x * 257));
            green.insert(green.end(), {0, 255, 0});
            indices.push_back(static_cast<uint16_t>(x));
        }
    }
    PngImage deep = pngOf(16, 8, PngImage::Grey, deepRamp);
    deep.bitDepth = 16;
    PngImage paletteAlpha = pngOf(16, 8, PngImage::Palette, indices);
    PngImage paletteGrey = paletteAlpha;
    // Both palettes have one entry per column. paletteAlpha is all red, with alpha in tRNS, so
    // alpha must come from tRNS. paletteGrey has grey entries and no tRNS, so alpha must come from
    // the grey level.
    for (int x = 0; x < 16; ++x) {
        const auto v = static_cast<uint8_t>(16 * x);
        paletteAlpha.palette.push_back({255, 0, 0});
        paletteAlpha.transparency.push_back(v);
        paletteGrey.palette.push_back({v, v, v});
    }
    struct Case {
        const char* what;
        PngImage alpha;
        bool fromGreen;
    };
    const Case cases[] = {
        {"grey", pngOf(16, 8, PngImage::Grey, ramp), false},
        {"grey with alpha", pngOf(16, 8, PngImage::GreyAlpha, greyAlpha), false},
        {"16-bit grey", deep, false},
        {"palette with tRNS", paletteAlpha, false},
        {"palette without tRNS", paletteGrey, false},
        // libpng's default weights: green 23434 / 32768 of 255.
        {"RGB", pngOf(16, 8, PngImage::Rgb, green), true},
    };
    for (const Case& c : cases) {
        host.addFile("img/door.jpg", jpeg);
        // The alpha image's name is the image's name with "_" in front and a .png extension, as
        // alphaImageName shows below.
        host.addFile("img/_door.png", writePng(c.alpha));
        engine::Ref<EngineSurface> surface = load("img/door.jpg");
        EXPECT_EQ(surface->getPixelKind(), engine::kPixelAlphaBlend) << c.what;
        const std::vector<uint32_t> pixels = pixelsOf(*surface);
        ASSERT_EQ(pixels.size(), colour.size()) << c.what;
        for (size_t i = 0; i < pixels.size(); ++i) {
            // For column 15 the alpha is 240; each colour channel of the plain decode is
            // multiplied by it through div255. The check is exact because both sides come from the
            // same decoded JPEG.
            const uint32_t a = c.fromGreen ? 182 : static_cast<uint32_t>(16 * (i % 16));
            const uint32_t expected =
                argb(a, dxdriver::div255((colour[i] >> 16 & 0xff) * a), dxdriver::div255((colour[i] >> 8 & 0xff) * a),
                     dxdriver::div255((colour[i] & 0xff) * a));
            ASSERT_EQ(pixels[i], expected) << c.what << " pixel " << i;
        }
    }
}

// Both RGBA pixels carry alpha 0, yet the alpha image's 128 and 255 win. The stored colour is then
// multiplied by them, giving 100, 50, 25 and 1, 2, 3.
TEST_F(ImageFileTest, AlphaImageReplacesAPngsOwnTransparency) {
    const PngImage alpha = pngOf(2, 1, PngImage::Grey, {128, 255});
    host.addFile("img/_rgba.png", writePng(alpha));
    host.addFile("img/rgba.png", writePng(pngOf(2, 1, PngImage::Rgba, {200, 100, 50, 0, 1, 2, 3, 0})));
    engine::Ref<EngineSurface> rgba = load("img/rgba.png");
    EXPECT_EQ(rgba->getPixelKind(), engine::kPixelAlphaBlend);
    EXPECT_EQ(pixelsOf(*rgba), (std::vector<uint32_t>{argb(128, 100, 50, 25), argb(255, 1, 2, 3)}));

    // A palette image with tRNS and an alpha image: colour from the palette, alpha from the image.
    PngImage palette = pngOf(2, 1, PngImage::Palette, {0, 1});
    palette.palette = {{200, 100, 50}, {1, 2, 3}};
    // The tRNS zeros would make both pixels fully transparent; the result shows they are ignored
    // in favour of the alpha image.
    palette.transparency = {0, 0};
    host.addFile("img/_indexed.png", writePng(alpha));
    host.addFile("img/indexed.png", writePng(palette));
    EXPECT_EQ(pixelsOf(*load("img/indexed.png")), (std::vector<uint32_t>{argb(128, 100, 50, 25), argb(255, 1, 2, 3)}));
}

TEST_F(ImageFileTest, AlphaImageOfAnotherSizeAppliesWhereItOverlaps) {
    // The lambda runs at once and yields 12 pixels × 3 samples of the same colour for the 4 × 3
    // box.
    host.addFile("box.png", writePng(pngOf(4, 3, PngImage::Rgb, [] {
                     std::vector<uint16_t> samples;
                     for (int i = 0; i < 12; ++i) {
                         samples.insert(samples.end(), {200, 100, 50});
                     }
                     return samples;
                 }())));
    const uint32_t opaque = argb(255, 200, 100, 50);

    // Smaller: the pixels it does not reach stay opaque.
    host.addFile("_box.png", writePng(pngOf(2, 2, PngImage::Grey, {0, 0, 0, 0})));
    // Zero alpha in the 2 × 2 corner clears those four pixels to 0. Columns 2–3 and row 2 stay at
    // the opaque colour.
    EXPECT_EQ(pixelsOf(*load("box.png")),
              (std::vector<uint32_t>{0, 0, opaque, opaque, 0, 0, opaque, opaque, opaque, opaque, opaque, opaque}));

    // Larger: its top-left part is used.
    host.addFile("_box.png", writePng(pngOf(6, 5, PngImage::Grey, std::vector<uint16_t>(30, 128))));
    // Only the top-left 4 × 3 of the 6 × 5 image is used, so every pixel gets alpha 128 and colour
    // 100, 50, 25.
    EXPECT_EQ(pixelsOf(*load("box.png")), std::vector<uint32_t>(12, argb(128, 100, 50, 25)));
}

TEST_F(ImageFileTest, NamesThatReadNothingLeaveAnEmptyNamedSurface) {
    const std::string jpeg = writeJpeg(twoBlocks());
    host.addFile("img/DOOR.JPG", jpeg);
    host.addFile("img/door.gif", jpeg);
    // The extension check is case-sensitive, since ".JPG" is not read although the bytes are a
    // valid JPEG, and ".gif" holds JPEG bytes too. All three leave a named, empty, opaque surface
    // and do not throw.
    for (const char* name : {"img/DOOR.JPG", "img/door.gif", "img/missing.png"}) {
        engine::Ref<EngineSurface> surface = load(name);
        EXPECT_EQ(surface->getName(), name);
        EXPECT_EQ(surface->getWidth(), 0) << name;
        EXPECT_EQ(surface->getPixelKind(), engine::kPixelOpaque) << name;
    }
    // A name the loader does not read says so; a missing file is the file layer's to report.
    for (const char* name : {"img/DOOR.JPG", "img/door.gif"}) {
        EXPECT_NE(host.log.find("Image File: " + std::string(name) + ": only .png and .jpg images are read\n"),
                  std::string::npos)
            << host.log;
    }
    EXPECT_EQ(host.log.find("missing.png: only"), std::string::npos) << host.log;
}

TEST_F(ImageFileTest, ResourcesFindTheirAlphaImageAmongResources) {
    // Loose files let the load with fromFile false find both images among resources.
    host.setLooseFiles(true);
    host.addFile("img/door.png", writePng(pngOf(1, 1, PngImage::Rgb, {200, 100, 50})));
    host.addFile("img/_door.png", writePng(pngOf(1, 1, PngImage::Grey, {128})));
    engine::Ref<EngineSurface> surface = load("img/door.png", false);
    EXPECT_EQ(surface->getPixelKind(), engine::kPixelAlphaBlend);
    EXPECT_EQ(pixelsOf(*surface), std::vector<uint32_t>{argb(128, 100, 50, 25)});
    // Only the last extension of the last path part changes, and "_" goes before that part. The
    // dot in the "b.c" directory is left alone, and a name without an extension just gets ".png".
    EXPECT_EQ(EngineSurface::alphaImageName("a\\b.c\\door.tar.jpg"), "a\\b.c\\_door.tar.png");
    EXPECT_EQ(EngineSurface::alphaImageName("door"), "_door.png");
}

TEST_F(ImageFileTest, MissingAlphaImageIsLoggedAndChangesNothing) {
    host.addFile("a.png", writePng(pngOf(1, 1, PngImage::Rgb, {1, 2, 3})));
    engine::Ref<EngineSurface> surface = load("a.png");
    // The surface already holds a loaded image; a missing alpha image must leave its pixels and
    // kind as they were.
    surface->loadAlpha("_none.png", true, true);
    EXPECT_NE(host.log.find("TRIED TO LOAD ALPHA, BUT NO ALPHA CHANNEL FOUND in _none.png\n"), std::string::npos);
    EXPECT_EQ(surface->getPixelKind(), engine::kPixelOpaque);
    EXPECT_EQ(pixelsOf(*surface), std::vector<uint32_t>{argb(255, 1, 2, 3)});
}

TEST_F(ImageFileTest, SavedPngLoadsBackBitExact) {
    engine::Ref<EngineSurface> surface(new EngineSurface());
    surface->resize(7, 5);
    dxdriver::LockedArea* area = surface->lockAll();
    uint32_t seed = 99;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            // A linear congruential step that wraps modulo 2^32 in uint32_t, giving varied pixels
            // in every byte, alpha included.
            seed = seed * 1103515245u + 12345u;
            area->row(y)[x] = seed;
        }
    }
    area->row(0)[0] = 0x00ffffffu; // colour under zero alpha is kept too
    surface->unlock();
    // Saving writes the surface's alpha only for an alpha-blended kind, as the Opaque path below
    // shows by contrast.
    surface->setPixelKind(engine::kPixelAlphaBlend, 0);

    engine::Ref<MemoryWriter> file(new MemoryWriter());
    surface->saveAsPng(file.get());
    engine::Ref<EngineSurface> loaded(new EngineSurface());
    loaded->loadPng(new testsupport::MemoryStream(file->bytes));
    EXPECT_EQ(loaded->getPixelKind(), engine::kPixelAlphaBlend);
    EXPECT_EQ(loaded->getWidth(), 7);
    // Bit-exact means the pixel words come back as stored, with no rounding from a premultiply and
    // divide on the way through PNG.
    EXPECT_EQ(pixelsOf(*loaded), pixelsOf(*surface));

    // The screen capture's path writes every pixel opaque and leaves the surface as it was.
    engine::Ref<MemoryWriter> capture(new MemoryWriter());
    dxdriver::PngEncoder::save(*surface, capture.get(), dxdriver::PngEncoder::Alpha::Opaque);
    loaded->loadPng(new testsupport::MemoryStream(capture->bytes));
    std::vector<uint32_t> expected = pixelsOf(*surface);
    for (uint32_t& p : expected) {
        // Opaque mode sets every alpha to 255 and keeps the colour bytes, so 0x00ffffff should
        // load back as 0xffffffff.
        p |= 0xff000000u;
    }
    EXPECT_EQ(pixelsOf(*loaded), expected);
    // The source pixel still has alpha 0, so saving with Opaque leaves the surface unchanged.
    EXPECT_EQ(pixelsOf(*surface)[0], 0x00ffffffu);
}

TEST_F(ImageFileTest, AWriterThatFailsFailsTheSave) {
    engine::Ref<EngineSurface> surface(new EngineSurface());
    surface->resize(3, 3);
    surface->fill(engine::Color(1, 1, 1, 1));
    // A 3 × 3 PNG cannot fit in 40 bytes: the signature (8), the IHDR chunk (25) and the IEND
    // chunk (12) alone come to 45. The writer's short count must end the save with an exception.
    engine::Ref<MemoryWriter> full(new MemoryWriter(40));
    EXPECT_THROW(surface->saveAsPng(full.get()), engine::Exception);
    engine::Ref<MemoryWriter> gone(new MemoryWriter(std::string::npos, true));
    try {
        surface->saveAsPng(gone.get());
        ADD_FAILURE() << "no exception";
    } catch (const engine::Exception& e) {
        // The writer's own message must survive in the exception.
        EXPECT_NE(e.getMessage().find("disk gone"), std::string::npos) << e.getMessage();
    }
    engine::Ref<EngineSurface> empty(new EngineSurface());
    engine::Ref<MemoryWriter> unused(new MemoryWriter());
    // A surface that was never resized has nothing to save, and saving it throws.
    EXPECT_THROW(empty->saveAsPng(unused.get()), engine::Exception);
}

TEST_F(ImageFileTest, DamagedFilesFailWithTheFileNamed) {
    const std::string png = writePng(patternRgba());
    const std::string jpeg = writeJpeg(twoBlocks());
    JpegImage progressive = twoBlocks();
    progressive.progressive = true;
    const std::string progressiveJpeg = writeJpeg(progressive);
    JpegImage cmyk = twoBlocks();
    cmyk.components = 4;
    // 384 RGB values become 512, so 128 pixels × 4; the first 384 stay and 77 fills the rest. The
    // content only has to be four-component.
    cmyk.samples.resize(cmyk.samples.size() / 3 * 4, 77);
    std::string damagedData = png;
    damagedData[damagedData.size() - 20] ^= 0x55; // inside IDAT
    std::string damagedHeader = png;
    // 8 bytes of signature, plus 4 of length, 4 of type and 13 of IHDR data, come to 29, the first
    // byte of IHDR's CRC.
    damagedHeader[29] ^= 0x01; // the CRC of IHDR

    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    // The 20000 and 16000 sizes split two checks: one is turned down as invalid IHDR data, while
    // the other passes that and is refused by the loader's own size check, whose message gives the
    // size.
    const Case cases[] = {
        {"bad.png", "GIF89a: not a PNG file", "wrong signature"},
        {"bad.png", "", "too short"},
        {"bad.png", png.substr(0, 5), "too short"},
        {"bad.png", png.substr(0, 20), "unexpected end of file"},
        {"bad.png", png.substr(0, png.size() / 2), "unexpected end of file"},
        {"bad.png", png.substr(0, png.size() - 12), "unexpected end of file"},
        {"bad.png", damagedData, "IDAT"},
        {"bad.png", damagedHeader, "IHDR: CRC error"},
        {"bad.png", testsupport::withPngSize(png, 20000, 20000), "Invalid IHDR data"},
        {"bad.png", testsupport::withPngSize(png, 16000, 16000), "16000 x 16000 is refused"},
        {"bad.png", testsupport::withPngSize(png, 0, 7), "Invalid IHDR data"},
        {"bad.jpg", "", "Empty input file"},
        {"bad.jpg", "hello, world; not a picture", "Not a JPEG file"},
        {"bad.jpg", jpeg.substr(0, 40), "Premature end of JPEG file"},
        {"bad.jpg", jpeg.substr(0, jpeg.size() * 2 / 3), "Premature end of JPEG file"},
        {"bad.jpg", progressiveJpeg.substr(0, progressiveJpeg.size() * 2 / 3), "Premature end of JPEG file"},
        {"bad.jpg", writeJpeg(cmyk), "color conversion"},
        {"bad.jpg", testsupport::withJpegSize(jpeg, 60000, 60000), "60000 x 60000 is refused"},
        {"bad.jpg", testsupport::withJpegSize(jpeg, 16000, 16000), "16000 x 16000 is refused"},
    };
    // Every case must throw a message holding both the decoder's text and "Image File: " with the
    // name. The surface must keep its name and stay 0 wide, so a failure leaves no part of the
    // image behind.
    for (const Case& c : cases) {
        host.addFile(c.name, c.bytes);
        engine::Ref<EngineSurface> surface(new EngineSurface());
        try {
            surface->load(c.name, true);
            ADD_FAILURE() << c.says << ": no exception";
        } catch (const engine::Exception& e) {
            EXPECT_NE(e.getMessage().find(c.says), std::string::npos) << e.getMessage();
            EXPECT_NE(e.getMessage().find(std::string("Image File: ") + c.name), std::string::npos) << e.getMessage();
        }
        EXPECT_EQ(surface->getWidth(), 0) << c.says;
        EXPECT_EQ(surface->getName(), c.name);
    }

    // A damaged alpha image names itself as well as the image.
    host.addFile("img/door.jpg", jpeg);
    // The JPEG is whole but its alpha image is cut in half, so the failure happens while reading
    // the alpha.
    host.addFile("img/_door.png", png.substr(0, png.size() / 2));
    try {
        load("img/door.jpg");
        ADD_FAILURE() << "no exception";
    } catch (const engine::Exception& e) {
        EXPECT_NE(e.getMessage().find("Alpha Image File: img/_door.png"), std::string::npos) << e.getMessage();
        EXPECT_NE(e.getMessage().find("Image File: img/door.jpg"), std::string::npos) << e.getMessage();
    }
}

TEST_F(ImageFileTest, StreamErrorsComeBackThroughTheLibraries) {
    const std::string png = writePng(patternRgba());
    engine::Ref<EngineSurface> surface(new EngineSurface());
    try {
        // Half the PNG is there and the next read throws. The stream's own message must come back
        // out of the PNG decoding, and the surface must stay empty.
        surface->loadPng(new FailingStream(png.substr(0, png.size() / 2)));
        ADD_FAILURE() << "no exception";
    } catch (const engine::Exception& e) {
        EXPECT_NE(e.getMessage().find("archive entry damaged"), std::string::npos) << e.getMessage();
    }
    EXPECT_EQ(surface->getWidth(), 0);

    const std::string jpeg = writeJpeg(twoBlocks());
    dxdriver::JpegDecoder decoder;
    try {
        // The 100 bytes run out while the header is being read, so open itself must throw the
        // stream's message.
        decoder.open(new FailingStream(jpeg.substr(0, 100)));
        ADD_FAILURE() << "no exception";
    } catch (const engine::Exception& e) {
        EXPECT_NE(e.getMessage().find("archive entry damaged"), std::string::npos) << e.getMessage();
    }
}

} // namespace
