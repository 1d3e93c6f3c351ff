// One 800 x 600 frame with a tile for every pixel operation (columns) and span (rows), drawn
// through the placement and compared exactly with a committed golden picture. On a difference
// the test writes the frame it drew and a diff picture into its working folder.
#include "dxdriver/BlitOps.h"
#include "dxdriver/EngineSurface.h"
#include "dxdriver/ImageBlit.h"
#include "engine/Ref.h"
#include "engine/Writer.h"
#include "tests/support/MemoryStream.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

using dxdriver::BlitPath;
using dxdriver::EngineSurface;
using dxdriver::ImageBlit;
namespace blitop = dxdriver::blitop;

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;
constexpr int kTileWidth = 66;
constexpr int kTileHeight = 100;
constexpr char kGolden[] = QUILLAMOOR_FIXTURES "/blit_gallery.png";

// A wave of amplitude 5 over 20 rows, as the wave effect tabulates it.
constexpr int32_t kWave[] = {1280, 1675, 2032, 2315, 2497, 2559, 2497, 2315, 2032, 1675,
                             1279, 884,  527,  244,  62,   0,    62,   244,  527,  884};

// Creates a surface of the given size through resize; callers fill it themselves, by painting,
// locking or drawing.
engine::Ref<EngineSurface> blank(int width, int height) {
    engine::Ref<EngineSurface> s(new EngineSurface());
    s->resize(width, height);
    return s;
}

// Scales each colour channel by alpha/255 through div255 and packs the result as alpha, red,
// green, blue from the top byte down, the premultiplied form the sprite and the blend colour use.
uint32_t premultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return a << 24 | dxdriver::div255(r * a) << 16 | dxdriver::div255(g * a) << 8 | dxdriver::div255(b * a);
}

// A 44 x 36 sprite: a disc with a soft rim over a clear margin, colour gradients, a see-through
// band and a hard-edged notch, so that every operation has opaque, partial and empty pixels.
engine::Ref<EngineSurface> sprite() {
    engine::Ref<EngineSurface> s = blank(44, 36);
    const dxdriver::LockedArea area = *s->lockAll();
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 44; ++x) {
            // Doubled coordinates put the centre at 21.5, 17.5 between pixels, so the disc is
            // symmetric; d2 below 900 means a radius under 15 pixels, below 1296 under 18.
            const int dx = 2 * x - 43;
            const int dy = 2 * y - 35;
            const int d2 = dx * dx + dy * dy;
            // The rim falls linearly from 255 at d2 = 900 to 0 at d2 = 1296; for example d2 = 1098
            // gives 198 * 255 / 396 = 127.
            uint32_t a = d2 < 30 * 30   ? 255
                         : d2 < 36 * 36 ? static_cast<uint32_t>((36 * 36 - d2) * 255 / (36 * 36 - 900))
                                        : 0;
            // Rows 14 to 18 become the see-through band: a full 255 drops to 96.
            if (y >= 14 && y < 19) {
                a = a * 96 / 255;
            }
            // The top-right notch snaps any nonzero alpha to 255, so its edge has no partial
            // pixels.
            if (x >= 30 && y < 10) {
                a = a ? 255 : 0;
            }
            // Channel values stay within a byte: red runs 30 to 245, green 20 to 230, blue 240
            // down to 68.
            area.row(y)[x] = premultiplied(static_cast<uint32_t>(x * 5 + 30), static_cast<uint32_t>(y * 6 + 20),
                                           static_cast<uint32_t>(240 - x * 4), a);
        }
    }
    s->unlock();
    return s;
}

// The mask of the mask tint: diagonal stripes of coverage.
engine::Ref<EngineSurface> stripes() {
    engine::Ref<EngineSurface> s = blank(120, 120);
    const dxdriver::LockedArea area = *s->lockAll();
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 120; ++x) {
            // (x + y) / 5 alternates every five diagonals between full coverage with zero colour
            // and all zero.
            area.row(y)[x] = ((x + y) / 5) % 2 ? 0xff000000u : 0;
        }
    }
    s->unlock();
    return s;
}

