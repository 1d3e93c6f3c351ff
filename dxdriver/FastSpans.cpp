// The SSE2 span loops. Each span produces the values of four destination pixels at a time in a
// register, with a mask of the pixels its own rules skip, and hands them to the vector form of the
// operation; fewer than four pixels at the end of a row go through the scalar operation.
#include "dxdriver/FastSpans.h"

#include "dxdriver/BlitOps.h"
#include "dxdriver/BlitOpsSse2.h"
#include "dxdriver/PixelSummary.h"
#include "dxdriver/ReferenceSpans.h"
#include "dxdriver/RotatedRows.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>
#include <type_traits>
#include <vector>

namespace dxdriver::fast {

namespace {

using namespace sse2;
using blitop::alphaOf;
using blitop::channel;

template <typename Op>
constexpr bool kHasVector = !std::is_same_v<Op, blitop::MaskTint> && !std::is_same_v<Op, blitop::Overdraw>;

template <typename Op>
using Ctx = typename Vec<Op>::Ctx;

[[gnu::always_inline]] inline uint32_t lastLane(__m128i v) {
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(v, 0xff)));
}

// min(255, a + b) per channel of one pixel.
[[gnu::always_inline]] inline uint32_t addSaturated(uint32_t a, uint32_t b) {
    return static_cast<uint32_t>(_mm_cvtsi128_si32(
        _mm_adds_epu8(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b)))));
}

// Scratch rows that grow with the widest destination seen and are reused, so that a draw
// allocates nothing once the frame has been drawn once.
template <typename T>
T* scratch(std::vector<T>& buffer, size_t count) {
    if (buffer.size() < count) {
        buffer.resize(count);
    }
    return buffer.data();
}

// ---- straight ----

// Four walk pixels from x on: to the left of src when mirrored.
template <bool kMirrored>
[[gnu::always_inline]] inline __m128i walk4(const uint32_t* src, int x) {
    return kMirrored ? reverse(load4(src - x - 3)) : load4(src + x);
}

// Non-zero when a pixel of a quad has alpha 0 but some colour, from the quad's mask of zero bytes
// (bits 4i to 4i + 3 for pixel i, alpha highest): adding 1 to a nibble's colour bits carries into
// its alpha bit only when all three are set.
[[gnu::always_inline]] inline int colourWithoutAlpha(int zeroBytes) {
    return zeroBytes & ~((zeroBytes & 0x7777) + 0x1111) & 0x8888;
}

// Source-over settles destination pixels in pairs: a pair with both alphas 0 is left as it is,
// any other pair is blended pixel by pixel (which stores opaque pixels unchanged). Blending a
// pixel of alpha 0 adds its colour, which is nothing for the blank transparent pixels of loaded
// pictures: only a quad with coloured transparent pixels needs the pair rule applied.
template <bool kBlankTransparent = false>
[[gnu::always_inline]] inline void overQuad(uint32_t* dst, __m128i p) {
    const int zeroBytes = _mm_movemask_epi8(_mm_cmpeq_epi8(p, zero()));
    if (zeroBytes == 0xffff) {
        return;
    }
    if (allOpaque(p)) {
        store4(dst, p);
        return;
    }
    const __m128i d = load4(dst);
    __m128i r = over8(p, d);
    if (!kBlankTransparent && colourWithoutAlpha(zeroBytes) != 0) {
        const __m128i zeroAlpha = alphaZero(p);
        r = select(_mm_and_si128(zeroAlpha, _mm_shuffle_epi32(zeroAlpha, 0xb1)), d, r);
    }
    store4(dst, r);
}

void overPairTail(const uint32_t* src, int step, uint32_t* dst, int x, int width) {
    if (x + 1 < width) {
        const uint32_t p0 = src[step * x];
        const uint32_t p1 = src[step * (x + 1)];
        if (alphaOf(p0) != 0 || alphaOf(p1) != 0) {
            dst[x] = alphaOf(p0) == 255 ? p0 : blitop::overAll(p0, dst[x]);
            dst[x + 1] = alphaOf(p1) == 255 ? p1 : blitop::overAll(p1, dst[x + 1]);
        }
        x += 2;
    }
    if (x < width) {
        blitop::Over::apply(src[step * x], dst[x], {}, x, 0);
    }
}

// The additive operation without a test: a source of alpha 0 is masked to nothing first.
template <bool kFull>
[[gnu::always_inline]] inline void additiveQuad(uint32_t* dst, __m128i p, __m128i k16) {
    p = _mm_andnot_si128(alphaZero(p), p);
    if (!kFull) {
        p = pack(scale16(lo16(p), k16), scale16(hi16(p), k16));
    }
    store4(dst, _mm_adds_epu8(load4(dst), p));
}

// Runs f(out, four source pixels) over the whole quads of a row and returns how many pixels that
// covered. The pointers step instead of sharing an index, which keeps these short loops quickest.
template <bool kMirrored, typename F>
[[gnu::always_inline]] inline int forQuads(const uint32_t* src, uint32_t* dst, int width, F f) {
    const int quads = width & ~3;
    const uint32_t* in = kMirrored ? src - 3 : src;
    for (uint32_t *out = dst, *end = dst + quads; out != end; out += 4, in += kMirrored ? -4 : 4) {
        f(out, kMirrored ? reverse(load4(in)) : load4(in));
    }
    return quads;
}

// ---- straight, eight pixels at a time ----
//
// The straight additive, source-over and copy loops that most draws take, with AVX2 where the
// processor has it (asked once). Each 128-bit half of a register goes through exactly the steps of
// the SSE2 quad, so the pixels come out the same; a row's last pixels take the SSE2 and scalar
// steps. Not mirrored: flipped draws stay with the loops above.

bool hasAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2") != 0;
    return yes;
}

// The columns of row y that straightRows would draw: [from, to). False for a row with nothing.
[[gnu::always_inline]] inline bool trimmedRow(const LockedArea& s, const PixelSummary* trim, int width, int height,
                                              bool upward, int y, int* from, int* to) {
    if (!trim) {
        *from = 0;
        *to = width;
        return true;
    }
    const PixelSummary::Row used =
        trim->rows[static_cast<size_t>(s.top) + static_cast<size_t>(upward ? height - 1 - y : y)];
    const int first = std::max(used.first - s.left, 0);
    const int end = std::min(used.end - s.left, width);
    if (first >= end) {
        return false;
    }
    *from = first & ~3;
    *to = std::min((end + 3) & ~3, width);
    return true;
}

namespace avx2 {

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i load8(const uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
[[gnu::target("avx2"), gnu::always_inline]] inline void store8(uint32_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i alphaZero8(__m256i p) {
    return _mm256_cmpeq_epi32(_mm256_and_si256(p, _mm256_set1_epi32(static_cast<int>(0xff000000u))),
                              _mm256_setzero_si256());
}
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i under16(__m256i s16, __m256i d16) {
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xff), 0xff);
    const __m256i t = _mm256_mullo_epi16(d16, _mm256_xor_si256(a, _mm256_set1_epi16(0xff)));
    return _mm256_mulhi_epu16(_mm256_add_epi16(t, _mm256_set1_epi16(0x80)), _mm256_set1_epi16(0x101));
}
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i over8(__m256i s, __m256i d) {
    const __m256i z = _mm256_setzero_si256();
    const __m256i lo = under16(_mm256_unpacklo_epi8(s, z), _mm256_unpacklo_epi8(d, z));
    const __m256i hi = under16(_mm256_unpackhi_epi8(s, z), _mm256_unpackhi_epi8(d, z));
    return _mm256_adds_epu8(s, _mm256_packus_epi16(lo, hi));
}

// overQuad for eight pixels: the pairs it settles are the same, as eight starts on a pair.
template <bool kBlankTransparent>
[[gnu::target("avx2"), gnu::always_inline]] inline void overOctet(uint32_t* dst, __m256i p) {
    const auto zeroBytes = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(p, _mm256_setzero_si256())));
    if (zeroBytes == 0xffffffffu) {
        return;
    }
    const auto onesBytes = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(p, _mm256_set1_epi32(-1))));
    if ((onesBytes & 0x88888888u) == 0x88888888u) {
        store8(dst, p);
        return;
    }
    const __m256i d = load8(dst);
    __m256i r = over8(p, d);
    if (!kBlankTransparent && (zeroBytes & ~((zeroBytes & 0x77777777u) + 0x11111111u) & 0x88888888u) != 0) {
        const __m256i zeroAlpha = alphaZero8(p);
        const __m256i pair = _mm256_and_si256(zeroAlpha, _mm256_shuffle_epi32(zeroAlpha, 0xb1));
        r = _mm256_blendv_epi8(r, d, pair);
    }
    store8(dst, r);
}

template <bool kBlankTransparent>
[[gnu::target("avx2"), gnu::always_inline]] inline void overRow(const uint32_t* src, uint32_t* dst, int count) {
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        overOctet<kBlankTransparent>(dst + x, load8(src + x));
    }
    if (x + 4 <= count) {
        overQuad<kBlankTransparent>(dst + x, load4(src + x));
        x += 4;
    }
    if (x < count) {
        overPairTail(src, 1, dst, x, count);
    }
}

