// The pixel combination of composites: the source's pixels are read once through a copy, then
// the destination runs the combiner over its own pixels.
#include "tools/SurfaceCombiner.h"

#include "engine/PixelAccess.h"
#include "engine/Surface.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Records each pixel it is shown; it runs over a private copy, so nothing it writes matters.
class PixelReader final : public engine::PixelFx {
public:
    // The vector must already hold one word per pixel of the surface, since apply writes by index
    // without growing it; width is the row length of that flat layout.
    PixelReader(std::vector<uint32_t>& pixels, int width) : m_pixels(pixels), m_width(width) {}

    void apply(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t* outR, uint8_t* outG, uint8_t* outB,
               uint8_t* outA) override {
        // Pixel (x, y) lands at index y times width plus x, packed as 0xAARRGGBB; in a row of 4,
        // pixel (2, 1) goes to index 6. Each channel is passed through unchanged to the outputs.
        m_pixels[static_cast<size_t>(y) * m_width + x] =
            uint32_t{a} << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | uint32_t{b};
        *outR = r;
        *outG = g;
        *outB = b;
        *outA = a;
    }
    std::string getName() const override { return "read"; }

private:
    std::vector<uint32_t>& m_pixels;
    int m_width;
};

} // namespace

SurfaceCombiner::SurfaceCombiner(engine::Surface* source, IPixelCombiner* combiner)
    : m_combiner(combiner), m_source(source) {
    // A null or empty source leaves the rows pointer null and both sizes zero, so combineInto does
    // nothing and apply passes every pixel through unchanged.
    if (!source || source->getWidth() < 1 || source->getHeight() < 1) {
        return;
    }
    m_sourceWidth = source->getWidth();
    m_sourceHeight = source->getHeight();
    // With direct access no copy is made: rows are read in place, with the surface's own pitch in
    // words, which may be wider than the width.
    if (const auto* direct = dynamic_cast<const engine::PixelAccess*>(source); direct && direct->getPixelsToRead()) {
        m_sourceRows = direct->getPixelsToRead();
        m_sourcePitch = direct->getPixelPitch();
        return;
    }
    // Sized in size_t so that width times height cannot overflow int; zero-filled so that a pixel
    // the reader is never shown reads as transparent black.
    m_sourceCopy.assign(static_cast<size_t>(m_sourceWidth) * static_cast<size_t>(m_sourceHeight), 0);
    PixelReader reader(m_sourceCopy, m_sourceWidth);
    // fxCopy reads the source and writes only the new copy, which is dropped at once.
    engine::Ref<engine::Surface> scratch(source->fxCopy(&reader));
    // The copy is packed without padding, so its pitch is exactly the width.
    m_sourceRows = m_sourceCopy.data();
    m_sourcePitch = m_sourceWidth;
}

void SurfaceCombiner::combineInto(engine::Surface* destination) {
    // Without source pixels or a combiner there is nothing to combine, and the destination stays
    // untouched.
    if (!destination || !m_sourceRows || !m_combiner) {
        return;
    }
    auto* const direct = dynamic_cast<engine::PixelAccess*>(destination);
    uint32_t* const pixels = direct ? direct->getPixelsToWrite() : nullptr;
    // Without writable pixels, the fallback runs apply over every destination pixel; apply clips
    // to the source by itself.
    if (!pixels) {
        destination->applyFx(this);
        return;
    }
    // Only the overlap is combined: a 100x50 destination with an 80x60 source gives 50 rows of 80
    // pixels.
    const int width = std::min(destination->getWidth(), m_sourceWidth);
    const int height = std::min(destination->getHeight(), m_sourceHeight);
    // The pitch is in words and belongs to the destination, so source and destination rows are
    // stepped separately.
    const size_t pitch = static_cast<size_t>(direct->getPixelPitch());
    for (int y = 0; y < height; ++y) {
        // Every row starts at column 0 of both surfaces, hence x is passed as 0.
        m_combiner->combineRow(pixels + static_cast<size_t>(y) * pitch,
                               m_sourceRows + static_cast<size_t>(y) * static_cast<size_t>(m_sourcePitch), width, 0, y);
    }
}

SurfaceCombiner::~SurfaceCombiner() = default;

