// Every fast span loop against the scalar reference, for all twelve operations, on seeded random
// pictures, records and geometry: the destinations must come out bit for bit the same, and
// nothing outside the destination area may change.
#include "PixelBuffer.h"
#include "dxdriver/BlitOps.h"
#include "dxdriver/DXDrawContext.h"
#include "dxdriver/EngineSurface.h"
#include "dxdriver/ImageBlit.h"
#include "dxdriver/PixelSummary.h"
#include "dxdriver/SpanSet.h"
#include "engine/Ref.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace {

using blittest::PixelBuffer;
using dxdriver::BlitPath;
using dxdriver::LockedArea;

int uniform(std::mt19937& rng, int lo, int hi) {
    return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1));
}

int32_t randomFactor(std::mt19937& rng) {
    return rng() % 3 == 0 ? dxdriver::kFullFactor : uniform(rng, 0, 254);
}

// A record of every kind, with the mask of the mask tint in a buffer of its own.
struct Records {
    explicit Records(std::mt19937& rng) : mask(uniform(rng, 1, 40), uniform(rng, 1, 40)) {
        blittest::fillRandom(mask, rng);
        for (int c = 0; c < 4; ++c) {
            maskTint.tint[c] = static_cast<uint8_t>(rng());
            addColor.addend[c] = static_cast<int16_t>(c == 3 ? 0 : uniform(rng, -600, 600));
            colour.colour[c] = static_cast<uint8_t>(rng());
        }
        if (rng() % 4 != 0) {
            maskTint.mask = mask.area();
        }
        maskTint.offsetX = uniform(rng, -10, 40);
        maskTint.offsetY = uniform(rng, -40, 10);
        addColor.factor = randomFactor(rng);
        colour.factor = randomFactor(rng);
        factor = rng() % 5 == 0 ? 0 : randomFactor(rng);
        threshold = static_cast<uint8_t>(rng());
    }

    template <typename Op>
    const typename Op::Record& get() const {
        using R = typename Op::Record;
        if constexpr (std::is_same_v<R, dxdriver::MaskTintParams>) {
            return maskTint;
        } else if constexpr (std::is_same_v<R, dxdriver::AddColorParams>) {
            return addColor;
        } else if constexpr (std::is_same_v<R, dxdriver::ColorParams>) {
            return colour;
        } else if constexpr (std::is_same_v<R, uint8_t>) {
            return threshold;
        } else if constexpr (std::is_same_v<R, int32_t>) {
            return factor;
        } else {
            return none;
        }
    }

    PixelBuffer mask;
    dxdriver::MaskTintParams maskTint;
    dxdriver::AddColorParams addColor;
    dxdriver::ColorParams colour;
    int32_t factor = 0;
    uint8_t threshold = 0;
    dxdriver::NoParams none;
};

template <typename Op>
std::string opName() {
    return typeid(Op).name();
}

// Runs one loop through both implementations on copies of the same destination and compares the
// whole buffers, margins included.
template <typename Op, typename Run>
void expectSame(const PixelBuffer& dest, Run run, const std::string& what) {
    PixelBuffer reference = dest;
    PixelBuffer fast = dest;
    run(dxdriver::spanSet<Op>(BlitPath::Reference), reference);
    run(dxdriver::spanSet<Op>(BlitPath::Fast), fast);
    ASSERT_EQ(reference.all(), fast.all()) << opName<Op>() << " " << what;
    for (int y = -PixelBuffer::kMargin; y < dest.height() + PixelBuffer::kMargin; ++y) {
        for (int x = -PixelBuffer::kMargin; x < dest.width() + PixelBuffer::kMargin; ++x) {
            if (x < 0 || y < 0 || x >= dest.width() || y >= dest.height()) {
                ASSERT_EQ(reference.at(x, y), dest.at(x, y)) << opName<Op>() << " wrote outside at " << x << "," << y;
            }
        }
    }
}

constexpr int kTrials = 40;

