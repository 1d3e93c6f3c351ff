// The scalar span loops, step by step as the blitter's rules give them.
#include "dxdriver/ReferenceSpans.h"

#include "dxdriver/BlitOps.h"
#include "dxdriver/RotatedRows.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace dxdriver::reference {

namespace {

using blitop::alphaOf;
using blitop::channel;

// The walk over a source area: column and row start at the far end when mirrored.
struct Walk {
    int start;
    int step;
};

// With last 3, a mirrored walk reads 3, 2, 1, 0 as the destination goes 0 to 3; callers pass the
// last index of the clipped area, so mirroring happens within the clip.
Walk walkOf(bool mirrored, int last) {
    return mirrored ? Walk{last, -1} : Walk{0, 1};
}

uint32_t waveEntry(const WaveRows& wave, int row, int sourceTop) {
    // Summed in unsigned arithmetic and wrapped by the table length, so the wave follows the phase
    // and the source's top row: row 2, phase 5, top 0 and length 4 read entry 3.
    const uint32_t index =
        (static_cast<uint32_t>(row) + static_cast<uint32_t>(wave.phase) + static_cast<uint32_t>(sourceTop)) %
        static_cast<uint32_t>(wave.length);
    return static_cast<uint32_t>(std::max(wave.table[index], 0));
}

// (p00 w00 + p01 w01 + p10 w10 + p11 w11) >> 8 per channel: the weights sum to 257, so the
// sum stays within 16 bits and four equal neighbours give back their value.
uint32_t smoothSample(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx, uint32_t fy) {
    // Corner weights in 1/256 steps: fx 128 and fy 0 give w01 128, w10 and w11 0, and w00 129.
    const uint32_t w01 = (256 - fy) * fx >> 8;
    const uint32_t w10 = (256 - fx) * fy >> 8;
    const uint32_t w11 = fx * fy >> 8;
    const uint32_t w00 = 257 - w01 - w10 - w11;
    uint32_t v = 0;
    for (int c = 0; c < 4; ++c) {
        const uint32_t sum =
            channel(p00, c) * w00 + channel(p01, c) * w01 + channel(p10, c) * w10 + channel(p11, c) * w11;
        v |= (sum >> 8) << (8 * c);
    }
    return v;
}

// As smoothSample, but each product is shifted before the sum, and the sum is clamped.
uint32_t rotatedSample(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx, uint32_t fy) {
    const uint32_t w01 = (256 - fy) * fx >> 8;
    const uint32_t w10 = (256 - fx) * fy >> 8;
    const uint32_t w11 = fx * fy >> 8;
    const uint32_t w00 = 257 - w01 - w10 - w11;
    uint32_t v = 0;
    for (int c = 0; c < 4; ++c) {
        // Truncating each term apart loses up to one per term: four neighbours of 255 at fx = fy =
        // 128 (weights 65, 64, 64, 64) give 64 + 63 + 63 + 63 = 253, where smoothSample gives 255.
        const uint32_t sum = (channel(p00, c) * w00 >> 8) + (channel(p01, c) * w01 >> 8) +
                             (channel(p10, c) * w10 >> 8) + (channel(p11, c) * w11 >> 8);
        v |= std::min(sum, 255u) << (8 * c);
    }
    return v;
}

// Callers skip such a pixel entirely: the destination keeps its value and no operation is called.
bool allTransparent(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return alphaOf(a) == 0 && alphaOf(b) == 0 && alphaOf(c) == 0 && alphaOf(d) == 0;
}

// Straight source-over settles two destination pixels per step: a pair that is wholly
// transparent is left, a wholly opaque pair stored, and any other pair blended pixel by pixel,
// a transparent pixel included.
void overStraight(const LockedArea& d, const LockedArea& s, int flip, int width, int height) {
    const Walk cols = walkOf(flip & kFlipHorizontal, width - 1);
    const Walk rows = walkOf(flip & kFlipVertical, height - 1);
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = s.row(rows.start + rows.step * y);
        uint32_t* dst = d.row(y);
        int x = 0;
        // Walks pairs while two pixels remain; with width 5, columns 0 to 3 are settled here and
        // column 4 after the loop.
        for (; x + 1 < width; x += 2) {
            const uint32_t p0 = src[cols.start + cols.step * x];
            const uint32_t p1 = src[cols.start + cols.step * (x + 1)];
            if (alphaOf(p0) == 0 && alphaOf(p1) == 0) {
                continue;
            }
            if (alphaOf(p0) == 255 && alphaOf(p1) == 255) {
                // Source-over with an opaque source yields the source, so the pair is stored
                // without blending.
                dst[x] = p0;
                dst[x + 1] = p1;
                continue;
            }
            dst[x] = blitop::overAll(p0, dst[x]);
            dst[x + 1] = blitop::overAll(p1, dst[x + 1]);
        }
        if (x < width) {
            blitop::Over::apply(src[cols.start + cols.step * x], dst[x], {}, x, y);
        }
    }
}

} // namespace