template <bool kBlankTransparent>
[[gnu::target("avx2")]] void overRows(const LockedArea& d, const LockedArea& s, int width, int height, bool upward,
                                      const PixelSummary* trim) {
    const ptrdiff_t dPitch = d.pitch;
    const ptrdiff_t sStep = upward ? -static_cast<ptrdiff_t>(s.pitch) : s.pitch;
    uint32_t* dstRow = d.bits;
    const uint32_t* srcRow = s.row(upward ? height - 1 : 0);
    if (!trim) {
        // Untrimmed rows are all of one length: nothing to look up per row.
        for (int y = 0; y < height; ++y, dstRow += dPitch, srcRow += sStep) {
            overRow<kBlankTransparent>(srcRow, dstRow, width);
        }
        return;
    }
    for (int y = 0; y < height; ++y, dstRow += dPitch, srcRow += sStep) {
        int from = 0;
        int to = 0;
        if (!trimmedRow(s, trim, width, height, upward, y, &from, &to)) {
            continue;
        }
        overRow<kBlankTransparent>(srcRow + from, dstRow + from, to - from);
    }
}

// The full-strength additive blend; without blank transparent pixels those of alpha 0 are masked
// to nothing first.
template <bool kBlankTransparent>
[[gnu::target("avx2")]] void additiveRows(const LockedArea& d, const LockedArea& s, int width, int height, bool upward,
                                          const PixelSummary* trim) {
    const ptrdiff_t dPitch = d.pitch;
    const ptrdiff_t sStep = upward ? -static_cast<ptrdiff_t>(s.pitch) : s.pitch;
    uint32_t* dstRow = d.bits;
    const uint32_t* srcRow = s.row(upward ? height - 1 : 0);
    for (int y = 0; y < height; ++y, dstRow += dPitch, srcRow += sStep) {
        int from = 0;
        int to = 0;
        if (!trimmedRow(s, trim, width, height, upward, y, &from, &to)) {
            continue;
        }
        const uint32_t* src = srcRow + from;
        uint32_t* dst = dstRow + from;
        const int count = to - from;
        int x = 0;
        for (; x + 8 <= count; x += 8) {
            __m256i p = load8(src + x);
            if (!kBlankTransparent) {
                p = _mm256_andnot_si256(alphaZero8(p), p);
            }
            store8(dst + x, _mm256_adds_epu8(p, load8(dst + x)));
        }
        for (; x < count; ++x) {
            const uint32_t p = src[x];
            dst[x] = addSaturated(dst[x], !kBlankTransparent && alphaOf(p) == 0 ? 0u : p);
        }
    }
}

[[gnu::target("avx2")]] void copyRows(const LockedArea& d, const LockedArea& s, int width, int height) {
    const ptrdiff_t dPitch = d.pitch;
    const ptrdiff_t sPitch = s.pitch;
    uint32_t* dstRow = d.bits;
    const uint32_t* srcRow = s.bits;
    for (int y = 0; y < height; ++y, dstRow += dPitch, srcRow += sPitch) {
        const uint32_t* src = srcRow;
        uint32_t* dst = dstRow;
        for (uint32_t* const end = dstRow + (width & ~31); dst != end; dst += 32, src += 32) {
            const __m256i a = load8(src);
            const __m256i b = load8(src + 8);
            const __m256i c = load8(src + 16);
            const __m256i e = load8(src + 24);
            store8(dst, a);
            store8(dst + 8, b);
            store8(dst + 16, c);
            store8(dst + 24, e);
        }
        for (uint32_t* const end = dstRow + (width & ~7); dst != end; dst += 8, src += 8) {
            store8(dst, load8(src));
        }
        for (uint32_t* const end = dstRow + width; dst != end; ++dst, ++src) {
            *dst = *src;
        }
    }
}

} // namespace avx2

// ---- straight, sixteen pixels at a time ----
//
// The straight additive and copy with AVX-512 where the processor has it (asked once): one
// register holds sixteen pixels, a cache line, and a row's last pixels take a masked step instead
// of a scalar loop. Saturating adds and moves are the same byte for byte at any width.

bool hasAvx512() {
    static const bool yes = __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
    return yes;
}

namespace avx512 {

// The first n pixels of sixteen (n below 16).
[[gnu::target("avx512f"), gnu::always_inline]] inline __mmask16 firstPixels(int n) {
    return static_cast<__mmask16>((1u << n) - 1u);
}

template <bool kBlankTransparent>
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline void additive16(uint32_t* dst, const uint32_t* src,
                                                                                __mmask16 lanes) {
    __m512i p = _mm512_maskz_loadu_epi32(lanes, src);
    if (!kBlankTransparent) {
        p = _mm512_maskz_mov_epi32(_mm512_test_epi32_mask(p, _mm512_set1_epi32(static_cast<int>(0xff000000u))), p);
    }
    _mm512_mask_storeu_epi32(dst, lanes, _mm512_adds_epu8(p, _mm512_maskz_loadu_epi32(lanes, dst)));
}

template <bool kBlankTransparent>
[[gnu::target("avx512f,avx512bw")]] void additiveRows(const LockedArea& d, const LockedArea& s, int width, int height,
                                                      bool upward, const PixelSummary* trim) {
    const ptrdiff_t dPitch = d.pitch;
    const ptrdiff_t sStep = upward ? -static_cast<ptrdiff_t>(s.pitch) : s.pitch;
    uint32_t* dstRow = d.bits;
    const uint32_t* srcRow = s.row(upward ? height - 1 : 0);
    if (!trim) {
        // Rows of one length: the step count and the last step's mask are the same for all.
        const int whole = width & ~15;
        const __mmask16 rest = firstPixels(width & 15);
        for (int y = 0; y < height; ++y, dstRow += dPitch, srcRow += sStep) {
            for (int x = 0; x < whole; x += 16) {
                additive16<kBlankTransparent>(dstRow + x, srcRow + x, 0xffff);
            }
            if (rest) {
                additive16<kBlankTransparent>(dstRow + whole, srcRow + whole, rest);
            }
        }
        return;
    }
    for (int y = 0; y < height; ++y, dstRow += dPitch, srcRow += sStep) {
        int from = 0;
        int to = 0;
        if (!trimmedRow(s, trim, width, height, upward, y, &from, &to)) {
            continue;
        }
        const uint32_t* src = srcRow + from;
        uint32_t* dst = dstRow + from;
        const int count = to - from;
        int x = 0;
        for (; x + 16 <= count; x += 16) {
            additive16<kBlankTransparent>(dst + x, src + x, 0xffff);
        }
        if (x < count) {
            additive16<kBlankTransparent>(dst + x, src + x, firstPixels(count - x));
        }
    }
}

// Rows of at least sixteen pixels that do not share memory. The stores are whole aligned cache
// lines: a row's first sixteen pixels go unaligned, and its last sixteen again, over pixels already
// written with the same values.
[[gnu::target("avx512f")]] void copyRows(const LockedArea& d, const LockedArea& s, int width, int height) {
    const ptrdiff_t dPitch = d.pitch;
    const ptrdiff_t sPitch = s.pitch;
    uint32_t* dstRow = d.bits;
    const uint32_t* srcRow = s.bits;
    for (int y = 0; y < height; ++y, dstRow += dPitch, srcRow += sPitch) {
        uint32_t* const end = dstRow + width;
        _mm512_storeu_si512(dstRow, _mm512_loadu_si512(srcRow));
        const ptrdiff_t skip = (64 - (reinterpret_cast<uintptr_t>(dstRow) & 63)) / 4;
        uint32_t* dst = dstRow + skip;
        const uint32_t* src = srcRow + skip;
        for (; end - dst >= 64; dst += 64, src += 64) {
            const __m512i a = _mm512_loadu_si512(src);
            const __m512i b = _mm512_loadu_si512(src + 16);
            const __m512i c = _mm512_loadu_si512(src + 32);
            const __m512i e = _mm512_loadu_si512(src + 48);
            _mm512_store_si512(dst, a);
            _mm512_store_si512(dst + 16, b);
            _mm512_store_si512(dst + 32, c);
            _mm512_store_si512(dst + 48, e);
        }
        for (; end - dst >= 16; dst += 16, src += 16) {
            _mm512_store_si512(dst, _mm512_loadu_si512(src));
        }
        _mm512_storeu_si512(end - 16, _mm512_loadu_si512(srcRow + width - 16));
    }
}

} // namespace avx512

// The straight copy moves whole rows, or the whole block when the rows follow each other.
void copyRows(const LockedArea& d, const LockedArea& s, int width, int height) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (width == d.pitch && width == s.pitch) {
        std::memmove(d.bits, s.bits, rowBytes * static_cast<size_t>(height));
        return;
    }
    // Short rows are copied inline, without a call per row, unless the two areas share memory.
    const uintptr_t dBegin = reinterpret_cast<uintptr_t>(d.bits);
    const uintptr_t sBegin = reinterpret_cast<uintptr_t>(s.bits);
    const uintptr_t dEnd = reinterpret_cast<uintptr_t>(d.row(height - 1) + width);
    const uintptr_t sEnd = reinterpret_cast<uintptr_t>(s.row(height - 1) + width);
    const bool shared = dBegin < sEnd && sBegin < dEnd;
    if (width > 128 && !shared && hasAvx512()) {
        avx512::copyRows(d, s, width, height);
        return;
    }
    if (width > 128 || shared) {
        for (int y = 0; y < height; ++y) {
            std::memmove(d.row(y), s.row(y), rowBytes);
        }
        return;
    }
    if (hasAvx2()) {
        avx2::copyRows(d, s, width, height);
        return;
    }
    const ptrdiff_t dPitch = d.pitch;
    const ptrdiff_t sPitch = s.pitch;
    uint32_t* dstRow = d.bits;
    const uint32_t* srcRow = s.bits;
    for (int y = 0; y < height; ++y, dstRow += dPitch, srcRow += sPitch) {
        const uint32_t* src = srcRow;
        uint32_t* dst = dstRow;
        for (uint32_t* const end = dstRow + (width & ~15); dst != end; dst += 16, src += 16) {
            const __m128i a = load4(src);
            const __m128i b = load4(src + 4);
            const __m128i c = load4(src + 8);
            const __m128i e = load4(src + 12);
            store4(dst, a);
            store4(dst + 4, b);
            store4(dst + 8, c);
            store4(dst + 12, e);
        }
        for (uint32_t* const end = dstRow + (width & ~3); dst != end; dst += 4, src += 4) {
            store4(dst, load4(src));
        }
        for (uint32_t* const end = dstRow + width; dst != end; ++dst, ++src) {
            *dst = *src;
        }
    }
}