// Calls check.template operator()<Op>(rng) for every operation, kTrials times, from one seed.
template <typename Check>
void forEveryOperation(uint32_t seed, Check check) {
    std::mt19937 rng(seed);
    dxdriver::forEachBlitOp([&]<typename Op>() {
        for (int trial = 0; trial < kTrials && !testing::Test::HasFatalFailure(); ++trial) {
            check.template operator()<Op>(rng);
        }
    });
}

struct Areas {
    Areas(std::mt19937& rng, int maxWidth, int maxHeight, int extra)
        : dest(uniform(rng, 1, maxWidth), uniform(rng, 1, maxHeight)),
          source(std::max(1, dest.width() + uniform(rng, -extra, extra)),
                 std::max(1, dest.height() + uniform(rng, -extra, extra))) {
        blittest::fillRandom(dest, rng);
        blittest::fillRandom(source, rng);
    }
    PixelBuffer dest;
    PixelBuffer source;
};

std::string describe(const PixelBuffer& d, const PixelBuffer& s, int flip) {
    return "dest " + std::to_string(d.width()) + "x" + std::to_string(d.height()) + " source " +
           std::to_string(s.width()) + "x" + std::to_string(s.height()) + " flip " + std::to_string(flip);
}

TEST(BlitDifferentialTest, StraightLoopsMatchReference) {
    forEveryOperation(101, [&]<typename Op>(std::mt19937& rng) {
        Areas a(rng, 37, 9, 4);
        const Records records(rng);
        const int flip = uniform(rng, 0, 3);
        expectSame<Op>(
            a.dest,
            [&](const dxdriver::SpanSet<Op>& spans, PixelBuffer& d) {
                spans.straight(d.area(), a.source.area(), flip, records.get<Op>());
            },
            describe(a.dest, a.source, flip));
    });
}

// A picture as sprites are: rows of zeros, and zeros left and right of each row's content.
// Transparent pixels keep colour bytes unless blank is asked for, as premultiplied pictures have.
void carveSprite(PixelBuffer& picture, std::mt19937& rng, bool blank) {
    for (int y = 0; y < picture.height(); ++y) {
        const bool empty = rng() % 5 == 0;
        const int first = uniform(rng, 0, picture.width());
        const int end = uniform(rng, first, picture.width());
        for (int x = 0; x < picture.width(); ++x) {
            uint32_t& p = picture.at(x, y);
            if (empty || x < first || x >= end || (blank && (p >> 24) == 0)) {
                p = 0;
            }
        }
    }
}

// The straight loops use what a summary of their source says: long rows trimmed to their content,
// and no masking where transparent pixels are blank. Sources are parts of larger pictures, so the
// summary's rows and columns are offset.
TEST(BlitDifferentialTest, StraightLoopsWithASummaryMatchReference) {
    forEveryOperation(606, [&]<typename Op>(std::mt19937& rng) {
        PixelBuffer picture(uniform(rng, 1, 200), uniform(rng, 1, 12));
        blittest::fillRandom(picture, rng);
        carveSprite(picture, rng, rng() % 2 == 0);
        const dxdriver::PixelSummary summary = dxdriver::PixelSummary::of(picture.area());
        LockedArea source = picture.area();
        source.left = uniform(rng, 0, std::min(9, picture.width() - 1));
        source.top = uniform(rng, 0, picture.height() - 1);
        source.width = uniform(rng, (picture.width() - source.left + 1) / 2, picture.width() - source.left);
        source.height = uniform(rng, 1, picture.height() - source.top);
        source.bits = source.row(source.top) + source.left;
        source.summary = &summary;
        PixelBuffer dest(source.width + uniform(rng, 0, 5), source.height + uniform(rng, 0, 3));
        blittest::fillRandom(dest, rng);
        const Records records(rng);
        const int flip = uniform(rng, 0, 3);
        expectSame<Op>(
            dest,
            [&](const dxdriver::SpanSet<Op>& spans, PixelBuffer& d) {
                spans.straight(d.area(), source, flip, records.get<Op>());
            },
            "picture " + std::to_string(picture.width()) + "x" + std::to_string(picture.height()) + " part at " +
                std::to_string(source.left) + "," + std::to_string(source.top) + " " + describe(dest, dest, flip) +
                (summary.blankWhereTransparent ? " blank" : ""));
    });
}