// An opaque checker board with a gradient, different in every tile.
void paintBackground(EngineSurface& frame) {
    const dxdriver::LockedArea area = *frame.lockAll();
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            // Tile numbers count 12 per row, so each of the 72 tiles gets its own red and blue
            // offsets; x / 66 reaches 12 only in the 8 columns past 12 * 66 = 792.
            const int tile = (y / kTileHeight) * 12 + x / kTileWidth;
            const bool dark = ((x / 6) + (y / 6)) % 2 != 0;
            const uint32_t base = dark ? 60 : 150;
            const uint32_t r = base + static_cast<uint32_t>(tile % 5) * 12;
            // Green rises by half the row within the tile, so the largest channel is 150 + 54 =
            // 204 for blue and the byte never overflows; alpha is always 255.
            const uint32_t g = base + static_cast<uint32_t>(y % kTileHeight) / 2;
            const uint32_t b = base + static_cast<uint32_t>(tile % 7) * 9;
            area.row(y)[x] = 0xff000000u | r << 16 | g << 8 | b;
        }
    }
    frame.unlock();
}

// Holds the frame, the sprite and the stripe mask; path picks which loops every draw in the frame
// uses, so one gallery yields either the fast or the reference frame.
struct Gallery {
    engine::Ref<EngineSurface> frame = blank(kFrameWidth, kFrameHeight);
    engine::Ref<EngineSurface> picture = sprite();
    engine::Ref<EngineSurface> mask = stripes();
    BlitPath path = BlitPath::Fast;

    // Two draws per tile, the second mirrored, each clipped to its tile. Rows: straight, wave,
    // shifted, smooth, nearest, rotated.
    template <typename Op>
    void column(int col, int kind, const typename Op::Record& record) {
        // Sets the picture's pixel kind before each column, since each operation is paired with
        // its own kind.
        picture->setPixelKind(kind, 100);
        const dxdriver::WaveRows wave{20, 3, kWave};
        for (int row = 0; row < 6; ++row) {
            const float left = static_cast<float>(col * kTileWidth);
            const float top = static_cast<float>(row * kTileHeight);
            ImageBlit b;
            b.target = frame.get();
            b.image = picture.get();
            // Clipping each draw to its own 66 x 100 tile keeps neighbouring operations and the
            // mirrored draws that reach past an edge out of other tiles.
            b.clip =
                engine::Rect<int>(col * kTileWidth, row * kTileHeight, (col + 1) * kTileWidth, (row + 1) * kTileHeight);
            b.source = engine::Rect<int>(0, 0, 44, 36);
            b.path = path;
            // Copied after the shared target, image, clip, source and path are set, so the per-row
            // cases only change placement, scale, rotation, smoothing and wave.
            ImageBlit mirrored = b;
            switch (row) {
            case 0: // straight; the mirrored one reaches past the tile's right edge
                b.x = left + 4;
                b.y = top + 6;
                mirrored.x = left + 74;
                mirrored.y = top + 54;
                mirrored.sx = -1.0f;
                mirrored.sy = -1.0f;
                break;
            case 1: // wave, the second from the picture's row 10 on
                b.x = left + 2;
                b.y = top + 6;
                b.wave = &wave;
                mirrored.source = engine::Rect<int>(0, 10, 44, 36);
                mirrored.x = left + 12;
                mirrored.y = top + 60;
                mirrored.wave = &wave;
                break;
            case 2: // shifted by fractions
                b.x = left + 4.37f;
                b.y = top + 6.71f;
                b.smoothing = dxdriver::kSmoothingOn;
                mirrored.x = left + 52.5f;
                mirrored.y = top + 52.25f;
                mirrored.sx = -1.0f;
                mirrored.smoothing = dxdriver::kSmoothingOn;
                break;
            case 3: // smooth scaling
            case 4: // nearest scaling
                b.x = left + 2.6f;
                b.y = top + 3.3f;
                b.sx = 1.3f;
                b.sy = 0.9f;
                mirrored.x = left + 40.2f;
                mirrored.y = top + 97.7f;
                mirrored.sx = -0.7f;
                mirrored.sy = -1.2f;
                if (row == 3) {
                    b.smoothing = mirrored.smoothing = dxdriver::kSmoothingOn;
                }
                break;
            default: // rotated about the picture's centre
                // Only the rotated row turns about the centre of the 44 x 36 picture.
                picture->setOrigin(22.0f, 18.0f);
                b.x = left + 33.0f;
                b.y = top + 27.0f;
                b.rotation = 0.5f;
                b.sx = b.sy = 1.1f;
                mirrored.x = left + 30.5f;
                mirrored.y = top + 74.2f;
                mirrored.rotation = -2.0f;
                mirrored.sx = -0.9f;
                mirrored.sy = 0.8f;
                break;
            }
            // Both draws share one record, and the second may overwrite what the first drew where
            // they overlap, so their order is part of the golden frame.
            dxdriver::transformBlit<Op>(b, record);
            dxdriver::transformBlit<Op>(mirrored, record);
            // Resetting the origin after every row means the next column's unrotated rows start
            // from the origin at 0, 0 again.
            picture->setOrigin(0.0f, 0.0f);
        }
    }