// Short rows lose more to a loop of varying length than trimming gains them.
constexpr int kTrimmedWidth = 64;

// The rows of a straight draw: row(first source pixel of the walk, first destination pixel,
// pixels, y) for each, trimmed to the source's columns that are not 0 when trim is given.
// Everything the rows share is decided before, so that short rows cost little beyond their pixels.
template <bool kMirrored, typename Row>
void straightRows(const LockedArea& d, const LockedArea& s, int width, int height, bool upward,
                  const PixelSummary* trim, Row row) {
    // Row pointers in locals: the compiler cannot tell that pixel stores leave the records be.
    const ptrdiff_t dPitch = d.pitch;
    const ptrdiff_t sStep = upward ? -static_cast<ptrdiff_t>(s.pitch) : s.pitch;
    uint32_t* dst = d.bits;
    const uint32_t* src = s.row(upward ? height - 1 : 0) + (kMirrored ? width - 1 : 0);
    for (int y = 0; y < height; ++y, dst += dPitch, src += sStep) {
        if (!trim) {
            row(src, dst, width, y);
            continue;
        }
        const PixelSummary::Row used =
            trim->rows[static_cast<size_t>(s.top) + static_cast<size_t>(upward ? height - 1 - y : y)];
        const int first = std::max(used.first - s.left, 0);
        const int end = std::min(used.end - s.left, width);
        if (first >= end) {
            continue;
        }
        // Whole quads from the row's start: the loops' scalar tails are slow, and source-over
        // settles pairs of destination pixels counted from there.
        const int from = (kMirrored ? width - end : first) & ~3;
        const int to = std::min(((kMirrored ? width - first : end) + 3) & ~3, width);
        row(kMirrored ? src - from : src + from, dst + from, to - from, y);
    }
}

template <typename Op, bool kMirrored>
void straightBlit(const LockedArea& d, const LockedArea& s, int width, int height, bool upward,
                  const typename Op::Record& r) {
    const Ctx<Op> ctx(r);
    // Where the operation leaves the destination under transparent pixels, rows need only be
    // drawn between their first and last pixel that is not 0.
    const PixelSummary* summary = blitop::kKeepsUnderTransparent<Op> ? s.summary : nullptr;
    const PixelSummary* trim = summary && width >= kTrimmedWidth ? summary : nullptr;
    // Whole quads through quads(out, p), the rest pixel by pixel.
    const auto run = [&](auto quads) {
        straightRows<kMirrored>(d, s, width, height, upward, trim,
                                [&](const uint32_t* src, uint32_t* dst, int count, int y) {
                                    int x = forQuads<kMirrored>(src, dst, count, quads);
                                    for (; x < count; ++x) {
                                        Op::apply(kMirrored ? src[-x] : src[x], dst[x], r, x, y);
                                    }
                                });
    };
    if constexpr (std::is_same_v<Op, blitop::Over>) {
        if (!kMirrored && hasAvx2()) {
            if (summary && summary->blankWhereTransparent) {
                avx2::overRows<true>(d, s, width, height, upward, trim);
            } else {
                avx2::overRows<false>(d, s, width, height, upward, trim);
            }
            return;
        }
        const auto overRows = [&](auto quad) {
            straightRows<kMirrored>(d, s, width, height, upward, trim,
                                    [quad](const uint32_t* src, uint32_t* dst, int count, int) {
                                        const int x = forQuads<kMirrored>(src, dst, count, quad);
                                        if (x < count) {
                                            overPairTail(src, kMirrored ? -1 : 1, dst, x, count);
                                        }
                                    });
        };
        if (summary && summary->blankWhereTransparent) {
            overRows([](uint32_t* out, __m128i p) { overQuad<true>(out, p); });
        } else {
            overRows([](uint32_t* out, __m128i p) { overQuad(out, p); });
        }
    } else if constexpr (std::is_same_v<Op, blitop::OverOpacity>) {
        // Pixels of alpha 0 keep the destination. Blank ones blend to it anyway, so a picture known
        // to have no others needs no selection, and an all-blank quad needs nothing.
        if (summary && summary->blankWhereTransparent && !ctx.none) {
            run([&ctx](uint32_t* out, __m128i p) {
                if (_mm_movemask_epi8(_mm_cmpeq_epi8(p, zero())) != 0xffff) {
                    store4(out, Vec<Op>::apply(p, load4(out), ctx));
                }
            });
        } else {
            run([&ctx](uint32_t* out, __m128i p) { combine4<Op>(out, p, zero(), ctx); });
        }
    } else if constexpr (std::is_same_v<Op, blitop::Additive>) {
        const __m128i k16 = ctx.k16;
        if (!kMirrored && ctx.full && hasAvx512()) {
            if (summary && summary->blankWhereTransparent) {
                avx512::additiveRows<true>(d, s, width, height, upward, trim);
            } else {
                avx512::additiveRows<false>(d, s, width, height, upward, trim);
            }
            return;
        }
        if (!kMirrored && ctx.full && hasAvx2()) {
            if (summary && summary->blankWhereTransparent) {
                avx2::additiveRows<true>(d, s, width, height, upward, trim);
            } else {
                avx2::additiveRows<false>(d, s, width, height, upward, trim);
            }
            return;
        }
        if (ctx.full && summary && summary->blankWhereTransparent) {
            // Nothing but a saturating add: with the destination aligned, its load folds into the
            // add, and the loop is as short as it gets.
            straightRows<kMirrored>(
                d, s, width, height, upward, trim, [](const uint32_t* src, uint32_t* dst, int count, int) {
                    ptrdiff_t x = 0;
                    for (; x < count && (reinterpret_cast<uintptr_t>(dst + x) & 15) != 0; ++x) {
                        dst[x] = addSaturated(dst[x], kMirrored ? src[-x] : src[x]);
                    }
                    for (const ptrdiff_t quadsEnd = x + ((count - x) & ~ptrdiff_t{3}); x != quadsEnd; x += 4) {
                        auto* out = reinterpret_cast<__m128i*>(dst + x);
                        const __m128i p = kMirrored ? reverse(load4(src - x - 3)) : load4(src + x);
                        _mm_store_si128(out, _mm_adds_epu8(p, _mm_load_si128(out)));
                    }
                    for (; x < count; ++x) {
                        dst[x] = addSaturated(dst[x], kMirrored ? src[-x] : src[x]);
                    }
                });
        } else if (ctx.full) {
            run([](uint32_t* out, __m128i p) { additiveQuad<true>(out, p, zero()); });
        } else {
            run([k16](uint32_t* out, __m128i p) { additiveQuad<false>(out, p, k16); });
        }
    } else {
        run([&ctx](uint32_t* out, __m128i p) { combine4<Op>(out, p, zero(), ctx); });
    }
}

template <typename Op>
void blitStraight(const LockedArea& d, const LockedArea& s, int flip, const typename Op::Record& r) {
    if constexpr (!kHasVector<Op>) {
        reference::blitStraight<Op>(d, s, flip, r);
    } else {
        const int width = std::min(s.width, d.width);
        const int height = std::min(s.height, d.height);
        if (width < 1 || height < 1) {
            return;
        }
        const bool mirrored = (flip & kFlipHorizontal) != 0;
        const bool upward = (flip & kFlipVertical) != 0;
        if constexpr (std::is_same_v<Op, blitop::Copy>) {
            if (!mirrored && !upward) {
                copyRows(d, s, width, height);
                return;
            }
        }
        if (mirrored) {
            straightBlit<Op, true>(d, s, width, height, upward, r);
        } else {
            straightBlit<Op, false>(d, s, width, height, upward, r);
        }
    }
}

// ---- wave ----

template <typename Op>
void fillRun(uint32_t pixel, uint32_t* dst, int count, int y, const typename Op::Record& r, const Ctx<Op>& ctx) {
    const __m128i p = _mm_set1_epi32(static_cast<int>(pixel));
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        combine4<Op>(dst + x, p, zero(), ctx);
    }
    for (; x < count; ++x) {
        Op::apply(pixel, dst[x], r, x, y);
    }
}