// Unmirrored rows of the lengths the wide loops split differently: whole vectors and a masked or
// scalar rest, short rows and rows long enough for the aligned copy, at the row alignments the
// buffers' pitches give; with and without a summary, at full strength and below.
TEST(BlitDifferentialTest, UnflippedRowsOfEveryLengthMatchReference) {
    const int widths[] = {1, 3, 4, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 128, 129, 143, 144, 145, 200, 256, 301};
    std::mt19937 rng(808);
    dxdriver::forEachBlitOp([&]<typename Op>() {
        for (const int width : widths) {
            PixelBuffer picture(width, uniform(rng, 1, 6));
            blittest::fillRandom(picture, rng);
            const bool summarized = rng() % 2 == 0;
            if (summarized) {
                carveSprite(picture, rng, rng() % 2 == 0);
            }
            const dxdriver::PixelSummary summary = dxdriver::PixelSummary::of(picture.area());
            LockedArea source = picture.area();
            source.summary = summarized ? &summary : nullptr;
            PixelBuffer dest(width, picture.height());
            blittest::fillRandom(dest, rng);
            Records records(rng);
            if (rng() % 2 == 0) {
                records.factor = dxdriver::kFullFactor;
            }
            expectSame<Op>(
                dest,
                [&](const dxdriver::SpanSet<Op>& spans, PixelBuffer& d) {
                    spans.straight(d.area(), source, 0, records.get<Op>());
                },
                describe(dest, picture, 0) + (summarized ? " summarized" : ""));
            if (testing::Test::HasFatalFailure()) {
                return;
            }
        }
    });
}

// What lets the loops pass transparent margins over.
TEST(BlitDifferentialTest, OperationsKeepingUnderTransparentPixelsDo) {
    forEveryOperation(707, [&]<typename Op>(std::mt19937& rng) {
        if constexpr (dxdriver::blitop::kKeepsUnderTransparent<Op>) {
            const Records records(rng);
            const uint32_t p = static_cast<uint32_t>(rng()) & 0x00ffffffu;
            const uint32_t d = static_cast<uint32_t>(rng());
            uint32_t out = d;
            Op::apply(p, out, records.get<Op>(), 0, 0);
            ASSERT_EQ(out, d) << opName<Op>() << " under " << p;
        }
    });
}

TEST(BlitDifferentialTest, WaveLoopsMatchReference) {
    forEveryOperation(202, [&]<typename Op>(std::mt19937& rng) {
        Areas a(rng, 37, 9, 4);
        const Records records(rng);
        std::vector<int32_t> table(static_cast<size_t>(uniform(rng, 1, 25)));
        for (int32_t& entry : table) {
            entry = uniform(rng, 0, 12 * 256);
        }
        dxdriver::WaveRows wave{static_cast<int32_t>(table.size()), uniform(rng, 0, 30), table.data()};
        LockedArea source = a.source.area();
        source.top = uniform(rng, 0, 50);
        expectSame<Op>(
            a.dest,
            [&](const dxdriver::SpanSet<Op>& spans, PixelBuffer& d) {
                spans.wave(d.area(), source, wave, records.get<Op>());
            },
            describe(a.dest, a.source, 0));
    });
}

// Makes all but about one pixel in sixteen opaque, so that whole steps of pixels are opaque
// but for one.
void makeMostlyOpaque(PixelBuffer& picture, std::mt19937& rng) {
    for (uint32_t& p : picture.all()) {
        if (rng() % 16 != 0) {
            p |= 0xff000000u;
        }
    }
}

// Blanks a band of columns up to half the picture wide, mostly to 0 and sometimes to colour
// without alpha.
void blankBand(PixelBuffer& picture, std::mt19937& rng) {
    const int length = uniform(rng, 0, picture.width() / 2);
    const int from = uniform(rng, 0, picture.width() - length);
    for (int y = 0; y < picture.height(); ++y) {
        const uint32_t blank = rng() % 4 == 0 ? static_cast<uint32_t>(rng()) & 0x00ffffffu : 0u;
        std::fill_n(&picture.at(from, y), length, blank);
    }
}