template <typename Op>
void blitStraight(const LockedArea& d, const LockedArea& s, int flip, const typename Op::Record& r) {
    // Only the overlap is drawn, pixel for pixel: a 10-wide source on a 6-wide destination reads
    // source columns 0 to 5, or 5 down to 0 when mirrored.
    const int width = std::min(s.width, d.width);
    const int height = std::min(s.height, d.height);
    if constexpr (std::is_same_v<Op, blitop::Over>) {
        overStraight(d, s, flip, width, height);
    } else {
        const Walk cols = walkOf(flip & kFlipHorizontal, width - 1);
        const Walk rows = walkOf(flip & kFlipVertical, height - 1);
        for (int y = 0; y < height; ++y) {
            const uint32_t* src = s.row(rows.start + rows.step * y);
            uint32_t* dst = d.row(y);
            for (int x = 0; x < width; ++x) {
                Op::apply(src[cols.start + cols.step * x], dst[x], r, x, y);
            }
        }
    }
}

template <typename Op>
void blitWave(const LockedArea& d, const LockedArea& s, const WaveRows& wave, const typename Op::Record& r) {
    if (wave.length < 1 || !wave.table) {
        return;
    }
    const int width = std::min(s.width, d.width);
    const int height = std::min(s.height, d.height);
    for (int i = 0; i < height; ++i) {
        const uint32_t entry = waveEntry(wave, i, s.top);
        // The bits above the low byte are the whole-pixel shift, the low byte the fractional
        // weight: entry 0x340 shifts by 3 with w 64.
        const int shift = static_cast<int>(entry >> 8);
        const uint32_t w = entry & 255;
        const uint32_t* src = s.row(i);
        uint32_t* dst = d.row(i);
        // The first shift pixels repeat the row's first source pixel; clamping to width lets a
        // shift past the edge fill the whole row.
        const int leadIn = std::min(shift, width);
        for (int x = 0; x < leadIn; ++x) {
            Op::apply(src[0], dst[x], r, x, i);
        }
        uint32_t carry = 0;
        // Each pixel gives w/256 of itself to its right neighbour; the first receives that share
        // of its own value, so a flat row stays flat: a channel of 200 with w 64 gives 50 and
        // takes 50 back.
        for (int c = 0; c < 4; ++c) {
            carry |= (channel(src[0], c) * w >> 8) << (8 * c);
        }
        // Source pixel j lands at shift + j, so pixels from width - shift on are not drawn and the
        // last drawn one's share is dropped.
        for (int j = 0; j < width - shift; ++j) {
            uint32_t share = 0;
            uint32_t value = 0;
            for (int c = 0; c < 4; ++c) {
                const uint32_t sc = channel(src[j], c);
                const uint32_t part = sc * w >> 8;
                share |= part << (8 * c);
                value |= std::min(255u, sc - part + channel(carry, c)) << (8 * c);
            }
            carry = share;
            Op::apply(value, dst[shift + j], r, j, i);
        }
    }
}