template <typename Op>
void blitWave(const LockedArea& d, const LockedArea& s, const WaveRows& wave, const typename Op::Record& r) {
    if constexpr (!kHasVector<Op>) {
        reference::blitWave<Op>(d, s, wave, r);
    } else {
        if (wave.length < 1 || !wave.table) {
            return;
        }
        const int width = std::min(s.width, d.width);
        const int height = std::min(s.height, d.height);
        const Ctx<Op> ctx(r);
        for (int i = 0; i < height; ++i) {
            const uint32_t index =
                (static_cast<uint32_t>(i) + static_cast<uint32_t>(wave.phase) + static_cast<uint32_t>(s.top)) %
                static_cast<uint32_t>(wave.length);
            const uint32_t entry = static_cast<uint32_t>(std::max(wave.table[index], 0));
            const int shift = static_cast<int>(entry >> 8);
            const int w = static_cast<int>(entry & 255);
            const uint32_t* src = s.row(i);
            uint32_t* dst = d.row(i);
            fillRun<Op>(src[0], dst, std::min(shift, width), i, r, ctx);
            const int count = width - shift;
            if (count <= 0) {
                continue;
            }
            // Each pixel gives w / 256 of itself to its right neighbour; the first takes the same
            // share of itself from the left.
            const __m128i w16 = _mm_set1_epi16(static_cast<int16_t>(w));
            __m128i prevShare = _mm_slli_si128(scale16(lo16(_mm_cvtsi32_si128(static_cast<int>(src[0]))), w16), 8);
            uint32_t* out = dst + shift;
            int j = 0;
            for (; j + 4 <= count; j += 4) {
                const __m128i p = load4(src + j);
                const __m128i pLo = lo16(p);
                const __m128i pHi = hi16(p);
                const __m128i shareLo = scale16(pLo, w16);
                const __m128i shareHi = scale16(pHi, w16);
                const __m128i fromLeftLo = _mm_or_si128(_mm_slli_si128(shareLo, 8), _mm_srli_si128(prevShare, 8));
                const __m128i fromLeftHi = _mm_or_si128(_mm_slli_si128(shareHi, 8), _mm_srli_si128(shareLo, 8));
                const __m128i value = pack(_mm_adds_epu16(_mm_sub_epi16(pLo, shareLo), fromLeftLo),
                                           _mm_adds_epu16(_mm_sub_epi16(pHi, shareHi), fromLeftHi));
                combine4<Op>(out + j, value, zero(), ctx);
                prevShare = shareHi;
            }
            uint32_t carry = static_cast<uint32_t>(_mm_cvtsi128_si32(pack(_mm_srli_si128(prevShare, 8), zero())));
            for (; j < count; ++j) {
                uint32_t share = 0;
                uint32_t value = 0;
                for (int c = 0; c < 4; ++c) {
                    const uint32_t sc = channel(src[j], c);
                    const uint32_t part = sc * static_cast<uint32_t>(w) >> 8;
                    share |= part << (8 * c);
                    value |= std::min(255u, sc - part + channel(carry, c)) << (8 * c);
                }
                carry = share;
                Op::apply(value, out[j], r, j, i);
            }
        }
    }
}

// ---- shifted ----

// The state a shifted row carries from one column to the next: the previous column's right and
// down-right shares and whether it was skipped, in the last lane of each register.
struct ShiftCarry {
    __m128i right = _mm_setzero_si128();
    __m128i downRight = _mm_setzero_si128();
    __m128i skipped = _mm_set1_epi32(-1);
};

struct ShiftWeights {
    __m128i right;
    __m128i down;
    __m128i downRight;
    uint32_t r;
    uint32_t d;
    uint32_t dr;
};

// Columns x .. x + 3 of one row. The scalar walk decides per column whether to skip it (no alpha
// in the pixel, in what the row above pushed down, or in what the left neighbour pushes right),
// and a skipped column pushes nothing on; every term of that is known per column in advance, so
// four columns are settled at once.
template <typename Op>
[[gnu::always_inline]] inline void shiftedQuad(__m128i s, uint32_t* carry, uint32_t* dst, const ShiftWeights& w,
                                               ShiftCarry& state, const Ctx<Op>& ctx) {
    const __m128i cur = load4(carry);
    const __m128i a = alphaMask();
    const bool lastRightClear = (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(state.right, a), zero())) & 0xf000);
    if (lastRightClear &&
        _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(_mm_or_si128(s, cur), a), zero())) == 0xffff) {
        // Nothing visible in four columns: only the previous column's down-right share lands.
        store4(carry, _mm_srli_si128(_mm_andnot_si128(state.skipped, state.downRight), 12));
        state = ShiftCarry();
        return;
    }
    // (s * w) >> 8 is the high half of (s << 8) * w, and unpacking below zero bytes gives s << 8.
    const __m128i shiftedLo = _mm_unpacklo_epi8(zero(), s);
    const __m128i shiftedHi = _mm_unpackhi_epi8(zero(), s);
    const __m128i right = pack(_mm_mulhi_epu16(shiftedLo, w.right), _mm_mulhi_epu16(shiftedHi, w.right));
    const __m128i down = pack(_mm_mulhi_epu16(shiftedLo, w.down), _mm_mulhi_epu16(shiftedHi, w.down));
    const __m128i downRight = pack(_mm_mulhi_epu16(shiftedLo, w.downRight), _mm_mulhi_epu16(shiftedHi, w.downRight));
    // The shares never exceed the pixel, and sums saturating at 255 step by step end where the
    // sum clamped once would: byte arithmetic gives the 16-bit results exactly.
    const __m128i own = _mm_subs_epu8(_mm_subs_epu8(_mm_subs_epu8(s, downRight), down), right);

    const __m128i rightIn = _mm_or_si128(_mm_slli_si128(right, 4), _mm_srli_si128(state.right, 12));
    const __m128i downRightIn = _mm_or_si128(_mm_slli_si128(downRight, 4), _mm_srli_si128(state.downRight, 12));
    // A column is skipped when the pixel, what the row above pushed down and what the left
    // neighbour pushes right all have alpha 0.
    const __m128i skipped = alphaZero(_mm_or_si128(_mm_or_si128(s, cur), rightIn));
    const __m128i skippedLeft = _mm_or_si128(_mm_slli_si128(skipped, 4), _mm_srli_si128(state.skipped, 12));
    const __m128i left = _mm_andnot_si128(skippedLeft, rightIn);
    const __m128i value = _mm_adds_epu8(_mm_adds_epu8(cur, own), left);
    // No byte of the sum passes 255, so the packed add is exact.
    store4(carry, _mm_add_epi32(_mm_andnot_si128(skippedLeft, downRightIn), _mm_andnot_si128(skipped, down)));
    combine4<Op>(dst, value, skipped, ctx);
    state.right = right;
    state.downRight = downRight;
    state.skipped = skipped;
}

struct ScalarShiftCarry {
    uint32_t right;
    uint32_t downRight;
    bool skipped;
};

template <typename Op>
void shiftedPixel(uint32_t s, uint32_t* carry, uint32_t& dst, const ShiftWeights& w, ScalarShiftCarry& state, int x,
                  int y, const typename Op::Record& r) {
    const uint32_t cur = *carry;
    uint32_t right = 0;
    uint32_t down = 0;
    uint32_t downRight = 0;
    uint32_t own = 0;
    for (int c = 0; c < 4; ++c) {
        const uint32_t sc = channel(s, c);
        const uint32_t r8 = sc * w.r >> 8;
        const uint32_t d8 = sc * w.d >> 8;
        const uint32_t rd8 = sc * w.dr >> 8;
        right |= r8 << (8 * c);
        down |= d8 << (8 * c);
        downRight |= rd8 << (8 * c);
        own |= (sc - std::min(sc, rd8 + d8 + r8)) << (8 * c);
    }
    const bool skipped = alphaOf(s) == 0 && alphaOf(cur) == 0 && alphaOf(state.right) == 0;
    const uint32_t left = state.skipped ? 0 : state.right;
    *carry = (state.skipped ? 0 : state.downRight) + (skipped ? 0 : down);
    if (!skipped) {
        uint32_t value = 0;
        for (int c = 0; c < 4; ++c) {
            value |= std::min(channel(cur, c) + channel(own, c) + channel(left, c), 255u) << (8 * c);
        }
        Op::apply(value, dst, r, x, y);
    }
    state = {right, downRight, skipped};
}

// ---- shifted, eight columns at a time ----
//
// With AVX2 (asked once) a row takes eight columns per step through the quad's steps: the values
// carried from column to column cross the middle of the register as they cross from one quad to
// the next, so every column comes out the same.

namespace avx2 {

struct ShiftCarry8 {
    __m256i right;
    __m256i downRight;
    __m256i skipped;
};

// What a row starts from, and what eight invisible columns leave: nothing carried, all skipped.
[[gnu::target("avx2"), gnu::always_inline]] inline ShiftCarry8 freshCarry8() {
    return {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_set1_epi32(-1)};
}

// [last lane of prev, lanes 0 .. 6 of v].
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i shiftIn(__m256i v, __m256i prev) {
    return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(prev, v, 0x21), 12);
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i mulHigh8(__m256i lo, __m256i hi, __m256i w) {
    return _mm256_packus_epi16(_mm256_mulhi_epu16(lo, w), _mm256_mulhi_epu16(hi, w));
}

// Eight produced values with eight destination pixels, leaving the lanes of skip and those the
// operation keeps. Source-over, the cells' draw, blends all eight at once with the quad's steps;
// the other operations go a half at a time through the quad's combine.
template <typename Op>
[[gnu::target("avx2"), gnu::always_inline]] inline void combineHalves(uint32_t* dst, __m256i p, __m256i skip,
                                                                      const Ctx<Op>& ctx) {
    if constexpr (std::is_same_v<Op, blitop::Over>) {
        const __m256i keep = _mm256_or_si256(skip, alphaZero8(p));
        const int kept = _mm256_movemask_epi8(keep);
        if (kept == -1) {
            return;
        }
        const auto opaque = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(p, _mm256_set1_epi32(-1))));
        if (kept == 0 && (opaque & 0x88888888u) == 0x88888888u) {
            store8(dst, p);
            return;
        }
        const __m256i d = load8(dst);
        store8(dst, _mm256_blendv_epi8(over8(p, d), d, keep));
    } else {
        combine4<Op>(dst, _mm256_castsi256_si128(p), _mm256_castsi256_si128(skip), ctx);
        combine4<Op>(dst + 4, _mm256_extracti128_si256(p, 1), _mm256_extracti128_si256(skip, 1), ctx);
    }
}