template <typename Op>
void expectSameShifted(std::mt19937& rng, int maxWidth, bool band) {
    Areas a(rng, maxWidth, 9, 3);
    if (band) {
        if (rng() % 2 == 0) {
            makeMostlyOpaque(a.source, rng);
        }
        blankBand(a.source, rng);
    }
    const Records records(rng);
    const int special[] = {0, 1, 128, 254};
    const int fx = rng() % 3 == 0 ? special[rng() % 4] : uniform(rng, 0, 254);
    const int fy = rng() % 3 == 0 ? special[rng() % 4] : uniform(rng, 0, 254);
    const int flip = uniform(rng, 0, 3);
    expectSame<Op>(
        a.dest,
        [&](const dxdriver::SpanSet<Op>& spans, PixelBuffer& d) {
            spans.shifted(d.area(), a.source.area(), fx, fy, flip, records.get<Op>());
        },
        describe(a.dest, a.source, flip) + " fx " + std::to_string(fx) + " fy " + std::to_string(fy));
}

TEST(BlitDifferentialTest, ShiftedLoopsMatchReference) {
    forEveryOperation(303, [&]<typename Op>(std::mt19937& rng) { expectSameShifted<Op>(rng, 37, false); });
}

// Wider rows across a transparent band, where whole steps of columns show nothing but what the
// previous step pushes on, of pictures of any pixels or mostly opaque ones.
TEST(BlitDifferentialTest, ShiftedLoopsAcrossATransparentBandMatchReference) {
    forEveryOperation(707, [&]<typename Op>(std::mt19937& rng) { expectSameShifted<Op>(rng, 90, true); });
}

TEST(BlitDifferentialTest, ScaledLoopsMatchReference) {
    forEveryOperation(404, [&]<typename Op>(std::mt19937& rng) {
        Areas a(rng, 41, 9, 30);
        const Records records(rng);
        const int flip = uniform(rng, 0, 3);
        const bool smooth = rng() % 2 == 0;
        expectSame<Op>(
            a.dest,
            [&](const dxdriver::SpanSet<Op>& spans, PixelBuffer& d) {
                (smooth ? spans.smooth : spans.nearest)(d.area(), a.source.area(), flip, records.get<Op>());
            },
            describe(a.dest, a.source, flip) + (smooth ? " smooth" : " nearest"));
    });
}

// The largest destination, picture, part of it and clip a transformed draw case picks.
struct DrawLimits {
    int destWidth;
    int destHeight;
    int picture;
    int part;
    int clipWidth;
    int clipHeight;
};