    // Repaints the background first, so each call draws a full frame; columns then go left to
    // right, one operation each.
    void draw() {
        paintBackground(*frame);
        {
            dxdriver::MaskTintParams tint;
            tint.tint[0] = 200;
            tint.tint[1] = 90;
            tint.tint[2] = 255;
            tint.maskSurface = mask;
            tint.mask = *mask->lockAll();
            tint.offsetX = 7;
            tint.offsetY = 3;
            column<blitop::MaskTint>(0, engine::kPixelAlphaBlend, tint);
        }
        // An empty brace list value-initialises the record for operations whose record carries
        // nothing to set.
        column<blitop::Overdraw>(1, engine::kPixelAlphaBlend, {});
        column<blitop::Copy>(2, engine::kPixelOpaque, {});
        column<blitop::AlphaTest>(3, engine::kPixelAlphaTest, 100);
        column<blitop::Over>(4, engine::kPixelAlphaBlend, {});
        // 153 is 60 percent of 255, passed straight through as the operation's record.
        column<blitop::OverOpacity>(5, engine::kPixelAlphaBlend, 153);
        dxdriver::AddColorParams add;
        add.addend[0] = 30;
        add.addend[1] = 200;
        add.addend[2] = -120;
        add.factor = 204;
        column<blitop::AddColor>(6, engine::kPixelAlphaBlend, add);
        dxdriver::ColorParams multiply;
        multiply.colour[0] = 60;
        multiply.colour[1] = 230;
        multiply.colour[2] = 250;
        // MultiplyOpaque runs with the record's default factor; factor is set to 178 only
        // afterwards, for Multiply.
        column<blitop::MultiplyOpaque>(7, engine::kPixelOpaque, multiply);
        multiply.factor = 178;
        column<blitop::Multiply>(8, engine::kPixelAlphaBlend, multiply);
        dxdriver::ColorParams blend;
        // The blend colour is 153, 51, 229 already premultiplied by its alpha of 153, the same as
        // premultiplied(153, 51, 229, 153) gives.
        blend.colour[0] = static_cast<uint8_t>(dxdriver::div255(153 * 153));
        blend.colour[1] = static_cast<uint8_t>(dxdriver::div255(51 * 153));
        blend.colour[2] = static_cast<uint8_t>(dxdriver::div255(229 * 153));
        blend.colour[3] = 153;
        column<blitop::BlendColor>(9, engine::kPixelAlphaBlend, blend);
        column<blitop::Additive>(10, engine::kPixelAlphaAdd, 229);
        column<blitop::AlphaIntersect>(11, engine::kPixelAlphaIntersect, {});
    }
};