template <typename Op>
[[gnu::target("avx2"), gnu::always_inline]] inline void
shiftedOctet(__m256i s, uint32_t* carry, uint32_t* dst, const __m256i w[3], ShiftCarry8& state, const Ctx<Op>& ctx) {
    const __m256i cur = load8(carry);
    const __m256i z = _mm256_setzero_si256();
    const bool lastRightClear = _mm256_movemask_epi8(alphaZero8(state.right)) < 0;
    if (lastRightClear && _mm256_movemask_epi8(alphaZero8(_mm256_or_si256(s, cur))) == -1) {
        store8(carry, _mm256_castsi128_si256(_mm_srli_si128(
                          _mm256_extracti128_si256(_mm256_andnot_si256(state.skipped, state.downRight), 1), 12)));
        state = freshCarry8();
        return;
    }
    const __m256i shiftedLo = _mm256_unpacklo_epi8(z, s);
    const __m256i shiftedHi = _mm256_unpackhi_epi8(z, s);
    const __m256i right = mulHigh8(shiftedLo, shiftedHi, w[0]);
    const __m256i down = mulHigh8(shiftedLo, shiftedHi, w[1]);
    const __m256i downRight = mulHigh8(shiftedLo, shiftedHi, w[2]);
    const __m256i own = _mm256_subs_epu8(_mm256_subs_epu8(_mm256_subs_epu8(s, downRight), down), right);
    const __m256i rightIn = shiftIn(right, state.right);
    const __m256i downRightIn = shiftIn(downRight, state.downRight);
    const __m256i skipped = alphaZero8(_mm256_or_si256(_mm256_or_si256(s, cur), rightIn));
    const __m256i skippedLeft = shiftIn(skipped, state.skipped);
    const __m256i left = _mm256_andnot_si256(skippedLeft, rightIn);
    const __m256i value = _mm256_adds_epu8(_mm256_adds_epu8(cur, own), left);
    store8(carry, _mm256_add_epi32(_mm256_andnot_si256(skippedLeft, downRightIn), _mm256_andnot_si256(skipped, down)));
    combineHalves<Op>(dst, value, skipped, ctx);
    state.right = right;
    state.downRight = downRight;
    state.skipped = skipped;
}

// The columns that read a source pixel, as far as whole quads reach; returns how many that was,
// with the carried state in the last lane of state.
template <typename Op, bool kMirrored>
[[gnu::target("avx2")]] int shiftedColumns(const uint32_t* src, uint32_t* carry, uint32_t* dst, int inner,
                                           const ShiftWeights& w, ShiftCarry& state, const Ctx<Op>& ctx) {
    const __m256i weights[3] = {_mm256_broadcastsi128_si256(w.right), _mm256_broadcastsi128_si256(w.down),
                                _mm256_broadcastsi128_si256(w.downRight)};
    const __m256i backwards = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    ShiftCarry8 wide = freshCarry8();
    int x = 0;
    for (; x + 8 <= inner; x += 8) {
        const __m256i p = kMirrored ? _mm256_permutevar8x32_epi32(load8(src - x - 7), backwards) : load8(src + x);
        shiftedOctet<Op>(p, carry + x, dst + x, weights, wide, ctx);
    }
    state.right = _mm256_extracti128_si256(wide.right, 1);
    state.downRight = _mm256_extracti128_si256(wide.downRight, 1);
    state.skipped = _mm256_extracti128_si256(wide.skipped, 1);
    if (x + 4 <= inner) {
        shiftedQuad<Op>(walk4<kMirrored>(src, x), carry + x, dst + x, w, state, ctx);
        x += 4;
    }
    return x;
}

} // namespace avx2

// One row of the shifted span: the columns that read a source pixel, then the last column, which
// only receives what its left neighbour and the row above push into it.
template <typename Op, bool kMirrored>
void shiftedRow(const uint32_t* row, uint32_t* carry, uint32_t* dst, int width, int y, const ShiftWeights& w,
                const typename Op::Record& r, const Ctx<Op>& ctx, bool wide) {
    const int inner = width - 1;
    // The walk's first pixel; mirrored rows walk to the left from column width - 2.
    const uint32_t* src = kMirrored ? row + std::max(inner - 1, 0) : row;
    ShiftCarry state;
    int x = 0;
    if (wide) {
        x = avx2::shiftedColumns<Op, kMirrored>(src, carry, dst, inner, w, state, ctx);
    }
    for (; x + 4 <= inner; x += 4) {
        shiftedQuad<Op>(walk4<kMirrored>(src, x), carry + x, dst + x, w, state, ctx);
    }
    ScalarShiftCarry tail = {lastLane(state.right), lastLane(state.downRight), lastLane(state.skipped) != 0};
    for (; x < inner; ++x) {
        shiftedPixel<Op>(kMirrored ? src[-x] : src[x], carry + x, dst[x], w, tail, x, y, r);
    }
    const uint32_t cur = carry[inner];
    const uint32_t left = tail.skipped ? 0 : tail.right;
    carry[inner] = tail.skipped ? 0 : tail.downRight;
    Op::apply(addSaturated(cur, left), dst[inner], r, inner, y);
}

template <typename Op>
void blitShifted(const LockedArea& d, const LockedArea& s, int fx, int fy, int flip, const typename Op::Record& r) {
    if constexpr (!kHasVector<Op>) {
        reference::blitShifted<Op>(d, s, fx, fy, flip, r);
    } else {
        const int width = std::min(d.width, s.width + 1);
        const int height = std::min(d.height, s.height + 1);
        if (width < 1 || height < 1) {
            return;
        }
        const uint32_t ufx = static_cast<uint32_t>(fx);
        const uint32_t ufy = static_cast<uint32_t>(fy);
        ShiftWeights w;
        w.r = div255((255 - ufy) * ufx);
        w.d = div255((255 - ufx) * ufy);
        w.dr = div255(ufx * ufy);
        w.right = _mm_set1_epi16(static_cast<int16_t>(w.r));
        w.down = _mm_set1_epi16(static_cast<int16_t>(w.d));
        w.downRight = _mm_set1_epi16(static_cast<int16_t>(w.dr));
        // The carry row grows with the destination: entry x holds what the row above pushed into
        // pixel x of this row.
        thread_local std::vector<uint32_t> carryRow;
        uint32_t* carry = scratch(carryRow, static_cast<size_t>(width) + 1);
        std::fill_n(carry, width + 1, 0u);
        const Ctx<Op> ctx(r);
        const bool upward = (flip & kFlipVertical) != 0;
        const bool wide = hasAvx2();
        for (int y = 0; y + 1 < height; ++y) {
            const uint32_t* src = s.row(upward ? height - 2 - y : y);
            if (flip & kFlipHorizontal) {
                shiftedRow<Op, true>(src, carry, d.row(y), width, y, w, r, ctx, wide);
            } else {
                shiftedRow<Op, false>(src, carry, d.row(y), width, y, w, r, ctx, wide);
            }
        }
        uint32_t* dst = d.row(height - 1);
        int x = 0;
        for (; x + 4 <= width; x += 4) {
            combine4<Op>(dst + x, load4(carry + x), zero(), ctx);
        }
        for (; x < width; ++x) {
            Op::apply(carry[x], dst[x], r, x, height - 1);
        }
    }
}

// ---- nearest ----

template <typename Op>
void blitNearest(const LockedArea& d, const LockedArea& s, int flip, const typename Op::Record& r) {
    if constexpr (!kHasVector<Op>) {
        reference::blitNearest<Op>(d, s, flip, r);
    } else {
        if (d.width < 1 || d.height < 1 || s.width < 1 || s.height < 1) {
            return;
        }
        const bool mirrored = (flip & kFlipHorizontal) != 0;
        const bool upward = (flip & kFlipVertical) != 0;
        // The source column of every destination column, stepped with the exact error term.
        thread_local std::vector<int32_t> columnTable;
        int32_t* columns = scratch(columnTable, static_cast<size_t>(d.width));
        int col = mirrored ? s.width - 1 : 0;
        int ex = 0;
        for (int x = 0; x < d.width; ++x) {
            columns[x] = col;
            ex += s.width;
            while (ex >= d.width) {
                ex -= d.width;
                col += mirrored ? -1 : 1;
            }
        }
        const Ctx<Op> ctx(r);
        int row = upward ? s.height - 1 : 0;
        int ey = 0;
        for (int y = 0; y < d.height; ++y) {
            const uint32_t* src = s.row(row);
            uint32_t* dst = d.row(y);
            int x = 0;
            for (; x + 4 <= d.width; x += 4) {
                const __m128i p =
                    _mm_setr_epi32(static_cast<int>(src[columns[x]]), static_cast<int>(src[columns[x + 1]]),
                                   static_cast<int>(src[columns[x + 2]]), static_cast<int>(src[columns[x + 3]]));
                combine4<Op>(dst + x, p, zero(), ctx);
            }
            for (; x < d.width; ++x) {
                Op::apply(src[columns[x]], dst[x], r, x, y);
            }
            ey += s.height;
            while (ey >= d.height) {
                ey -= d.height;
                row += upward ? -1 : 1;
            }
        }
    }
}

// ---- bilinear sampling, shared by the smooth and the rotated span ----