uint8_t SurfaceCombiner::toByte(float channel) {
    // The exact results of the combiners on bytes are multiples of 1/255 before the scaling,
    // which float arithmetic can land a hair below; half of 1/256 lifts them back without ever
    // reaching the next whole number from a true fraction (those are at least 1/255 below it).
    const float scaled = channel * 255.0f + 1.0f / 512.0f;
    // Written as a negated comparison so that NaN, which fails every comparison, also becomes 0.
    // Example: 0.5 scales to 127.50195 and truncates to 127; 1.0 gives 255.
    if (!(scaled > 0.0f)) {
        return 0;
    }
    if (scaled >= 255.0f) {
        return 255;
    }
    return static_cast<uint8_t>(scaled);
}

void SurfaceCombiner::apply(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t* outR, uint8_t* outG,
                            uint8_t* outB, uint8_t* outA) {
    if (x < 0 || y < 0 || x >= m_sourceWidth || y >= m_sourceHeight) {
        *outR = r;
        *outG = g;
        *outB = b;
        *outA = a;
        return;
    }
    // Position and destination colour are kept in members because combine(src) receives only the
    // source colour.
    m_position = engine::Vector2<int>(x, y);
    m_destination = engine::Color(r * kByteScale, g * kByteScale, b * kByteScale, a * kByteScale);
    const uint32_t p = sourcePixel(x, y);
    // The source word is unpacked as 0xAARRGGBB, alpha from the top byte.
    combine(engine::Color(static_cast<float>((p >> 16) & 0xff) * kByteScale,
                          static_cast<float>((p >> 8) & 0xff) * kByteScale, static_cast<float>(p & 0xff) * kByteScale,
                          static_cast<float>(p >> 24) * kByteScale));
    *outR = toByte(m_result.r);
    *outG = toByte(m_result.g);
    *outB = toByte(m_result.b);
    *outA = toByte(m_result.a);
}

void SurfaceCombiner::combine(const engine::Color& src) {
    // With no combiner the result keeps its previous value.
    if (m_combiner) {
        m_combiner->combine(m_result, m_destination, src, m_position);
    }
}

namespace {

engine::Color channelsOf(uint32_t p) {
    constexpr float k = SurfaceCombiner::kByteScale;
    return engine::Color(static_cast<float>(p >> 16 & 0xff) * k, static_cast<float>(p >> 8 & 0xff) * k,
                         static_cast<float>(p & 0xff) * k, static_cast<float>(p >> 24) * k);
}

// x / 255 rounded down, exact for every x up to 65535: what the float path gives for the
// combiners' products of two bytes.
inline uint32_t div255(uint32_t x) {
    // Example: 255 gives 1 and 254 gives 0. The largest input, 65535, times the multiplier still
    // fits in 32 bits.
    return (x * 0x8081u) >> 23;
}

// The rows below work on the bytes of count pixels: four channels each, alpha at offset 3.
inline uint8_t* bytesOf(uint32_t* p) {
    return reinterpret_cast<uint8_t*>(p);
}
inline const uint8_t* bytesOf(const uint32_t* p) {
    return reinterpret_cast<const uint8_t*>(p);
}

} // namespace

void SurfaceCombiner::IPixelCombiner::combineRow(uint32_t* dst, const uint32_t* src, int count, int x, int y) {
    // Only a starting value: every combine overwrites all four channels.
    engine::Color out(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
        combine(out, channelsOf(dst[i]), channelsOf(src[i]), engine::Vector2<int>(x + i, y));
        // Repacked into the same 0xAARRGGBB layout that channelsOf reads.
        dst[i] = uint32_t{SurfaceCombiner::toByte(out.a)} << 24 | uint32_t{SurfaceCombiner::toByte(out.r)} << 16 |
                 uint32_t{SurfaceCombiner::toByte(out.g)} << 8 | SurfaceCombiner::toByte(out.b);
    }
}

void PixelCombinerOverwrite::combineRow(uint32_t* dst, const uint32_t* src, int count, int, int) {
    // Overwrite needs no arithmetic: the source words are copied unchanged.
    std::memcpy(dst, src, static_cast<size_t>(count) * sizeof(uint32_t));
}