// Copies row by row through row(), so the vector holds exactly width * height pixels in order,
// with no row padding.
std::vector<uint32_t> galleryPixels(EngineSurface& s) {
    const dxdriver::LockedArea area = *s.lockAll();
    std::vector<uint32_t> all;
    for (int y = 0; y < area.height; ++y) {
        all.insert(all.end(), area.row(y), area.row(y) + area.width);
    }
    s.unlock();
    return all;
}

void savePng(EngineSurface& s, const std::string& path) {
    engine::Ref<engine::FileWriter> writer(new engine::FileWriter(path));
    s.saveAsPng(writer.get());
    writer->close();
}

// Red where the frames differ, the golden picture dimmed elsewhere.
void saveDiff(const std::vector<uint32_t>& actual, const std::vector<uint32_t>& expected, const std::string& path) {
    // Matching pixels keep a quarter of each golden channel, for example 0x96 becomes 0x25, at
    // full alpha; differing ones become opaque pure red.
    engine::Ref<EngineSurface> diff = blank(kFrameWidth, kFrameHeight);
    const dxdriver::LockedArea area = *diff->lockAll();
    for (size_t i = 0; i < actual.size(); ++i) {
        // A golden picture shorter than the frame counts as zeros past its end, so those pixels
        // show red unless the drawn pixel is zero.
        const uint32_t e = i < expected.size() ? expected[i] : 0;
        area.bits[i] = actual[i] == e ? 0xff000000u | (e >> 2 & 0x3f3f3fu) : 0xffff0000u;
    }
    diff->unlock();
    savePng(*diff, path);
}

// A golden file that cannot be opened gives an empty vector, so the comparison fails and the
// message reports 0 pixels read.
std::vector<uint32_t> golden() {
    std::ifstream file(kGolden, std::ios::binary);
    if (!file) {
        return {};
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    engine::Ref<testsupport::MemoryStream> stream(new testsupport::MemoryStream(std::move(bytes)));
    engine::Ref<EngineSurface> picture(new EngineSurface());
    picture->loadPng(stream.get());
    return galleryPixels(*picture);
}

// Runs once per path; both paths must reproduce the same golden picture exactly.
class BlitGalleryTest : public testing::TestWithParam<BlitPath> {};

TEST_P(BlitGalleryTest, FrameMatchesTheGoldenPicture) {
    Gallery gallery;
    gallery.path = GetParam();
    gallery.draw();
    const std::vector<uint32_t> actual = galleryPixels(*gallery.frame);
    const std::vector<uint32_t> expected = golden();
    if (actual != expected) {
        const std::string name = GetParam() == BlitPath::Fast ? "fast" : "reference";
        // Output names carry the path, so a failing fast run and a failing reference run write
        // separate files.
        savePng(*gallery.frame, "blit_gallery_" + name + "_actual.png");
        saveDiff(actual, expected, "blit_gallery_" + name + "_diff.png");
        size_t differing = 0;
        for (size_t i = 0; i < actual.size(); ++i) {
            // Pixels past the end of a shorter golden picture count as differing.
            differing += i >= expected.size() || actual[i] != expected[i];
        }
        FAIL() << differing << " pixels differ from " << kGolden << " (" << expected.size()
               << " pixels read); wrote blit_gallery_" << name << "_actual.png and _diff.png";
    }
}

// Names the two instances Reference and Fast instead of by index.
INSTANTIATE_TEST_SUITE_P(BothPaths, BlitGalleryTest, testing::Values(BlitPath::Reference, BlitPath::Fast),
                         [](const testing::TestParamInfo<BlitPath>& info) {
                             return info.param == BlitPath::Fast ? std::string("Fast") : std::string("Reference");
                         });

} // namespace