// Weights of the four neighbours at fraction (fx, fy), summing to 257, laid out for pairs:
// top = [w00 x4, w01 x4], bottom = [w10 x4, w11 x4].
struct PairWeights {
    __m128i top;
    __m128i bottom;
};

[[gnu::always_inline]] inline PairWeights pairWeights(uint32_t fx, uint32_t fy) {
    const uint32_t w01 = (256 - fy) * fx >> 8;
    const uint32_t w10 = (256 - fx) * fy >> 8;
    const uint32_t w11 = fx * fy >> 8;
    const uint32_t w00 = 257 - w01 - w10 - w11;
    __m128i top = _mm_cvtsi32_si128(static_cast<int>(w00 | w01 << 16));
    __m128i bottom = _mm_cvtsi32_si128(static_cast<int>(w10 | w11 << 16));
    top = _mm_unpacklo_epi16(top, top);
    bottom = _mm_unpacklo_epi16(bottom, bottom);
    return {_mm_unpacklo_epi32(top, top), _mm_unpacklo_epi32(bottom, bottom)};
}

// upper = [p00, p01] and lower = [p10, p11] in their low 64 bits. The smooth span sums the four
// products and shifts once; the rotated span shifts each product first and clamps the sum.
[[gnu::always_inline]] inline __m128i smoothValue(__m128i upper, __m128i lower, const PairWeights& w) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(lo16(upper), w.top), _mm_mullo_epi16(lo16(lower), w.bottom));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_si128(t, 8)), 8);
}

[[gnu::always_inline]] inline __m128i rotatedValue(__m128i upper, __m128i lower, const PairWeights& w) {
    const __m128i t = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(lo16(upper), w.top), 8),
                                    _mm_srli_epi16(_mm_mullo_epi16(lo16(lower), w.bottom), 8));
    return _mm_add_epi16(t, _mm_srli_si128(t, 8));
}

[[gnu::always_inline]] inline bool pairTransparent(__m128i upper, __m128i lower) {
    return (_mm_movemask_epi8(alphaZero(_mm_or_si128(upper, lower))) & 0xff) == 0xff;
}

[[gnu::always_inline]] inline __m128i loadPair(const uint32_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

[[gnu::always_inline]] inline uint32_t packOne(__m128i v16) {
    return static_cast<uint32_t>(_mm_cvtsi128_si32(pack(v16, zero())));
}

// Four bilinear samples and which of them to skip (a wholly transparent neighbourhood).
struct BilinearQuad {
    __m128i value;
    __m128i skip;
    bool anyDrawn;
};

// The bilinear values of two cells in 16-bit lanes ([cell a | cell b]) from their pairs: upper
// holds [p00 a, p00 b, p01 a, p01 b] and lower [p10 a, p10 b, p11 a, p11 b] ([p01, p00] order when
// kSwapped), w00 .. w11 each cell's weight over its four channels. The smooth span sums the four
// products and shifts once; the rotated span shifts each product first (the pack clamps).
template <bool kSmooth, bool kSwapped>
[[gnu::always_inline]] inline __m128i twoCells(__m128i upper, __m128i lower, __m128i w00, __m128i w01, __m128i w10,
                                               __m128i w11) {
    if constexpr (kSmooth) {
        const __m128i p00 = kSwapped ? hi16(upper) : lo16(upper);
        const __m128i p01 = kSwapped ? lo16(upper) : hi16(upper);
        const __m128i p10 = kSwapped ? hi16(lower) : lo16(lower);
        const __m128i p11 = kSwapped ? lo16(lower) : hi16(lower);
        const __m128i a = _mm_add_epi16(_mm_mullo_epi16(p00, w00), _mm_mullo_epi16(p01, w01));
        const __m128i b = _mm_add_epi16(_mm_mullo_epi16(p10, w10), _mm_mullo_epi16(p11, w11));
        return _mm_srli_epi16(_mm_add_epi16(a, b), 8);
    } else {
        // (p * w) >> 8 is the high half of (p << 8) * w; unpacking below zero bytes gives p << 8.
        const __m128i p00 = _mm_unpacklo_epi8(zero(), upper);
        const __m128i p01 = _mm_unpackhi_epi8(zero(), upper);
        const __m128i p10 = _mm_unpacklo_epi8(zero(), lower);
        const __m128i p11 = _mm_unpackhi_epi8(zero(), lower);
        return _mm_add_epi16(_mm_add_epi16(_mm_mulhi_epu16(p00, w00), _mm_mulhi_epu16(p01, w01)),
                             _mm_add_epi16(_mm_mulhi_epu16(p10, w10), _mm_mulhi_epu16(p11, w11)));
    }
}

// Four bilinear samples: p[k] points at cell k's upper pair in memory order and below is the
// distance to its lower pair; fx and fy hold each cell's fractions (0..255) in 32-bit lanes.
// kSwapped: the pairs in memory are [p01, p00] (a mirrored walk). kSmooth selects the scaled
// span's sum-then-shift over the rotated span's shift-then-sum.
template <bool kSmooth, bool kSwapped>
[[gnu::always_inline]] inline BilinearQuad bilinearQuad(const uint32_t* const p[4], ptrdiff_t below, __m128i fx4,
                                                        __m128i fy4) {
    // Two cells to a register: [p00 a, p00 b, p01 a, p01 b] and [p10 a, p10 b, p11 a, p11 b].
    const __m128i upper01 = _mm_unpacklo_epi32(loadPair(p[0]), loadPair(p[1]));
    const __m128i lower01 = _mm_unpacklo_epi32(loadPair(p[0] + below), loadPair(p[1] + below));
    const __m128i upper23 = _mm_unpacklo_epi32(loadPair(p[2]), loadPair(p[3]));
    const __m128i lower23 = _mm_unpacklo_epi32(loadPair(p[2] + below), loadPair(p[3] + below));
    // A cell is skipped when all four neighbours have alpha 0: the alphas of a cell meet in
    // lanes 0 and 1 once both halves are OR-ed together.
    const __m128i any01 = _mm_or_si128(upper01, lower01);
    const __m128i any23 = _mm_or_si128(upper23, lower23);
    const __m128i az01 = alphaZero(_mm_or_si128(any01, _mm_shuffle_epi32(any01, 0x4e)));
    const __m128i az23 = alphaZero(_mm_or_si128(any23, _mm_shuffle_epi32(any23, 0x4e)));
    BilinearQuad q;
    q.skip = _mm_unpacklo_epi64(az01, az23);
    q.anyDrawn = _mm_movemask_epi8(q.skip) != 0xffff;
    if (!q.anyDrawn) {
        q.value = zero();
        return q;
    }
    // fx in 16-bit lanes 0..3, fy in lanes 4..7, then the four weights of each cell.
    const __m128i f = _mm_packs_epi32(fx4, fy4);
    const __m128i fx = f;
    const __m128i fy = _mm_srli_si128(f, 8);
    const __m128i full = _mm_set1_epi16(256);
    const __m128i w01 = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, fy), fx), 8);
    const __m128i w10 = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, fx), fy), 8);
    const __m128i w11 = _mm_srli_epi16(_mm_mullo_epi16(fx, fy), 8);
    const __m128i w00 = _mm_sub_epi16(_mm_set1_epi16(257), _mm_add_epi16(_mm_add_epi16(w01, w10), w11));
    // Each weight spread over the four channels of its cell, two cells to a register.
    const __m128i s00 = _mm_unpacklo_epi16(w00, w00);
    const __m128i s01 = _mm_unpacklo_epi16(w01, w01);
    const __m128i s10 = _mm_unpacklo_epi16(w10, w10);
    const __m128i s11 = _mm_unpacklo_epi16(w11, w11);
    const __m128i v01 =
        twoCells<kSmooth, kSwapped>(upper01, lower01, _mm_unpacklo_epi32(s00, s00), _mm_unpacklo_epi32(s01, s01),
                                    _mm_unpacklo_epi32(s10, s10), _mm_unpacklo_epi32(s11, s11));
    const __m128i v23 =
        twoCells<kSmooth, kSwapped>(upper23, lower23, _mm_unpackhi_epi32(s00, s00), _mm_unpackhi_epi32(s01, s01),
                                    _mm_unpackhi_epi32(s10, s10), _mm_unpackhi_epi32(s11, s11));
    q.value = pack(v01, v23);
    return q;
}

// ---- smooth ----

// One row of the smooth span: columns[x] is the left one of the pair of source pixels of column x
// in memory order (the pair is [p01, p00] when mirrored) and fractions[x] its horizontal fraction.
template <typename Op, bool kMirrored>
void smoothRow(const uint32_t* src0, const uint32_t* src1, const int32_t* columns, const uint32_t* fractions, int width,
               uint32_t fy, uint32_t* dst, int y, const typename Op::Record& r, const Ctx<Op>& ctx) {
    const ptrdiff_t below = src1 - src0;
    const __m128i fy4 = _mm_set1_epi32(static_cast<int>(fy));
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const uint32_t* const p[4] = {src0 + columns[x], src0 + columns[x + 1], src0 + columns[x + 2],
                                      src0 + columns[x + 3]};
        const BilinearQuad q = bilinearQuad<true, kMirrored>(p, below, load4(fractions + x), fy4);
        if (q.anyDrawn) {
            combine4<Op>(dst + x, q.value, q.skip, ctx);
        }
    }
    for (; x < width; ++x) {
        __m128i upper = loadPair(src0 + columns[x]);
        __m128i lower = loadPair(src1 + columns[x]);
        if (pairTransparent(upper, lower)) {
            continue;
        }
        if (kMirrored) {
            upper = _mm_shuffle_epi32(upper, 0xe1);
            lower = _mm_shuffle_epi32(lower, 0xe1);
        }
        Op::apply(packOne(smoothValue(upper, lower, pairWeights(fractions[x], fy))), dst[x], r, x, y);
    }
}