// The rows below run four pixels at a time with SSE2 where the machine has it (every x86-64),
// each channel widened to 16 bits; the scalar loops take the pixels left over, and are the whole
// path elsewhere. Both give the same bytes: products of two bytes stay below 65536, and the
// division by 255 is exact in both.
#if defined(__SSE2__)
namespace {

// One 128-bit register holds four 32-bit pixels.
constexpr size_t kBlock = 4;

inline __m128i load(const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline __m128i div255x8(__m128i x) {
    // mulhi keeps the top 16 bits of the product, that is a shift by 16, and the further shift by
    // 7 makes 23, the same as div255.
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}
// Each pixel's alpha (lane 3 of its four 16-bit lanes) in all four of its lanes.
inline __m128i alphas(__m128i x) {
    // Copies lane 3 of each 64-bit half over all four lanes of that half, so every channel of a
    // pixel is multiplied by that pixel's own alpha.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// f(d, s) on the widened halves of four destination and four source pixels.
template <typename F>
size_t blocks(uint32_t* dst, const uint32_t* src, size_t count, F f) {
    const __m128i zero = _mm_setzero_si128();
    size_t i = 0;
    // Only whole groups of four are done here; the return value tells the scalar loop where to
    // start, so a row of 10 pixels does 8 here and 2 in the tail.
    for (; i + kBlock <= count; i += kBlock) {
        const __m128i d = load(dst + i);
        const __m128i s = load(src + i);
        // Unpacking against zero widens eight bytes, two pixels, into 16-bit lanes so that
        // products of two bytes fit.
        const __m128i lo = f(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero));
        const __m128i hi = f(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero));
        // The saturating pack gives no clamping in practice, since every result is already at most
        // 255.
        store(dst + i, _mm_packus_epi16(lo, hi));
    }
    return i;
}

} // namespace
#endif

void PixelCombinerAdd::combineRow(uint32_t* dst, const uint32_t* src, int count, int, int) {
    size_t first = 0;
#if defined(__SSE2__)
    for (; first + kBlock <= static_cast<size_t>(count); first += kBlock) {
        // The saturating byte add gives min(d + s, 255) per channel, just as the scalar tail does.
        store(dst + first, _mm_adds_epu8(load(dst + first), load(src + first)));
    }
#endif
    uint8_t* const d = bytesOf(dst);
    const uint8_t* const s = bytesOf(src);
    // The tail starts at byte first times 4, right after the pixels the SIMD loop finished.
    for (size_t i = first * 4, n = static_cast<size_t>(count) * 4; i < n; ++i) {
        const unsigned sum = unsigned{d[i]} + s[i];
        d[i] = static_cast<uint8_t>(sum > 255 ? 255 : sum);
    }
}

void PixelCombinerMultiply::combineRow(uint32_t* dst, const uint32_t* src, int count, int, int) {
    size_t first = 0;
#if defined(__SSE2__)
    first = blocks(dst, src, static_cast<size_t>(count),
                   [](__m128i d, __m128i s) { return div255x8(_mm_mullo_epi16(d, s)); });
#endif
    uint8_t* const d = bytesOf(dst);
    const uint8_t* const s = bytesOf(src);
    for (size_t i = first * 4, n = static_cast<size_t>(count) * 4; i < n; ++i) {
        d[i] = static_cast<uint8_t>(div255(uint32_t{d[i]} * s[i]));
    }
}

void PixelCombinerMask::combineRow(uint32_t* dst, const uint32_t* src, int count, int, int) {
    size_t first = 0;
#if defined(__SSE2__)
    first = blocks(dst, src, static_cast<size_t>(count),
                   [](__m128i d, __m128i s) { return div255x8(_mm_mullo_epi16(d, alphas(s))); });
#endif
    uint8_t* const d = bytesOf(dst);
    const uint8_t* const s = bytesOf(src);
    // Each step covers one pixel: its alpha is read once from source byte 3 and scales all four
    // destination channels, alpha included.
    for (size_t p = first * 4, n = static_cast<size_t>(count) * 4; p < n; p += 4) {
        const uint32_t a = s[p + 3];
        for (size_t c = 0; c < 4; ++c) {
            d[p + c] = static_cast<uint8_t>(div255(d[p + c] * a));
        }
    }
}