template <typename Op>
void blitShifted(const LockedArea& d, const LockedArea& s, int fx, int fy, int flip, const typename Op::Record& r) {
    // A sub-pixel shift spreads each source pixel over itself and its right, lower and lower-right
    // neighbours, so the result is one pixel wider and taller than the source, clipped by the
    // destination.
    const int width = std::min(d.width, s.width + 1);
    const int height = std::min(d.height, s.height + 1);
    if (width < 1 || height < 1) {
        return;
    }
    const uint32_t ufx = static_cast<uint32_t>(fx);
    const uint32_t ufy = static_cast<uint32_t>(fy);
    // Share weights out of 255: fx 128 and fy 0 give wR 128 and wD, wRD 0, so a channel of 200
    // keeps 100 and pushes 100 right.
    const uint32_t wR = div255((255 - ufy) * ufx);
    const uint32_t wD = div255((255 - ufx) * ufy);
    const uint32_t wRD = div255(ufx * ufy);
    // Entry x holds what the row above pushed into pixel x of this row; the walk reads one entry
    // past the last written column.
    std::vector<uint32_t> carry(static_cast<size_t>(width) + 1, 0);
    // The last index is width - 2 because width counts the extra column, which only receives
    // pushed shares.
    const Walk cols = walkOf(flip & kFlipHorizontal, width - 2);
    const Walk rows = walkOf(flip & kFlipVertical, height - 2);
    for (int y = 0; y + 1 < height; ++y) {
        const uint32_t* src = s.row(rows.start + rows.step * y);
        uint32_t* dst = d.row(y);
        // cur and next are what the previous source row pushed into columns x and x+1; each entry
        // is read before this row overwrites it.
        uint32_t cur = carry[0];
        uint32_t next = carry[1];
        carry[0] = 0;
        uint32_t left = 0;
        for (int x = 0; x + 1 < width; ++x) {
            const uint32_t p = src[cols.start + cols.step * x];
            // When the pixel and both incoming shares have alpha 0, nothing is drawn and no
            // lower-right share is left for the next row.
            if (alphaOf(p) == 0 && alphaOf(cur) == 0 && alphaOf(left) == 0) {
                carry[x + 1] = 0;
                cur = next;
                next = carry[x + 2];
                left = 0;
                continue;
            }
            uint32_t sR = 0;
            uint32_t sD = 0;
            uint32_t sRD = 0;
            uint32_t value = 0;
            for (int c = 0; c < 4; ++c) {
                const uint32_t sc = channel(p, c);
                const uint32_t r8 = sc * wR >> 8;
                const uint32_t d8 = sc * wD >> 8;
                const uint32_t rd8 = sc * wRD >> 8;
                // The channel less its three pushed shares, each subtraction floored at 0.
                uint32_t own = sc > rd8 ? sc - rd8 : 0;
                own = own > d8 ? own - d8 : 0;
                own = own > r8 ? own - r8 : 0;
                const uint32_t sum = std::min(65535u, std::min(65535u, channel(cur, c) + own) + channel(left, c));
                value |= std::min(sum, 255u) << (8 * c);
                sR |= r8 << (8 * c);
                sD |= d8 << (8 * c);
                sRD |= rd8 << (8 * c);
            }
            // carry[x] now holds the lower-right share of pixel x-1 plus the lower share of pixel
            // x: what the next row receives in column x.
            carry[x] += sD;
            carry[x + 1] = sRD;
            left = sR;
            cur = next;
            next = carry[x + 2];
            Op::apply(value, dst[x], r, x, y);
        }
        // The extra column has no source pixel: it sums the share from above and the one from its
        // left.
        uint32_t value = 0;
        for (int c = 0; c < 4; ++c) {
            value |= std::min(channel(cur, c) + channel(left, c), 255u) << (8 * c);
        }
        Op::apply(value, dst[width - 1], r, width - 1, y);
    }
    // The extra row receives only what the last source row pushed down.
    uint32_t* dst = d.row(height - 1);
    for (int x = 0; x < width; ++x) {
        Op::apply(carry[x], dst[x], r, x, height - 1);
    }
}

template <typename Op>
void blitSmooth(const LockedArea& d, const LockedArea& s, int flip, const typename Op::Record& r) {
    // Each sample reads a pixel with its right and lower neighbours, so the source needs at least
    // 2 by 2.
    if (!d.bits || !s.bits || d.width < 1 || d.height < 1 || s.width < 2 || s.height < 2) {
        return;
    }
    // 8.8 fixed point over s.width - 1 intervals keeps the right neighbour inside: a 5-wide source
    // on 8 columns steps 128, and column 7 reads source columns 3 and 4 at fx 128.
    const int xStep = (s.width * 256 - 256) / d.width;
    const int yStep = (s.height * 256 - 256) / d.height;
    const Walk cols = walkOf(flip & kFlipHorizontal, s.width - 1);
    const Walk rows = walkOf(flip & kFlipVertical, s.height - 1);
    int v = 0;
    int row = rows.start;
    for (int y = 0; y < d.height; ++y) {
        // The whole part of v moves the row and the fraction becomes fy; v is stepped after the
        // row, so row 0 samples the start row exactly.
        row += (v >> 8) * rows.step;
        const uint32_t fy = static_cast<uint32_t>(v & 255);
        v &= 255;
        const uint32_t* src0 = s.row(row);
        const uint32_t* src1 = s.row(row + rows.step);
        uint32_t* dst = d.row(y);
        int u = 0;
        int col = cols.start;
        // u steps in the loop header, so a skipped transparent sample still advances the column.
        for (int x = 0; x < d.width; ++x, u += xStep) {
            col += (u >> 8) * cols.step;
            const uint32_t fx = static_cast<uint32_t>(u & 255);
            u &= 255;
            const uint32_t p00 = src0[col];
            const uint32_t p01 = src0[col + cols.step];
            const uint32_t p10 = src1[col];
            const uint32_t p11 = src1[col + cols.step];
            if (allTransparent(p00, p01, p10, p11)) {
                continue;
            }
            Op::apply(smoothSample(p00, p01, p10, p11, fx, fy), dst[x], r, x, y);
        }
        v += yStep;
    }
}