template <typename Op>
void blitSmooth(const LockedArea& d, const LockedArea& s, int flip, const typename Op::Record& r) {
    if constexpr (!kHasVector<Op>) {
        reference::blitSmooth<Op>(d, s, flip, r);
    } else {
        if (!d.bits || !s.bits || d.width < 1 || d.height < 1 || s.width < 2 || s.height < 2) {
            return;
        }
        const bool mirrored = (flip & kFlipHorizontal) != 0;
        const bool upward = (flip & kFlipVertical) != 0;
        const int xStep = (s.width * 256 - 256) / d.width;
        const int yStep = (s.height * 256 - 256) / d.height;
        // Column of the pair [p00, p01] in memory order and the horizontal fraction, per
        // destination column: a mirrored walk's right-hand neighbour lies to the left.
        thread_local std::vector<int32_t> columnTable;
        thread_local std::vector<uint32_t> fractionTable;
        int32_t* columns = scratch(columnTable, static_cast<size_t>(d.width));
        uint32_t* fractions = scratch(fractionTable, static_cast<size_t>(d.width));
        {
            int u = 0;
            int col = mirrored ? s.width - 1 : 0;
            for (int x = 0; x < d.width; ++x, u += xStep) {
                col += mirrored ? -(u >> 8) : u >> 8;
                fractions[x] = static_cast<uint32_t>(u & 255);
                u &= 255;
                columns[x] = mirrored ? col - 1 : col;
            }
        }
        const Ctx<Op> ctx(r);
        int v = 0;
        int row = upward ? s.height - 1 : 0;
        for (int y = 0; y < d.height; ++y) {
            row += upward ? -(v >> 8) : v >> 8;
            const uint32_t fy = static_cast<uint32_t>(v & 255);
            v &= 255;
            const uint32_t* src0 = s.row(row);
            const uint32_t* src1 = s.row(upward ? row - 1 : row + 1);
            uint32_t* dst = d.row(y);
            if (mirrored) {
                smoothRow<Op, true>(src0, src1, columns, fractions, d.width, fy, dst, y, r, ctx);
            } else {
                smoothRow<Op, false>(src0, src1, columns, fractions, d.width, fy, dst, y, r, ctx);
            }
            v += yStep;
        }
    }
}

// ---- rotated ----

// Four rotated cells at 16.16 positions x4, y4 (already inside the clamp limits).
[[gnu::always_inline]] inline BilinearQuad rotatedQuad(const LockedArea& s, __m128i x4, __m128i y4) {
    // Index y * pitch + x of each cell's top-left neighbour with one multiply-add of 16-bit pairs.
    const __m128i xy = _mm_or_si128(_mm_srli_epi32(x4, 16), _mm_slli_epi32(_mm_srli_epi32(y4, 16), 16));
    const __m128i index = _mm_madd_epi16(xy, _mm_set1_epi32(1 | s.pitch << 16));
    const uint32_t* const p[4] = {s.bits + _mm_cvtsi128_si32(index),
                                  s.bits + _mm_cvtsi128_si32(_mm_shuffle_epi32(index, 0x55)),
                                  s.bits + _mm_cvtsi128_si32(_mm_shuffle_epi32(index, 0xaa)),
                                  s.bits + _mm_cvtsi128_si32(_mm_shuffle_epi32(index, 0xff))};
    const __m128i byte = _mm_set1_epi32(255);
    return bilinearQuad<false, false>(p, s.pitch, _mm_and_si128(_mm_srli_epi32(x4, 8), byte),
                                      _mm_and_si128(_mm_srli_epi32(y4, 8), byte));
}

template <typename Op, bool kReversed>
void rotatedRow(const LockedArea& s, const RotatedRows& rows, const RotatedRows::Row& row, const typename Op::Record& r,
                const Ctx<Op>& ctx) {
    const int32_t maxX = rows.maxX();
    const int32_t maxY = rows.maxY();
    const int32_t dxStep = rows.dxStep();
    const int32_t dyStep = rows.dyStep();
    const __m128i dx4 = _mm_setr_epi32(0, dxStep, 2 * dxStep, 3 * dxStep);
    const __m128i dy4 = _mm_setr_epi32(0, dyStep, 2 * dyStep, 3 * dyStep);
    // Index arithmetic with 16-bit multiply-adds needs pitches and positions below 2^15.
    const bool quads = s.pitch < 32768 && s.height < 32768;
    const auto inside = [](int64_t first, int64_t last, int32_t limit) {
        return std::min(first, last) >= 0 && std::max(first, last) <= limit;
    };
    int32_t x = row.x;
    int32_t y = row.y;
    uint32_t* dst = row.dest;
    constexpr int kStep = kReversed ? -1 : 1;
    int j = row.j0;
    while (j <= row.j1) {
        if (quads && j + 3 <= row.j1 && inside(x, x + 3 * int64_t{dxStep}, maxX) &&
            inside(y, y + 3 * int64_t{dyStep}, maxY)) {
            const BilinearQuad q =
                rotatedQuad(s, _mm_add_epi32(_mm_set1_epi32(x), dx4), _mm_add_epi32(_mm_set1_epi32(y), dy4));
            if (q.anyDrawn) {
                combine4<Op, kReversed>(kReversed ? dst - 3 : dst, q.value, q.skip, ctx);
            }
            x += 4 * dxStep;
            y += 4 * dyStep;
            j += 4;
            dst += 4 * kStep;
            continue;
        }
        // One cell at a time where the clamp may act: it holds the position at the edge, and the
        // walk goes on from the clamped value.
        x = x < 0 ? 0 : std::min(x, maxX);
        y = y < 0 ? 0 : std::min(y, maxY);
        const uint32_t* p = s.row(y >> 16) + (x >> 16);
        const __m128i upper = loadPair(p);
        const __m128i lower = loadPair(p + s.pitch);
        if (!pairTransparent(upper, lower)) {
            const uint32_t fx = static_cast<uint32_t>(x >> 8 & 255);
            const uint32_t fy = static_cast<uint32_t>(y >> 8 & 255);
            Op::apply(packOne(rotatedValue(upper, lower, pairWeights(fx, fy))), *dst, r, j, row.i);
        }
        x += dxStep;
        y += dyStep;
        ++j;
        dst += kStep;
    }
}

// ---- rotated, eight cells at a time ----
//
// Where the processor has AVX2 (asked once), a row whose cells all fall inside the clamp limits
// takes eight cells per step: each 128-bit half of a register goes through exactly the steps of
// the SSE2 quad (cells 0 to 3 in the low half, 4 to 7 in the high), so the values come out the
// same. Rows where the clamp may act stay with the loop above.

namespace avx2 {

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i loadPair2(const uint32_t* a, const uint32_t* b) {
    return _mm256_castsi128_si256(_mm_unpacklo_epi32(loadPair(a), loadPair(b)));
}

// [pairs of cells a, b | pairs of cells c, e] in the SSE2 quad's layout: [p00 a, p00 b, p01 a, p01 b].
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i pairs4(const uint32_t* a, const uint32_t* b,
                                                                  const uint32_t* c, const uint32_t* e) {
    return _mm256_inserti128_si256(loadPair2(a, b), _mm_unpacklo_epi32(loadPair(c), loadPair(e)), 1);
}

struct Bilinear8 {
    __m256i value;
    __m256i skip;
    bool anyDrawn;
};

// The rotated span's sum of four shifted products for cells [a, b | c, e] (see twoCells).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i rotatedCells(__m256i upper, __m256i lower, __m256i w00,
                                                                        __m256i w01, __m256i w10, __m256i w11) {
    const __m256i z = _mm256_setzero_si256();
    return _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(z, upper), w00),
                                             _mm256_mulhi_epu16(_mm256_unpackhi_epi8(z, upper), w01)),
                            _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(z, lower), w10),
                                             _mm256_mulhi_epu16(_mm256_unpackhi_epi8(z, lower), w11)));
}