void PixelCombinerBlend::combineRow(uint32_t* dst, const uint32_t* src, int count, int, int) {
    size_t first = 0;
#if defined(__SSE2__)
    first = blocks(dst, src, static_cast<size_t>(count), [](__m128i d, __m128i s) {
        const __m128i a = alphas(s);
        // The weighted sum is at most 255 times 255, 65025, which fits an unsigned 16-bit lane, so
        // the wrapping add and the unsigned mulhi stay exact.
        const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
        return div255x8(_mm_add_epi16(_mm_mullo_epi16(d, keep), _mm_mullo_epi16(s, a)));
    });
#endif
    uint8_t* const d = bytesOf(dst);
    const uint8_t* const s = bytesOf(src);
    for (size_t p = first * 4, n = static_cast<size_t>(count) * 4; p < n; p += 4) {
        const uint32_t a = s[p + 3];
        for (size_t c = 0; c < 4; ++c) {
            // Example: a = 128, d = 200, s = 100 gives 127 x 200 + 128 x 100 = 38200, and 38200 /
            // 255 rounds down to 149.
            d[p + c] = static_cast<uint8_t>(div255((255 - a) * d[p + c] + a * s[p + c]));
        }
    }
}

void PixelCombinerAntiMask::combineRow(uint32_t* dst, const uint32_t* src, int count, int, int) {
    size_t first = 0;
#if defined(__SSE2__)
    first = blocks(dst, src, static_cast<size_t>(count), [](__m128i d, __m128i s) {
        return div255x8(_mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), alphas(s))));
    });
#endif
    uint8_t* const d = bytesOf(dst);
    const uint8_t* const s = bytesOf(src);
    for (size_t p = first * 4, n = static_cast<size_t>(count) * 4; p < n; p += 4) {
        // An opaque source pixel, with alpha 255, clears every channel of the destination pixel; a
        // transparent one leaves it unchanged.
        const uint32_t keep = 255u - s[p + 3];
        for (size_t c = 0; c < 4; ++c) {
            d[p + c] = static_cast<uint8_t>(div255(d[p + c] * keep));
        }
    }
}

engine::Color& PixelCombinerOverwrite::combine(engine::Color& out, const engine::Color&, const engine::Color& src,
                                               const engine::Vector2<int>&) {
    out = src;
    return out;
}

engine::Color& PixelCombinerAdd::combine(engine::Color& out, const engine::Color& dst, const engine::Color& src,
                                         const engine::Vector2<int>&) {
    // Only the top needs clamping, because channels read from bytes are never negative.
    out = engine::Color(std::min(dst.r + src.r, 1.0f), std::min(dst.g + src.g, 1.0f), std::min(dst.b + src.b, 1.0f),
                        std::min(dst.a + src.a, 1.0f));
    return out;
}

engine::Color& PixelCombinerMultiply::combine(engine::Color& out, const engine::Color& dst, const engine::Color& src,
                                              const engine::Vector2<int>&) {
    out = engine::Color(dst.r * src.r, dst.g * src.g, dst.b * src.b, dst.a * src.a);
    return out;
}

engine::Color& PixelCombinerMask::combine(engine::Color& out, const engine::Color& dst, const engine::Color& src,
                                          const engine::Vector2<int>&) {
    out = engine::Color(dst.r * src.a, dst.g * src.a, dst.b * src.a, dst.a * src.a);
    return out;
}

engine::Color& PixelCombinerBlend::combine(engine::Color& out, const engine::Color& dst, const engine::Color& src,
                                           const engine::Vector2<int>&) {
    // The alpha channel follows the same rule, so the result's alpha is keep x dst.a + src.a
    // squared.
    const float keep = 1.0f - src.a;
    out = engine::Color(keep * dst.r + src.a * src.r, keep * dst.g + src.a * src.g, keep * dst.b + src.a * src.b,
                        keep * dst.a + src.a * src.a);
    return out;
}

engine::Color& PixelCombinerAntiMask::combine(engine::Color& out, const engine::Color& dst, const engine::Color& src,
                                              const engine::Vector2<int>&) {
    const float keep = 1.0f - src.a;
    out = engine::Color(dst.r * keep, dst.g * keep, dst.b * keep, dst.a * keep);
    return out;
}

// Each call returns a new object owned by the caller; matching is case-sensitive, so "Add" yields
// null.
SurfaceCombiner::IPixelCombiner* createPixelCombiner(const std::string& action) {
    if (action == "overwrite") {
        return new PixelCombinerOverwrite();
    }
    if (action == "add") {
        return new PixelCombinerAdd();
    }
    if (action == "multiply") {
        return new PixelCombinerMultiply();
    }
    if (action == "mask") {
        return new PixelCombinerMask();
    }
    if (action == "blend") {
        return new PixelCombinerBlend();
    }
    if (action == "antimask") {
        return new PixelCombinerAntiMask();
    }
    return nullptr;
}