// The rotated loop needs a bounding box and clip box that fit its picture, so it is driven through
// the placement, which also runs the axis-aligned loops for rotations below its threshold.
template <typename Op>
void expectSameTransformedDraw(std::mt19937& rng, const DrawLimits& limits) {
    PixelBuffer dest(uniform(rng, 8, limits.destWidth), uniform(rng, 8, limits.destHeight));
    blittest::fillRandom(dest, rng);
    engine::Ref<dxdriver::EngineSurface> image(new dxdriver::EngineSurface());
    image->resize(uniform(rng, 1, limits.picture), uniform(rng, 1, limits.picture));
    PixelBuffer pixels(image->getWidth(), image->getHeight());
    blittest::fillRandom(pixels, rng);
    const LockedArea area = *image->lockAll();
    for (int y = 0; y < area.height; ++y) {
        std::memcpy(area.row(y), &pixels.at(0, y), static_cast<size_t>(area.width) * 4);
    }
    image->unlock();
    // A third of the draws at whole pixels, unscaled and unturned: the fast path places those
    // by integer sums, the reference by the general placement.
    const bool whole = rng() % 3 == 0;
    const auto origin = [&] {
        return whole ? static_cast<float>(uniform(rng, -2, 20)) : static_cast<float>(uniform(rng, -40, 400)) / 20.0f;
    };
    const float originX = origin();
    image->setOrigin(originX, origin());
    const Records records(rng);
    const auto randomScale = [&] {
        const float s = rng() % 4 == 0 ? 1.0f : static_cast<float>(uniform(rng, 25, 300)) / 100.0f;
        return rng() % 3 == 0 ? -s : s;
    };
    dxdriver::ImageBlit blit;
    blit.source = engine::Rect<int>(uniform(rng, -2, 4), uniform(rng, -2, 4), uniform(rng, 3, limits.part),
                                    uniform(rng, 3, limits.part));
    blit.x = static_cast<float>(uniform(rng, -200, 1000)) / 17.0f;
    blit.y = static_cast<float>(uniform(rng, -200, 800)) / 17.0f;
    blit.sx = randomScale();
    blit.sy = randomScale();
    blit.rotation = rng() % 5 == 0 ? 0.0f : static_cast<float>(uniform(rng, -700, 700)) / 100.0f;
    if (whole) {
        blit.x = std::trunc(blit.x);
        blit.y = std::trunc(blit.y);
        blit.sx = 1.0f;
        blit.sy = 1.0f;
        blit.rotation = 0.0f;
    }
    blit.smoothing = rng() % 2 == 0 ? dxdriver::kSmoothingOn : dxdriver::kSmoothingOff;
    blit.clip = engine::Rect<int>(uniform(rng, -5, 20), uniform(rng, -5, 20), uniform(rng, 10, limits.clipWidth),
                                  uniform(rng, 10, limits.clipHeight));
    const std::string what = "x " + std::to_string(blit.x) + " y " + std::to_string(blit.y) + " sx " +
                             std::to_string(blit.sx) + " sy " + std::to_string(blit.sy) + " rotation " +
                             std::to_string(blit.rotation);
    engine::Ref<dxdriver::EngineSurface> target(new dxdriver::EngineSurface());
    target->resize(dest.width(), dest.height());
    expectSame<Op>(
        dest,
        [&](const dxdriver::SpanSet<Op>& spans, PixelBuffer& d) {
            const LockedArea t = *target->lockAll();
            for (int y = 0; y < t.height; ++y) {
                std::memcpy(t.row(y), &d.at(0, y), static_cast<size_t>(t.width) * 4);
            }
            dxdriver::ImageBlit b = blit;
            b.target = target.get();
            b.image = image.get();
            b.path = &spans == &dxdriver::spanSet<Op>(BlitPath::Fast) ? BlitPath::Fast : BlitPath::Reference;
            dxdriver::transformBlit<Op>(b, records.get<Op>());
            const LockedArea after = *target->lockAll();
            for (int y = 0; y < after.height; ++y) {
                std::memcpy(&d.at(0, y), after.row(y), static_cast<size_t>(after.width) * 4);
            }
            target->unlock();
        },
        what);
}

TEST(BlitDifferentialTest, TransformedDrawsMatchReference) {
    forEveryOperation(505, [&]<typename Op>(std::mt19937& rng) {
        expectSameTransformedDraw<Op>(rng, {48, 40, 20, 24, 60, 50});
    });
}

// Pictures large enough for rows of many cells, so that the wide rotated steps run with every
// count of cells left over, forwards and mirrored.
TEST(BlitDifferentialTest, TransformedDrawsOfLargerPicturesMatchReference) {
    forEveryOperation(606, [&]<typename Op>(std::mt19937& rng) {
        expectSameTransformedDraw<Op>(rng, {120, 64, 48, 52, 140, 70});
    });
}

} // namespace