// Eight rotated cells at 16.16 positions x8, y8, all inside the clamp limits.
[[gnu::target("avx2"), gnu::always_inline]] inline Bilinear8 rotatedOctet(const LockedArea& s, __m256i x8, __m256i y8) {
    const __m256i xy = _mm256_or_si256(_mm256_srli_epi32(x8, 16), _mm256_slli_epi32(_mm256_srli_epi32(y8, 16), 16));
    alignas(32) int32_t index[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(index), _mm256_madd_epi16(xy, _mm256_set1_epi32(1 | s.pitch << 16)));
    // Pair by pair with plain loads: on the processors measured they beat the gather instruction.
    const uint32_t* const b = s.bits;
    const ptrdiff_t below = s.pitch;
    const __m256i upper01 = pairs4(b + index[0], b + index[1], b + index[4], b + index[5]);
    const __m256i upper23 = pairs4(b + index[2], b + index[3], b + index[6], b + index[7]);
    const __m256i lower01 =
        pairs4(b + index[0] + below, b + index[1] + below, b + index[4] + below, b + index[5] + below);
    const __m256i lower23 =
        pairs4(b + index[2] + below, b + index[3] + below, b + index[6] + below, b + index[7] + below);
    const __m256i any01 = _mm256_or_si256(upper01, lower01);
    const __m256i any23 = _mm256_or_si256(upper23, lower23);
    const __m256i az01 = alphaZero8(_mm256_or_si256(any01, _mm256_shuffle_epi32(any01, 0x4e)));
    const __m256i az23 = alphaZero8(_mm256_or_si256(any23, _mm256_shuffle_epi32(any23, 0x4e)));
    Bilinear8 q;
    q.skip = _mm256_unpacklo_epi64(az01, az23);
    q.anyDrawn = _mm256_movemask_epi8(q.skip) != -1;
    if (!q.anyDrawn) {
        q.value = _mm256_setzero_si256();
        return q;
    }
    const __m256i byte = _mm256_set1_epi32(255);
    const __m256i f = _mm256_packs_epi32(_mm256_and_si256(_mm256_srli_epi32(x8, 8), byte),
                                         _mm256_and_si256(_mm256_srli_epi32(y8, 8), byte));
    const __m256i fx = f;
    const __m256i fy = _mm256_srli_si256(f, 8);
    const __m256i full = _mm256_set1_epi16(256);
    const __m256i w01 = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(full, fy), fx), 8);
    const __m256i w10 = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(full, fx), fy), 8);
    const __m256i w11 = _mm256_srli_epi16(_mm256_mullo_epi16(fx, fy), 8);
    const __m256i w00 = _mm256_sub_epi16(_mm256_set1_epi16(257), _mm256_add_epi16(_mm256_add_epi16(w01, w10), w11));
    const __m256i s00 = _mm256_unpacklo_epi16(w00, w00);
    const __m256i s01 = _mm256_unpacklo_epi16(w01, w01);
    const __m256i s10 = _mm256_unpacklo_epi16(w10, w10);
    const __m256i s11 = _mm256_unpacklo_epi16(w11, w11);
    const __m256i v01 = rotatedCells(upper01, lower01, _mm256_unpacklo_epi32(s00, s00), _mm256_unpacklo_epi32(s01, s01),
                                     _mm256_unpacklo_epi32(s10, s10), _mm256_unpacklo_epi32(s11, s11));
    const __m256i v23 = rotatedCells(upper23, lower23, _mm256_unpackhi_epi32(s00, s00), _mm256_unpackhi_epi32(s01, s01),
                                     _mm256_unpackhi_epi32(s10, s10), _mm256_unpackhi_epi32(s11, s11));
    q.value = _mm256_packus_epi16(v01, v23);
    return q;
}

// Eight values onto dst (dst - 7 .. dst when reversed). The additive blend, the particles' draw,
// adds in one step; the other operations go through combineHalves.
template <typename Op, bool kReversed>
[[gnu::target("avx2"), gnu::always_inline]] inline void combine8(uint32_t* dst, const Bilinear8& q,
                                                                 const Ctx<Op>& ctx) {
    const __m256i backwards = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    uint32_t* out = kReversed ? dst - 7 : dst;
    if constexpr (std::is_same_v<Op, blitop::Additive>) {
        __m256i p = _mm256_andnot_si256(_mm256_or_si256(q.skip, alphaZero8(q.value)), q.value);
        if (!ctx.full) {
            const __m256i k16 = _mm256_broadcastsi128_si256(ctx.k16);
            const __m256i z = _mm256_setzero_si256();
            p = _mm256_packus_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, z), k16), 8),
                                    _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, z), k16), 8));
        }
        if (kReversed) {
            p = _mm256_permutevar8x32_epi32(p, backwards);
        }
        store8(out, _mm256_adds_epu8(load8(out), p));
    } else if (kReversed) {
        combineHalves<Op>(out, _mm256_permutevar8x32_epi32(q.value, backwards),
                          _mm256_permutevar8x32_epi32(q.skip, backwards), ctx);
    } else {
        combineHalves<Op>(out, q.value, q.skip, ctx);
    }
}

// A row whose every cell lies inside the clamp limits: eight cells, then four, then one at a time.
template <typename Op, bool kReversed>
[[gnu::target("avx2")]] void insideRow(const LockedArea& s, const RotatedRows& rows, const RotatedRows::Row& row,
                                       const typename Op::Record& r, const Ctx<Op>& ctx) {
    const int32_t dxStep = rows.dxStep();
    const int32_t dyStep = rows.dyStep();
    const __m256i dx8 = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(dxStep));
    const __m256i dy8 = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(dyStep));
    constexpr int kStep = kReversed ? -1 : 1;
    int32_t x = row.x;
    int32_t y = row.y;
    uint32_t* dst = row.dest;
    int j = row.j0;
    for (; j + 7 <= row.j1; j += 8, x += 8 * dxStep, y += 8 * dyStep, dst += 8 * kStep) {
        const Bilinear8 q =
            rotatedOctet(s, _mm256_add_epi32(_mm256_set1_epi32(x), dx8), _mm256_add_epi32(_mm256_set1_epi32(y), dy8));
        if (q.anyDrawn) {
            combine8<Op, kReversed>(dst, q, ctx);
        }
    }
    if (j + 3 <= row.j1) {
        const BilinearQuad q = rotatedQuad(s, _mm_add_epi32(_mm_set1_epi32(x), _mm256_castsi256_si128(dx8)),
                                           _mm_add_epi32(_mm_set1_epi32(y), _mm256_castsi256_si128(dy8)));
        if (q.anyDrawn) {
            combine4<Op, kReversed>(kReversed ? dst - 3 : dst, q.value, q.skip, ctx);
        }
        x += 4 * dxStep;
        y += 4 * dyStep;
        j += 4;
        dst += 4 * kStep;
    }
    for (; j <= row.j1; ++j, x += dxStep, y += dyStep, dst += kStep) {
        const uint32_t* p = s.row(y >> 16) + (x >> 16);
        const __m128i upper = loadPair(p);
        const __m128i lower = loadPair(p + s.pitch);
        if (!pairTransparent(upper, lower)) {
            const uint32_t fx = static_cast<uint32_t>(x >> 8 & 255);
            const uint32_t fy = static_cast<uint32_t>(y >> 8 & 255);
            Op::apply(packOne(rotatedValue(upper, lower, pairWeights(fx, fy))), *dst, r, j, row.i);
        }
    }
}

} // namespace avx2

// True when every cell of the row lies inside the clamp limits, so that no clamp acts: the
// positions move in a straight line, and its two ends decide.
bool rowInside(const LockedArea& s, const RotatedRows& rows, const RotatedRows::Row& row) {
    if (s.pitch >= 32768 || s.height >= 32768) {
        return false;
    }
    const int64_t cells = row.j1 - row.j0;
    const int64_t lastX = row.x + cells * rows.dxStep();
    const int64_t lastY = row.y + cells * rows.dyStep();
    return std::min<int64_t>(row.x, lastX) >= 0 && std::max<int64_t>(row.x, lastX) <= rows.maxX() &&
           std::min<int64_t>(row.y, lastY) >= 0 && std::max<int64_t>(row.y, lastY) <= rows.maxY();
}

template <typename Op>
void blitRotated(const LockedArea& d, const LockedArea& s, const RotatedGeometry& g, const typename Op::Record& r) {
    if constexpr (!kHasVector<Op>) {
        reference::blitRotated<Op>(d, s, g, r);
    } else {
        const RotatedRows rows(d, s, g);
        const Ctx<Op> ctx(r);
        const bool wide = hasAvx2();
        // Each row's set-up is a long chain of float steps: working it out one row ahead lets it
        // overlap the cells of the row before.
        RotatedRows::Row next;
        bool nextDrawn = rows.rowCount() > 0 && rows.row(0, &next);
        for (int k = 0; k < rows.rowCount(); ++k) {
            const RotatedRows::Row row = next;
            const bool drawn = nextDrawn;
            nextDrawn = k + 1 < rows.rowCount() && rows.row(k + 1, &next);
            if (!drawn) {
                continue;
            }
            if (wide && rowInside(s, rows, row)) {
                if (rows.destStep() > 0) {
                    avx2::insideRow<Op, false>(s, rows, row, r, ctx);
                } else {
                    avx2::insideRow<Op, true>(s, rows, row, r, ctx);
                }
            } else if (rows.destStep() > 0) {
                rotatedRow<Op, false>(s, rows, row, r, ctx);
            } else {
                rotatedRow<Op, true>(s, rows, row, r, ctx);
            }
        }
    }
}

} // namespace

template <typename Op>
const SpanSet<Op>& spans() {
    static constexpr SpanSet<Op> kSpans = {&blitStraight<Op>, &blitWave<Op>,    &blitShifted<Op>,
                                           &blitSmooth<Op>,   &blitNearest<Op>, &blitRotated<Op>};
    return kSpans;
}

#define QUILLAMOOR_FAST_SPANS(Op) template const SpanSet<blitop::Op>& spans<blitop::Op>();
QUILLAMOOR_FAST_SPANS(MaskTint)
QUILLAMOOR_FAST_SPANS(Overdraw)
QUILLAMOOR_FAST_SPANS(Copy)
QUILLAMOOR_FAST_SPANS(AlphaTest)
QUILLAMOOR_FAST_SPANS(Over)
QUILLAMOOR_FAST_SPANS(OverOpacity)
QUILLAMOOR_FAST_SPANS(AddColor)
QUILLAMOOR_FAST_SPANS(MultiplyOpaque)
QUILLAMOOR_FAST_SPANS(Multiply)
QUILLAMOOR_FAST_SPANS(BlendColor)
QUILLAMOOR_FAST_SPANS(Additive)
QUILLAMOOR_FAST_SPANS(AlphaIntersect)
#undef QUILLAMOOR_FAST_SPANS

} // namespace dxdriver::fast