template <typename Op>
void blitNearest(const LockedArea& d, const LockedArea& s, int flip, const typename Op::Record& r) {
    if (d.width < 1 || d.height < 1 || s.width < 1 || s.height < 1) {
        return;
    }
    const Walk cols = walkOf(flip & kFlipHorizontal, s.width - 1);
    const Walk rows = walkOf(flip & kFlipVertical, s.height - 1);
    int row = rows.start;
    int ey = 0;
    for (int y = 0; y < d.height; ++y) {
        const uint32_t* src = s.row(row);
        uint32_t* dst = d.row(y);
        int col = cols.start;
        int ex = 0;
        for (int x = 0; x < d.width; ++x) {
            Op::apply(src[col], dst[x], r, x, y);
            // Error accumulation: a 3-wide source on 6 columns reads columns 0, 0, 1, 1, 2, 2; a
            // 6-wide one on 3 columns reads 0, 2, 4.
            ex += s.width;
            while (ex >= d.width) {
                ex -= d.width;
                col += cols.step;
            }
        }
        ey += s.height;
        while (ey >= d.height) {
            ey -= d.height;
            row += rows.step;
        }
    }
}

template <typename Op>
void blitRotated(const LockedArea& d, const LockedArea& s, const RotatedGeometry& g, const typename Op::Record& r) {
    // RotatedRows gives each destination span with its start in 16.16 source coordinates and
    // per-pixel steps; a row it declines is skipped.
    const RotatedRows rows(d, s, g);
    for (int k = 0; k < rows.rowCount(); ++k) {
        RotatedRows::Row row;
        if (!rows.row(k, &row)) {
            continue;
        }
        int32_t x = row.x;
        int32_t y = row.y;
        uint32_t* dst = row.dest;
        for (int j = row.j0; j <= row.j1; ++j, dst += rows.destStep(), x += rows.dxStep(), y += rows.dyStep()) {
            // Clamped into the range RotatedRows gives before the 2x2 read; pitch counts pixels,
            // as p points to uint32_t.
            x = x < 0 ? 0 : std::min(x, rows.maxX());
            y = y < 0 ? 0 : std::min(y, rows.maxY());
            const uint32_t* p = s.row(y >> 16) + (x >> 16);
            const uint32_t p00 = p[0];
            const uint32_t p01 = p[1];
            const uint32_t p10 = p[s.pitch];
            const uint32_t p11 = p[s.pitch + 1];
            if (allTransparent(p00, p01, p10, p11)) {
                continue;
            }
            // The upper byte of the 16-bit fraction is the weight: x = 0x38000 reads column 3 at
            // fx 128.
            const uint32_t fx = static_cast<uint32_t>(x >> 8 & 255);
            const uint32_t fy = static_cast<uint32_t>(y >> 8 & 255);
            Op::apply(rotatedSample(p00, p01, p10, p11, fx, fy), *dst, r, j, row.i);
        }
    }
}

template <typename Op>
const SpanSet<Op>& spans() {
    // The six initialise SpanSet's members in declaration order, so this list must follow that
    // order.
    static constexpr SpanSet<Op> kSpans = {&blitStraight<Op>, &blitWave<Op>,    &blitShifted<Op>,
                                           &blitSmooth<Op>,   &blitNearest<Op>, &blitRotated<Op>};
    return kSpans;
}

// Explicitly instantiates spans, and with it all six loops, for each listed operation; an unlisted
// one has no reference loops to link against.
#define QUILLAMOOR_REFERENCE_SPANS(Op) template const SpanSet<blitop::Op>& spans<blitop::Op>();
QUILLAMOOR_REFERENCE_SPANS(MaskTint)
QUILLAMOOR_REFERENCE_SPANS(Overdraw)
QUILLAMOOR_REFERENCE_SPANS(Copy)
QUILLAMOOR_REFERENCE_SPANS(AlphaTest)
QUILLAMOOR_REFERENCE_SPANS(Over)
QUILLAMOOR_REFERENCE_SPANS(OverOpacity)
QUILLAMOOR_REFERENCE_SPANS(AddColor)
QUILLAMOOR_REFERENCE_SPANS(MultiplyOpaque)
QUILLAMOOR_REFERENCE_SPANS(Multiply)
QUILLAMOOR_REFERENCE_SPANS(BlendColor)
QUILLAMOOR_REFERENCE_SPANS(Additive)
QUILLAMOOR_REFERENCE_SPANS(AlphaIntersect)
#undef QUILLAMOOR_REFERENCE_SPANS

} // namespace dxdriver::reference