namespace {

// Sprites drawn again and again through the draw context, changed between draws in the ways a game
// changes them: the fast path, which learns about its pictures, must keep drawing what the
// reference draws.
TEST(BlitDifferentialTest, RepeatedDrawsFollowChangesToThePicture) {
    std::mt19937 rng(808);
    const auto surface = [](int width, int height) {
        engine::Ref<dxdriver::EngineSurface> s(new dxdriver::EngineSurface());
        s->resize(width, height);
        return s;
    };
    const auto paint = [&](dxdriver::EngineSurface& s, bool blank) {
        PixelBuffer pixels(s.getWidth(), s.getHeight());
        blittest::fillRandom(pixels, rng);
        carveSprite(pixels, rng, blank);
        const LockedArea area = *s.lockAll();
        for (int y = 0; y < area.height; ++y) {
            std::memcpy(area.row(y), &pixels.at(0, y), static_cast<size_t>(area.width) * 4);
        }
        s.unlock();
    };
    engine::Ref<dxdriver::EngineSurface> sprite = surface(90, 12);
    engine::Ref<dxdriver::EngineSurface> targets[2] = {surface(120, 20), surface(120, 20)};
    engine::Ref<dxdriver::DXDrawContext> contexts[2] = {
        engine::Ref<dxdriver::DXDrawContext>(new dxdriver::DXDrawContext(targets[0].get())),
        engine::Ref<dxdriver::DXDrawContext>(new dxdriver::DXDrawContext(targets[1].get()))};
    contexts[0]->setBlitPath(BlitPath::Reference);
    const int kinds[] = {engine::kPixelAlphaBlend, engine::kPixelAlphaAdd};
    for (int step = 0; step < 24; ++step) {
        if (step % 4 == 0) {
            paint(*sprite, step % 8 == 0);
            sprite->setPixelKind(kinds[step / 4 % 2], 0);
        } else if (step % 4 == 2) {
            sprite->fillRect(engine::Color(0.5f, 0.25f, 1.0f, 0.75f), engine::Rect<int>(step, 2, step + 40, 5));
        }
        const float x = static_cast<float>(uniform(rng, -10, 40));
        const float y = static_cast<float>(uniform(rng, -4, 10));
        for (auto& context : contexts) {
            context->getState().opacity = step % 3 == 0 ? 0.5f : 1.0f;
            context->drawImage(sprite.get(), x, y);
        }
        const LockedArea reference = *targets[0]->lockAll();
        const LockedArea fast = *targets[1]->lockAll();
        ASSERT_EQ(std::memcmp(reference.bits, fast.bits, static_cast<size_t>(reference.width) * reference.height * 4),
                  0)
            << "step " << step;
        targets[0]->unlock();
        targets[1]->unlock();
    }
}

} // namespace

namespace {

// A picture drawn onto itself changes the rows it still has to read: what was known of them before
// the draw must not steer it.
TEST(BlitDifferentialTest, APictureDrawnOntoItselfMatchesReference) {
    const auto drawOntoItself = [](BlitPath path) {
        engine::Ref<dxdriver::EngineSurface> picture(new dxdriver::EngineSurface());
        picture->resize(128, 8);
        picture->fill(engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
        picture->fillRect(engine::Color(1.0f, 0.5f, 0.25f, 1.0f), engine::Rect<int>(0, 0, 64, 1));
        picture->setPixelKind(engine::kPixelAlphaBlend, 0);
        engine::Ref<dxdriver::EngineSurface> elsewhere(new dxdriver::EngineSurface());
        elsewhere->resize(128, 8);
        engine::Ref<dxdriver::DXDrawContext> context(new dxdriver::DXDrawContext(elsewhere.get()));
        context->setBlitPath(path);
        // Two unchanged draws elsewhere: the fast path now knows the picture.
        context->drawImage(picture.get(), 0.0f, 0.0f);
        context->drawImage(picture.get(), 0.0f, 0.0f);
        engine::Ref<dxdriver::DXDrawContext> self(new dxdriver::DXDrawContext(picture.get()));
        self->setBlitPath(path);
        self->drawImage(picture.get(), 0.0f, 1.0f);
        const LockedArea area = *picture->lockAll();
        std::vector<uint32_t> pixels(area.bits, area.bits + static_cast<size_t>(area.width) * area.height);
        picture->unlock();
        return pixels;
    };
    EXPECT_EQ(drawOntoItself(BlitPath::Fast), drawOntoItself(BlitPath::Reference));
}

} // namespace
